/*
 * Makes the failure text for a value that holds a separator of its record. checkRecordField finds
 * the separator, separatorName puts it into words, and visibleValue shows the value so that its
 * control characters cannot break the log line.
 */
#include "orders/writers/RecordFieldCheck.h"

namespace quorvel {

namespace {

constexpr qsizetype kShownLength = 80;

QString separatorName(QChar c)
{
    switch (c.unicode()) {
    case ',':
        return QStringLiteral("a comma");
    case '\r':
        return QStringLiteral("a line break (CR)");
    case '\n':
        return QStringLiteral("a line break (LF)");
    case '\t':
        return QStringLiteral("a tab");
    case '\\':
        return QStringLiteral("a backslash");
    default:
        return QLatin1Char('"') + c + QLatin1Char('"');
    }
}

} // namespace

QString visibleValue(const QString& value)
{
    QString shown;
    shown.reserve(qMin(value.size(), kShownLength) + 8);
    // At most 80 characters are shown, and each control character becomes a tag; character 7, for
    // example, becomes "<0x07>".
    for (qsizetype i = 0; i < value.size() && i < kShownLength; ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\r'))
            shown += QStringLiteral("<CR>");
        else if (c == QLatin1Char('\n'))
            shown += QStringLiteral("<LF>");
        else if (c == QLatin1Char('\t'))
            shown += QStringLiteral("<TAB>");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            shown += QStringLiteral("<0x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0')
                     + QLatin1Char('>');
        else
            shown += c;
    }
    // The dots mark only that the value ran past 80 characters.
    if (value.size() > kShownLength)
        shown += QStringLiteral("...");
    return shown;
}

Status checkRecordField(const QString& field, const QString& value, QStringView separators)
{
    // The separator reported is the first one met in the value, not the first listed in
    // separators.
    for (const QChar c : value) {
        if (separators.contains(c))
            return Status::failure(QStringLiteral("The %1 \"%2\" holds %3, which would change the structure of "
                                                  "the order file; correct it on the web shop")
                                       .arg(field, visibleValue(value), separatorName(c)));
    }
    return Status::success();
}

} // namespace quorvel
