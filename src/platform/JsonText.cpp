/*
 * Builds one JSON member for request bodies: the name is copied unchanged, and the value goes
 * through a per-character escaping loop and is quoted unless it is raw. Raw values pass through
 * the same loop; numbers and true/false contain nothing it changes.
 */
#include "platform/JsonText.h"

namespace quorvel {

QString JSONifyString(const QString& name, const QString& value, bool raw)
{
    QString out;
    out.reserve(name.size() + value.size() + 8);
    out += QLatin1Char('"');
    out += name;
    out += QStringLiteral("\":");
    if (!raw)
        out += QLatin1Char('"');
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '/':
            out += QStringLiteral("\\/");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            if (i + 1 < n && value[i + 1] == QLatin1Char('\n'))
                ++i; // CR LF is written as "\r" alone
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
            break;
        }
    }
    if (!raw)
        out += QLatin1Char('"');
    return out;
}

} // namespace quorvel
