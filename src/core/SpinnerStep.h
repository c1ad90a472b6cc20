#pragma once
// The step of an up-down spinner on the number shown beside it: the main
// window's two interval spinners and the settings window's spinners all step
// through spinStep.

#include <QString>
#include <optional>

namespace quorvel {

// A spinner steps the number shown in its control by `step`; down only while
// the number is above `downAbove`, up only while it is below `upBelow` (no
// limit when unset).
struct SpinnerRule {
    double step;
    double downAbove;
    std::optional<double> upBelow;
};

enum class SpinDirection { Up, Down };

// The shown number stepped once in `direction` by the rule, as plain digits.
// A number at its limit stays as it is, and so does a text that is not a
// number (read as parseNumber reads it), so a typing slip loses nothing.
QString spinStep(const QString& shown, const SpinnerRule& rule, SpinDirection direction);

} // namespace quorvel
