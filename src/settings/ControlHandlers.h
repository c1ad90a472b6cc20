#pragma once
// The settings window's small handlers as plain functions: the priority
// boxes' check and the API key's tool tip (the spinners step through
// core/SpinnerStep.h).

#include "settings/ControlTable.h"

#include <QString>

namespace quorvel {

// A priority box left holding something that is not a number becomes "0".
QString priorityOrZero(const QString& text);

// Shows one character from each end of the key(s), never the whole key.
QString apiKeyToolTip(const QString& keys);

} // namespace quorvel
