/*
 * Shared formatting and text rules for the XML order writers: order date and time, whether a
 * carriage line is added, and blank clean-ups.
 */
#include "orders/writers/OrderXmlText.h"

#include "core/Settings.h"
#include "core/TextHelpers.h"

#include <QTime>

namespace quorvel {

QString xmlOrderDate(const QDateTime& orderDate)
{
    return FormatDateDMY(orderDate.date());
}

QString xmlOrderTime(const QString& orderTime)
{
    const QTime time = QTime::fromString(orderTime, QStringLiteral("H:m:s"));
    // For example "9:5:3" gives "09:05:03", while "25:00:00" does not parse and comes back
    // unchanged.
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : orderTime;
}

bool carriageLineDue(const Settings& settings, const QString& carriageCode, double deliveryNet)
{
    // The setting must be exactly "1"; an empty carriage code never adds a line, whatever the
    // charge.
    return !carriageCode.isEmpty() && (settings.chkPutCarriageOntoEveryOrder == QLatin1String("1") || deliveryNet > 0);
}

QString withoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

QString notesOnOneLine(QString notes)
{
    return notes.replace(kCrLf, QStringLiteral(" "));
}

} // namespace quorvel
