#include "orders/OrderRecords.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace quorvel {
namespace {

TEST(OrderRecords, PackSizeRule)
{
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"12", 12},   {"EACH", 1}, {"each", 1}, {"Each", 1}, {"6 per box", 6}, {"BOX", 1},
        {"12PK", 12}, {"", 1},     {" 7 ", 7},  {"2.5", 2},  {"3.5", 4},
    };
    for (const auto& c : cases) {
        const auto size = packSizeFromText(QString::fromLatin1(c.text));
        ASSERT_TRUE(size.has_value()) << c.text;
        EXPECT_EQ(*size, c.expected) << "pack text '" << c.text << "'";
    }
    EXPECT_FALSE(packSizeFromText(QStringLiteral("99999999999")).has_value());
}

TEST(OrderRecords, LineArrayHasPositions0To999AndBlankLinesUntilUsed)
{
    OrderLines lines;
    const OrderLines& unused = lines;
    EXPECT_EQ(unused[999].ProductCode, QString());
    EXPECT_EQ(unused[999].QtyOrdered, 0);
    EXPECT_EQ(unused[999].Options, QStringList{QString()});

    OrderLine& first = lines[1];
    first.ProductCode = QStringLiteral("A1");
    lines[999].QtyOrdered = 4; // a later position leaves the earlier line in place
    first.QtyOrdered = 2;
    EXPECT_EQ(unused[1].ProductCode, QStringLiteral("A1"));
    EXPECT_EQ(unused[1].QtyOrdered, 2);
    EXPECT_EQ(unused[999].QtyOrdered, 4);
    EXPECT_EQ(unused[500].QtyOrdered, 0);

    // Outside the array: the failure a fixed array of 1000 gives, which
    // reaches the error text of the order.
    for (const int position : {1000, -1}) {
        try {
            (void)lines[position];
            ADD_FAILURE() << "position " << position << " was accepted";
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(std::string(e.what()), "vector::_M_range_check: __n (which is "
                                                 + std::to_string(static_cast<size_t>(position))
                                                 + ") >= this->size() (which is 1000)");
        }
    }
    const OrderLines copy = lines;
    EXPECT_EQ(copy[1].ProductCode, QStringLiteral("A1"));
    EXPECT_EQ(copy[999].QtyOrdered, 4);
}

TEST(OrderRecords, LineTotalsAddRoundedAmounts)
{
    OrderTotals totals;
    OrderLine line;
    line.LineNet = 1.005;
    line.LineVAT = 0.201;
    addLineTotals(line, totals);
    addLineTotals(line, totals);
    EXPECT_DOUBLE_EQ(totals.TotalLineNet, 2.02);
    EXPECT_DOUBLE_EQ(totals.TotalLineVAT, 0.40);
}

struct Reconciled {
    double deliveryVat;
    std::vector<double> lineVat;
    double totalLineVat;
};

Reconciled reconcile(double target, double deliveryVat, std::vector<double> lineVat)
{
    OrderHeader header;
    header.DeliveryVAT = deliveryVat;
    OrderLines lines;
    OrderTotals totals;
    totals.newLineNumber = static_cast<int32_t>(lineVat.size());
    for (size_t i = 0; i < lineVat.size(); ++i) {
        lines[static_cast<int>(i) + 1].LineVAT = lineVat[i];
        totals.TotalLineVAT += lineVat[i];
    }
    reconcileTax(target, header, lines, totals);
    Reconciled r{header.DeliveryVAT, {}, totals.TotalLineVAT};
    for (size_t i = 0; i < lineVat.size(); ++i)
        r.lineVat.push_back(lines[static_cast<int>(i) + 1].LineVAT);
    return r;
}

TEST(OrderRecords, TaxReconciliation)
{
    // Lines 0.01 over the stated tax, delivery VAT 0.20: the delivery gives way.
    Reconciled r = reconcile(2.19, 0.20, {1.00, 1.00});
    EXPECT_NEAR(r.deliveryVat, 0.19, 1e-9);
    EXPECT_EQ(r.lineVat, (std::vector<double>{1.00, 1.00}));

    // The same excess without delivery VAT: the last line falls by 0.01.
    r = reconcile(1.99, 0.0, {1.00, 1.00});
    EXPECT_DOUBLE_EQ(r.lineVat[1], 0.99);
    EXPECT_DOUBLE_EQ(r.lineVat[0], 1.00);
    EXPECT_NEAR(r.totalLineVat, 1.99, 1e-9);

    // A shortfall of 0.02 goes wholly onto the last line.
    r = reconcile(2.02, 0.0, {1.00, 1.00});
    EXPECT_DOUBLE_EQ(r.lineVat[1], 1.02);
    EXPECT_NEAR(r.totalLineVat, 2.02, 1e-9);

    // A shortfall with delivery VAT goes onto the delivery, unrounded.
    r = reconcile(2.225, 0.20, {1.00, 1.00});
    EXPECT_NEAR(r.deliveryVat, 0.225, 1e-9);

    // An excess larger than the last line's VAT: it goes to 0, the rest from the line before.
    r = reconcile(1.10, 0.0, {1.00, 0.20, 0.05});
    EXPECT_EQ(r.lineVat, (std::vector<double>{1.00, 0.10, 0.0}));
    EXPECT_NEAR(r.totalLineVat, 1.10, 1e-9);

    // More excess than all the VAT there is: everything goes to 0, the rest is dropped.
    r = reconcile(0.0, 0.10, {0.20});
    EXPECT_DOUBLE_EQ(r.deliveryVat, 0.0);
    EXPECT_DOUBLE_EQ(r.lineVat[0], 0.0);

    // Equal: nothing changes.
    r = reconcile(2.20, 0.20, {1.00, 1.00});
    EXPECT_DOUBLE_EQ(r.deliveryVat, 0.20);
}

TEST(OrderRecords, DocumentTextTurnsApostrophesAndLineBreaks)
{
    EXPECT_EQ(toDocumentText(QStringLiteral("O'Neil&#39;s\r\nrear\rdoor\nleft")),
              QStringLiteral("O`Neil`s rear door left"));
}

TEST(OrderRecords, TrimBlanksTakesOnlyBlanks)
{
    EXPECT_EQ(trimBlanks(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_EQ(trimBlanks(QStringLiteral("   ")), QString());
    EXPECT_EQ(trimBlanks(QStringLiteral("\t")), QStringLiteral("\t"));
    EXPECT_EQ(trimBlanks(QStringLiteral(" \u00a0\r\n ")), QStringLiteral("\u00a0\r\n"));
}

} // namespace
} // namespace quorvel
