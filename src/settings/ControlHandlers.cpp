#include "settings/ControlHandlers.h"

#include "core/Numbers.h"

namespace quorvel {

QString spinUp(const QString& shown, const SpinnerRule& rule)
{
    const auto value = parseNumber(shown);
    if (!value || (rule.upBelow && !(*value < *rule.upBelow)))
        return shown;
    return numberToText(*value + rule.step);
}

QString spinDown(const QString& shown, const SpinnerRule& rule)
{
    const auto value = parseNumber(shown);
    if (!value || !(*value > rule.downAbove))
        return shown;
    return numberToText(*value - rule.step);
}

QString priorityOrZero(const QString& text)
{
    return parseNumber(text) ? text : QStringLiteral("0");
}

QString apiKeyToolTip(const QString& keys)
{
    return QStringLiteral("Beginning: ") + keys.left(1) + QStringLiteral(" and ending: ") + keys.right(1);
}

} // namespace quorvel
