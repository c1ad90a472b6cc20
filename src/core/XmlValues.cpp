/*
 * Escapes each value for XML one code point at a time. Surrogate pairs are joined first.
 * Characters XML forbids are dropped and recorded in m_dropped. Markup characters are replaced
 * according to where the value goes. Characters the document's charset cannot carry become numeric
 * references. The same XmlValues collects drops across calls until logDropped writes them.
 */
#include "core/XmlValues.h"

#include "core/Context.h"
#include "core/Log.h"
#include "core/TextFile.h"

#include <QStringList>

namespace quorvel {

namespace {

QString reference(char32_t c)
{
    return QStringLiteral("&#") + QString::number(uint(c)) + QLatin1Char(';');
}

// One code point as UTF-16. (QString::fromUcs4 would take a lone U+FEFF
// for a byte-order mark and drop it.)
QString codePoint(char32_t c)
{
    // Characters above U+FFFF are written back as a surrogate pair.
    if (QChar::requiresSurrogates(c))
        return QString(QChar(QChar::highSurrogate(c))) + QChar(QChar::lowSurrogate(c));
    return QString(QChar(char16_t(c)));
}

QString codePointName(char32_t c)
{
    return QStringLiteral("U+") + QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

bool isXmlChar(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    // A lone surrogate reaches this point unpaired and is rejected here.
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

bool XmlValues::standsAsItself(char32_t c) const
{
    if (c < 0x80)
        return true;
    switch (m_charset) {
    case XmlCharset::NoDeclaration:
        return false;
    case XmlCharset::Iso88591:
        return c >= 0xA0 && c <= 0xFF;
    case XmlCharset::Windows1252:
        if (c < 0xA0)
            return false;
        // Above U+00FF the encoder decides; for example U+20AC has a code page byte and stands as
        // itself.
        return c <= 0xFF || fitsWindows1252(codePoint(c));
    case XmlCharset::Utf8:
        return true;
    }
    return false;
}

QString XmlValues::escape(const QString& value, Place place)
{
    QString out;
    out.reserve(value.size());
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = value[i].unicode();
        // Only a high surrogate followed by a low one is joined. An unpaired half goes on as
        // itself and is dropped below.
        if (QChar::isHighSurrogate(c) && i + 1 < n && value[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(value[i].unicode(), value[i + 1].unicode());
            ++i;
        }
        if (!isXmlChar(c)) {
            m_dropped << c;
            continue;
        }
        // Whatever a parser would not read back as itself.
        QString replacement;
        switch (c) {
        case '&':
            if (place != Place::CData)
                replacement = QStringLiteral("&amp;");
            break;
        case '<':
            if (place != Place::CData)
                replacement = QStringLiteral("&lt;");
            break;
        case '>':
            if (place != Place::CData)
                replacement = QStringLiteral("&gt;");
            else if (out.endsWith(QLatin1String("]]")))
                replacement = QStringLiteral("]]><![CDATA[>");
            break;
        case '"':
            if (place == Place::Attribute)
                replacement = QStringLiteral("&quot;");
            break;
        case '\'':
            if (place == Place::Attribute)
                replacement = QStringLiteral("&apos;");
            break;
        case '\t':
        case '\n':
            if (place == Place::Attribute)
                replacement = reference(c);
            break;
        case '\r':
            // A carriage return becomes a reference in every place, CDATA included.
            replacement = reference(c);
            break;
        default:
            if (!standsAsItself(c))
                replacement = reference(c);
            break;
        }
        if (replacement.isEmpty()) {
            out += codePoint(c);
        } else if (place == Place::CData && replacement.startsWith(QLatin1String("&#"))) {
            out += QStringLiteral("]]>") + replacement + QStringLiteral("<![CDATA[");
        } else {
            out += replacement;
        }
    }
    return out;
}

QString XmlValues::text(const QString& value)
{
    return escape(value, Place::Text);
}

QString XmlValues::attribute(const QString& value)
{
    return escape(value, Place::Attribute);
}

QString XmlValues::cdata(const QString& value)
{
    return escape(value, Place::CData);
}

void XmlValues::logDropped(Context& ctx, const QString& document) const
{
    if (m_dropped.isEmpty())
        return;
    QStringList names;
    for (const char32_t c : m_dropped)
        names << codePointName(c);
    // Lists the names in drop order, duplicates included, alongside their count.
    ctx.log.write(ctx.log.stamp() + QStringLiteral(" ") + document + QStringLiteral(": dropped ")
                  + QString::number(m_dropped.size()) + QStringLiteral(" character(s) that XML does not allow: ")
                  + names.join(QStringLiteral(", ")));
}

} // namespace quorvel
