#include "core/TextFile.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace quorvel {

QByteArray encodeWindows1252(const QString& text)
{
    // Plain ASCII is the same in the code page; a converter costs more to
    // set up than most texts (a log line, an order file) cost to copy.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLatin1();
    QStringEncoder encoder("windows-1252");
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    // The converter marks a character the code page lacks with the control
    // byte 0x1A; Windows writes "?" there, which back offices can read.
    // Only this rare path goes character by character.
    bytes.clear();
    bytes.reserve(text.size());
    for (const uint cp : text.toUcs4()) {
        QStringEncoder one("windows-1252", QStringConverter::Flag::Stateless);
        const QByteArray b = one.encode(QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1));
        bytes += one.hasError() ? QByteArray("?") : b;
    }
    return bytes;
}

QString decodeWindows1252(const QByteArray& bytes)
{
    // Most files are plain ASCII, which the code page leaves as it is; a
    // converter costs more to set up than a short field costs to copy.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
}

bool fitsWindows1252(const QString& text)
{
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    return !encoder.hasError();
}

} // namespace quorvel
