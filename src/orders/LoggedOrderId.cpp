/*
 * Shortens outside order ids for log lines and error texts, and replaces long ids quoted inside a
 * message.
 */
#include "orders/LoggedOrderId.h"

namespace quorvel {

QString loggedOrderId(const QString& id)
{
    QString shown = id.left(kLoggedOrderIdLength);
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QLatin1Char('?');
    }
    return id.size() > kLoggedOrderIdLength ? shown + QStringLiteral("...") : shown;
}

QString withLoggedOrderId(QString text, const QString& id)
{
    // Only ids longer than 40 characters are replaced. For example, a 50-character id shows as its
    // first 40 characters, then "...".
    if (id.size() > kLoggedOrderIdLength)
        text.replace(id, loggedOrderId(id));
    return text;
}

} // namespace quorvel
