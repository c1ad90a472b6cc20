/*
 * Turns a password into a hex text and back. scramblePassword maps each character to its single
 * Windows-1252 byte, adds 14 plus its 1-based position, writes that as two upper-case hex digits
 * and then swaps adjacent characters of the hex text. unscramblePassword swaps them back, reads
 * each pair and subtracts the same amounts. The round trip works only because every value is kept
 * to exactly two hex digits.
 */
#include "core/PasswordScrambling.h"

#include "core/TextFile.h"

#include <cctype>

namespace quorvel {

QString SwapCharPairs(const QString& text)
{
    QString out = text;
    // For an even length, applying this twice gives the text back.
    for (qsizetype i = 0; i + 1 < out.size(); i += 2)
        std::swap(out[i], out[i + 1]);
    return out;
}

Status scramblePassword(const QString& plain, QString& scrambled)
{
    QString hex;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QString ch = plain.mid(i, 1);
        const QByteArray code = encodeWindows1252(ch);
        const int position = static_cast<int>(i) + 1;
        // A character must fit Windows-1252 and encode to exactly one byte.
        if (!fitsWindows1252(ch) || code.size() != 1)
            return Status::failure(QStringLiteral("The password character at position %1 cannot be stored: "
                                                  "it is not a Windows-1252 character.")
                                       .arg(position));
        // 'A' (65) at position 1 gives 65+14+1 = 80; byte 0xF1 at position 1 gives 256 and is
        // refused.
        const int value = static_cast<unsigned char>(code[0]) + 14 + position;
        if (value < 0x10 || value > 0xFF)
            return Status::failure(QStringLiteral("The password character at position %1 cannot be stored: "
                                                  "its scrambled value %2 needs more than two hex digits. "
                                                  "Use a shorter password or other characters.")
                                       .arg(position)
                                       .arg(value));
        // number() writes no leading zero, so the 0x10 lower bound keeps every group at two
        // digits.
        hex += QString::number(value, 16).toUpper();
    }
    // "5051" becomes "0515".
    scrambled = SwapCharPairs(hex);
    return Status::success();
}

std::optional<QString> unscramblePassword(const QString& scrambled)
{
    // Pairs are swapped and read two at a time, so an odd length cannot be a scrambled text.
    if (scrambled.size() % 2 != 0)
        return std::nullopt;
    const QString hex = SwapCharPairs(scrambled);
    QByteArray bytes;
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        bool ok = false;
        const QString group = hex.mid(i, 2);
        for (QChar c : group)
            if (!isxdigit(c.unicode() < 128 ? c.toLatin1() : 'x'))
                return std::nullopt;
        const int value = group.toInt(&ok, 16);
        // i / 2 + 1 is the 1-based position: "50" at position 1 gives 80 - 14 - 1 = 65, 'A'.
        const int code = value - 14 - static_cast<int>(i / 2 + 1);
        if (!ok || code < 0 || code > 255)
            return std::nullopt;
        bytes.append(static_cast<char>(code));
    }
    const QString plain = decodeWindows1252(bytes);
    // A replacement character or a length change means some byte had no single Windows-1252
    // character.
    if (plain.contains(QChar(QChar::ReplacementCharacter)) || plain.size() != bytes.size())
        return std::nullopt;
    return plain;
}

} // namespace quorvel
