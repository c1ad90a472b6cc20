#pragma once
// One web order in memory between its reader and the back-office writer:
// the header, the line array (positions 1..999, position 0 unused) and the
// three address slots, with the totals that travel beside them. Both order
// readers apply the rules here the same way: the pack-size rule, the line
// totals and the tax reconciliation.

#include "platform/CustomerRecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace quorvel {

struct OrderHeader {
    double Total = 0; // TotalLineNet + TotalLineVAT + DeliveryNet + DeliveryVAT
    QString PayMethod;
    double PayValue = 0; // the amount as the shop states it
    QDateTime OrderDate; // null until a reader sets it
    QString OrderTime;   // "HH:MM:SS"
    QString PORef;
    QString DespatchNotes;
    QString DeliveryMethod;
    double DeliveryNet = 0;
    double DeliveryVAT = 0; // may be changed by the tax reconciliation
    uint8_t TaxFree = 0;    // 1 when the stated tax total is exactly 0
    QString WebOrderReference;
    double VATRate = 0; // per cent
    QString CreditCardAuthCode;
    double DiscountValue = 0;
    double TotalTax = 0; // the stated tax total; never reconciled
    uint8_t PaymentStatus = 0;
    QString DepartmentCode;
    QString CurrencyCode;
};

struct OrderLine {
    int32_t LineNumber = 0;
    QString ProductCode;
    QString ProductDescription;
    int32_t PackSize = 0;
    int32_t QtyOrdered = 0;
    double UnitNet = 0;
    double UnitVAT = 0;
    double VATRate = 0;
    double LineNet = 0;
    double LineVAT = 0; // may be changed by the tax reconciliation
    QString LineRef;
    QString supplierCode;
    QString CostCentreCode;
    QString VATCode;
    QString SupplierId;
    QString CatalogId;
    QStringList Options{QString()}; // values at 1..k; 0 stays empty
};

inline constexpr int kOrderLineSlots = 1000; // positions 0..999
inline constexpr int kMaxOrderLines = kOrderLineSlots - 1;

// The fixed line array. It does not know its count: that travels beside it
// as OrderTotals::newLineNumber, and positions above it must not be read.
// A line comes into being when first used (an order fills few of the 1000
// positions); one never used reads as a blank line. A position outside
// 0..999 throws std::out_of_range.
class OrderLines {
public:
    OrderLine& operator[](int position)
    {
        const size_t p = checked(position);
        if (p >= m_lines.size())
            m_lines.resize(p + 1); // a deque keeps the lines already handed out where they are
        return m_lines[p];
    }
    const OrderLine& operator[](int position) const
    {
        const size_t p = checked(position);
        return p < m_lines.size() ? m_lines[p] : blankLine();
    }
    static bool isValidPosition(int position) { return position >= 0 && position < kOrderLineSlots; }

private:
    static size_t checked(int position);
    static const OrderLine& blankLine();

    std::deque<OrderLine> m_lines;
};

// The values that travel beside the records from the reader to the writers.
struct OrderTotals {
    int32_t newLineNumber = 0;
    double TotalLineNet = 0; // sum of the lines' LineNet, each rounded to 2 decimals
    double TotalLineVAT = 0; // sum of the lines' LineVAT, each rounded; kept in step
    double OrderTotal = 0;
};

// One order's records: the three address slots, the header and the lines.
struct OrderRecords {
    CustomerRecord ordCustomer;     // the ordering customer
    CustomerRecord delCustomer;     // the delivery address
    CustomerRecord InvoiceCustomer; // the invoice address
    OrderHeader header;
    OrderLines lines;
};

// Pack-size rule: a numeric text converted to a whole number; "EACH" in any
// case gives 1; otherwise the leading digits ("6 per box" gives 6), or 1
// when there are none. Nothing when the number does not fit 32 bits.
std::optional<int32_t> packSizeFromText(const QString& packText);

// Adds one finished line to the totals: its LineVAT and LineNet, each
// rounded to two decimals.
void addLineTotals(const OrderLine& line, OrderTotals& totals);

// Spreads the difference between the stated tax `target` and the computed
// VAT (TotalLineVAT + DeliveryVAT): onto or off the delivery VAT first, then
// onto the last line (an excess is taken from the lines from the last
// upwards, none going below 0). Total is not touched here.
void reconcileTax(double target, OrderHeader& header, OrderLines& lines, OrderTotals& totals);

// Shop text for order documents: apostrophes (also as "&#39;") become grave
// accents and CR LF, CR and LF each become one blank.
QString toDocumentText(const QString& text);

// `text` without its leading and trailing blanks (U+0020 only: a tab, a line
// break or a no-break space is kept), for the "is it empty" tests on shop text.
QString trimBlanks(const QString& text);

} // namespace quorvel
