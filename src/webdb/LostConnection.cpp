/*
 * Decides whether a failed Status means the server connection was dropped. It first compares the
 * native error code exactly against a fixed list, then searches the upper-cased message text. A
 * successful Status is never counted as a lost connection.
 */
#include "webdb/LostConnection.h"

namespace quorvel {

bool isLostConnection(const Status& failure)
{
    if (failure.ok())
        return false;
    static const QString kCodes[] = {QStringLiteral("2006"), QStringLiteral("2013"), QStringLiteral("2055"),
                                     QStringLiteral("1927"), QStringLiteral("5013"), QStringLiteral("5014")};
    for (const QString& code : kCodes) {
        if (failure.nativeCode() == code)
            return true;
    }
    const QString text = failure.errorText().toUpper();
    return text.contains(QLatin1String("MYSQL SERVER HAS GONE AWAY"))
           || text.contains(QLatin1String("LOST CONNECTION TO MYSQL SERVER"));
}

} // namespace quorvel
