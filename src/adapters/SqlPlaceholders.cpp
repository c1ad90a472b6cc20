/*
 * Scans the statement once, copying each character and remembering which quote is open, so a "?"
 * is replaced only outside quotes.
 */
#include "adapters/SqlPlaceholders.h"

namespace quorvel {

QString replacePlaceholders(const QString& sql, const std::function<QString(qsizetype index)>& replacement)
{
    QString out;
    out.reserve(sql.size() + 32);
    QChar quote;
    qsizetype index = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            out += c;
            // Inside quotes a backslash copies the next character too, so 'it\'s' stays one quoted
            // text.
            if (c == QLatin1Char('\\') && i + 1 < sql.size())
                out += sql[++i];
            else if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('?')) {
            // For example, "a = '?' AND b = ?" calls replacement(0) once, for b.
            out += replacement(index++);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace quorvel
