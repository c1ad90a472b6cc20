/*
 * Carries out the order rules declared in the header. It covers the line array's position check,
 * the pack-size rule, the rounded line totals, the tax reconciliation, and the cleaning of shop
 * text. Writers and readers share these through OrderRecords and OrderTotals.
 */
#include "orders/OrderRecords.h"

#include "core/Numbers.h"

#include <cmath>

namespace quorvel {

size_t OrderLines::checked(int position)
{
    if (!isValidPosition(position)) {
        // The failure a fixed array of 1000 lines gives, word for word.
        static const std::vector<char> fixedArray(kOrderLineSlots);
        (void)fixedArray.at(static_cast<size_t>(position));
    }
    // Reached only for positions 0..999, because at() on the 1000-element vector throws
    // std::out_of_range for any other.
    return static_cast<size_t>(position);
}

const OrderLine& OrderLines::blankLine()
{
    static const OrderLine blank;
    return blank;
}

std::optional<int32_t> packSizeFromText(const QString& packText)
{
    if (const std::optional<double> n = parseNumber(packText))
        return toInt32(*n);
    if (packText.toUpper() == QLatin1String("EACH"))
        return 1;
    QString digits;
    for (const QChar c : packText) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        digits += c;
    }
    // Text with no leading digit, such as "box", falls back to a pack of 1.
    if (digits.isEmpty())
        return 1;
    const std::optional<double> n = parseNumber(digits);
    return n ? toInt32(*n) : std::nullopt;
}

void addLineTotals(const OrderLine& line, OrderTotals& totals)
{
    totals.TotalLineVAT += roundMoney(line.LineVAT);
    totals.TotalLineNet += roundMoney(line.LineNet);
}

void reconcileTax(double target, OrderHeader& header, OrderLines& lines, OrderTotals& totals)
{
    if (totals.TotalLineVAT + header.DeliveryVAT == target)
        return;
    // Example: target 10, TotalLineVAT 9.5, DeliveryVAT 0.3 gives d = 0.2, so DeliveryVAT becomes
    // 0.5 and the lines stay as they are.
    double d = target - (totals.TotalLineVAT + header.DeliveryVAT);
    if (header.DeliveryVAT > 0) {
        if (d >= 0) {
            header.DeliveryVAT += d;
            d = 0;
        } else {
            const double old = header.DeliveryVAT;
            header.DeliveryVAT = std::fabs(d) <= header.DeliveryVAT ? header.DeliveryVAT - std::fabs(d) : 0.0;
            d += old - header.DeliveryVAT;
        }
    }
    if (d == 0)
        return;
    // The walk runs from the last line upwards. A positive remainder goes entirely onto the last
    // line. With newLineNumber 0 the loop does nothing.
    for (int i = totals.newLineNumber; i >= 1; --i) {
        OrderLine& line = lines[i];
        const double old = line.LineVAT;
        if (d >= 0) {
            line.LineVAT = roundMoney(line.LineVAT + d);
            totals.TotalLineVAT += line.LineVAT - old;
            return;
        }
        // A line stops at 0, and the part it could not absorb stays in d for the line above it.
        line.LineVAT = std::fabs(d) <= line.LineVAT ? roundMoney(line.LineVAT - std::fabs(d)) : 0.0;
        d += old - line.LineVAT;
        totals.TotalLineVAT -= old - line.LineVAT;
    }
}

QString toDocumentText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("&#39;"), QStringLiteral("`"));
    t.replace(QLatin1Char('\''), QLatin1Char('`'));
    // CR LF is replaced before lone CR and LF, so the pair becomes one blank rather than two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && text[first] == QLatin1Char(' '))
        ++first;
    // Text made only of blanks gives an empty string, because first has already reached end.
    while (end > first && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(first, end - first);
}

} // namespace quorvel
