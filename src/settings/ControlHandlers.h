#pragma once
// The settings window's small handlers as plain functions: spinner steps,
// the priority boxes' check and the API key's tool tip.

#include "settings/ControlTable.h"

#include <QString>

namespace quorvel {

// The shown number stepped up or down by the spinner's rule, as plain digits.
// A text that is not a number stays as it is, so a typing slip in the batch
// box loses nothing.
QString spinUp(const QString& shown, const SpinnerRule& rule);
QString spinDown(const QString& shown, const SpinnerRule& rule);

// A priority box left holding something that is not a number becomes "0".
QString priorityOrZero(const QString& text);

// Shows one character from each end of the key(s), never the whole key.
QString apiKeyToolTip(const QString& keys);

} // namespace quorvel
