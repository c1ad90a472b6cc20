/*
 * Maps a country code to upper case, with "UK" becoming "GB".
 */
#include "platform/CustomerRecord.h"

namespace quorvel {

QString NormaliseCountryCode(const QString& code)
{
    const QString upper = code.toUpper();
    return upper == QLatin1String("UK") ? QStringLiteral("GB") : upper;
}

} // namespace quorvel
