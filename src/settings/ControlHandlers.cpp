/*
 * Resets a priority entry that is not a number to "0", and builds the API key tool tip from the
 * key's two end characters.
 */
#include "settings/ControlHandlers.h"

#include "core/Numbers.h"

namespace quorvel {

QString priorityOrZero(const QString& text)
{
    return parseNumber(text) ? text : QStringLiteral("0");
}

QString apiKeyToolTip(const QString& keys)
{
    return QStringLiteral("Beginning: ") + keys.left(1) + QStringLiteral(" and ending: ") + keys.right(1);
}

} // namespace quorvel
