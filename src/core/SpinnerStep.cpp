/*
 * Steps the number shown beside a spinner once up or down by its rule, leaving any text that is
 * not a number, or that is at its limit, unchanged.
 */
#include "core/SpinnerStep.h"

#include "core/Numbers.h"

namespace quorvel {

QString spinStep(const QString& shown, const SpinnerRule& rule, SpinDirection direction)
{
    const auto value = parseNumber(shown);
    if (!value)
        return shown;
    if (direction == SpinDirection::Up) {
        // Example: step 1 with upBelow 10 turns "9" into "10", then leaves "10" as it is, since 10
        // is not below 10.
        if (rule.upBelow && !(*value < *rule.upBelow))
            return shown;
        return numberToText(*value + rule.step);
    }
    if (!(*value > rule.downAbove))
        return shown;
    return numberToText(*value - rule.step);
}

} // namespace quorvel
