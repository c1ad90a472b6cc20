/*
 * Tests the two order-file layouts: the Pulse layout made by buildPulseOrderText and written by
 * WritePulseOrderCsv, and the interface layout made by buildCsvOrderText and written by
 * WriteCsvOrderFile. Each test changes the sample from order(), splits the built text with
 * records() and checks records at fixed indexes. The running total is passed by reference and is
 * checked against the line prices. The writing tests check the Windows-1252 bytes, the file-name
 * checks, and that a value which would change the record structure fails the order and leaves no
 * file in the folder.
 */
#include "core/Numbers.h"
#include "core/OrderFile.h"
#include "core/TextFile.h"
#include "orders/writers/PulseOrderCsv.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <functional>

namespace quorvel {
namespace {

using testing::TestProgram;

// Builds a sample whose PO reference and ordering name hold commas and whose delivery address has
// five CR LF lines, so tests can see commas blanked and the address cut to four records. The two
// web address ids differ, so the delivery address counts as separate from the customer's own.
OrderRecords order()
{
    OrderRecords o;
    o.header.OrderDate = QDateTime(QDate(2026, 3, 4), QTime(5, 6));
    o.header.PORef = QStringLiteral("PO,1");
    o.header.DeliveryNet = 4.5;
    o.ordCustomer.Name = QStringLiteral("Ann, Buyer");
    o.ordCustomer.WebAddressId = QStringLiteral("1");
    o.delCustomer.WebAddressId = QStringLiteral("2");
    o.delCustomer.Address = QStringLiteral("L1\r\nL2\r\nL3\r\nL4\r\nL5");
    o.delCustomer.Name = QStringLiteral("Del Name");
    return o;
}

// Splits on CR LF and drops the empty piece after the final terminator, so r[n] is record n
// counted from zero. A text without a final CR LF fails the EXPECT but still loses its last
// record.
QStringList records(const QString& text)
{
    QStringList r = text.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(r.last().isEmpty()) << "every record ends with CR LF";
    r.removeLast();
    return r;
}

TEST(PulseOrderCsv, AccountFallsBackToTheSurferWithoutBlanks)
{
    OrderRecords o = order();
    double total = 0;
    o.ordCustomer.AccountCode = QStringLiteral("   ");
    // Record 2 is the account. An all-blank code falls back to the passed account, and blanks are
    // removed from whichever value is used: "WEB CASH" becomes "WEBCASH" and "AB 12" becomes
    // "AB12".
    EXPECT_EQ(records(buildPulseOrderText(QStringLiteral("7"), 0, total, QStringLiteral("WEB CASH"), o))[2],
              QStringLiteral("WEBCASH"));
    o.ordCustomer.AccountCode = QStringLiteral("AB 12");
    EXPECT_EQ(records(buildPulseOrderText(QStringLiteral("7"), 0, total, QStringLiteral("WEB CASH"), o))[2],
              QStringLiteral("AB12"));
}

TEST(PulseOrderCsv, PulseOrderLayoutEdges)
{
    OrderRecords o = order();
    o.lines[1].ProductCode = QStringLiteral("A,B");
    o.lines[1].UnitNet = 1.005;
    o.lines[1].QtyOrdered = 3;
    o.lines[2].ProductCode = QStringLiteral("C");
    o.lines[2].UnitNet = 2.675;
    o.lines[2].QtyOrdered = 1;
    // Starting at 99 shows that the total is replaced, not added to. Here 1.005 is expected to
    // round to 1.01 and 2.675 to 2.68, so the total is 1.01*3 + 2.68*1 = 5.71, which record 20
    // also shows.
    double total = 99;
    QStringList r = records(buildPulseOrderText(QStringLiteral("7"), 2, total, QStringLiteral("S"), o));
    // Each unit price rounded to two decimals, times its quantity.
    EXPECT_DOUBLE_EQ(total, 1.01 * 3 + 2.68);
    // Commas in head values become blanks: "PO,1" becomes "PO 1", and "Ann, Buyer" becomes "Ann
    // Buyer", keeping the space that was already there.
    EXPECT_EQ(r[4], QStringLiteral("PO 1"));
    EXPECT_EQ(r[5], QStringLiteral("Ann  Buyer"));
    // No company: four address records, then the postcode.
    EXPECT_EQ(r.mid(7, 4), (QStringList{"L1", "L2", "L3", "L4"}));
    EXPECT_EQ(r[12], QStringLiteral("Del Name"));
    EXPECT_EQ(r[18], QStringLiteral("4.50"));
    EXPECT_EQ(r[20], QStringLiteral("5.71"));
    EXPECT_EQ(r.size(), 26 + 2);
    EXPECT_EQ(r[26], QStringLiteral("A,B,1.01,3,")); // line values unchanged, commas included

    // A delivery company takes the place of the fourth address record.
    o.delCustomer.CompanyName = QStringLiteral("Del Co, Ltd");
    r = records(buildPulseOrderText(QStringLiteral("7"), 0, total, QStringLiteral("S"), o));
    EXPECT_EQ(r.mid(7, 4), (QStringList{"Del Co  Ltd", "L1", "L2", "L3"}));
    EXPECT_EQ(r.size(), 26);
    EXPECT_EQ(r[20], QStringLiteral("0.00"));

    // Only blanks count as empty: a no-break space is a company; a tab is a
    // telephone even on the customer's own address.
    o.delCustomer.CompanyName = QStringLiteral("\u00a0");
    // Equal web address ids mark delivery to the customer's own address. A blank delivery
    // telephone then falls back to the ordering customer's, as record 13 shows below.
    o.delCustomer.WebAddressId = o.ordCustomer.WebAddressId;
    o.delCustomer.Telephone = QStringLiteral("\t");
    o.ordCustomer.Telephone = QStringLiteral("0100");
    r = records(buildPulseOrderText(QStringLiteral("7"), 0, total, QStringLiteral("S"), o));
    EXPECT_EQ(r[7], QStringLiteral("\u00a0"));
    EXPECT_EQ(r[13], QStringLiteral("\t"));
    o.delCustomer.CompanyName = QStringLiteral("   ");
    o.delCustomer.Telephone = QStringLiteral("  ");
    r = records(buildPulseOrderText(QStringLiteral("7"), 0, total, QStringLiteral("S"), o));
    EXPECT_EQ(r[7], QStringLiteral("L1"));
    EXPECT_EQ(r[13], QStringLiteral("0100"));
}

TEST(PulseOrderCsv, InterfaceLayoutEdges)
{
    TestProgram p;
    p.settings.chkExcludeWebNoFromBuyersOrderNumber = QStringLiteral("1");
    OrderRecords o = order();
    // The company is 60 characters long, and record 2 holds only its first 50.
    o.ordCustomer.CompanyName = QString(60, QLatin1Char('C'));
    QString name;
    QStringList r = records(
        buildCsvOrderText(p.ctx, QStringLiteral("77"), 0, 0, QStringLiteral("S1"), QStringLiteral("X"), o, &name));
    EXPECT_EQ(name, QStringLiteral("S1_77.csv"));
    // The head record carries the ordering name with its comma, and the date in day/month/year
    // order. The comma check happens only when the file is written (see the CommaInHeadName case).
    EXPECT_TRUE(r[0].startsWith(QStringLiteral("S1_77,,X,Ann, Buyer,04/03/2026")));
    EXPECT_EQ(r[1], QStringLiteral("S1_77-PO 1")); // the prefix keeps the order id in
    EXPECT_EQ(r[2], QString(50, QLatin1Char('C')));
    EXPECT_EQ(r[6], QStringLiteral("L4") + QString(48, QLatin1Char(' ')));
    EXPECT_EQ(r.size(), 11); // the eleven fixed records of an order without lines
    EXPECT_EQ(r[10], QStringLiteral("0.00"));

    // A shorter company is padded with blanks to 50 characters. Without a site prefix, the exclude
    // setting drops the order id from the buyer's reference, and setting it to "0" puts the id
    // back.
    o.ordCustomer.CompanyName = QString(10, QLatin1Char('D'));
    r = records(buildCsvOrderText(p.ctx, QStringLiteral("77"), 0, 0, QString(), QStringLiteral("X"), o, &name));
    EXPECT_EQ(name, QStringLiteral("77.csv"));
    EXPECT_EQ(r[1], QStringLiteral("PO 1"));
    EXPECT_EQ(r[2], QString(10, QLatin1Char('D')) + QString(40, QLatin1Char(' ')));
    p.settings.chkExcludeWebNoFromBuyersOrderNumber = QStringLiteral("0");
    r = records(buildCsvOrderText(p.ctx, QStringLiteral("77"), 0, 0, QString(), QStringLiteral("X"), o, &name));
    EXPECT_EQ(r[1], QStringLiteral("77-PO 1"));
}

TEST(PulseOrderCsv, FilesAreWindows1252InOnePieceAndNamesStayInTheirFolder)
{
    TestProgram p;
    OrderRecords o = order();
    o.ordCustomer.Name = QStringLiteral("Caf\u00e9 \u20ac");
    double total = 0;
    ASSERT_TRUE(WritePulseOrderCsv(p.ctx, QStringLiteral("5"), 0, total, QStringLiteral("S"), p.folder(), o));
    const QByteArray bytes = testing::readFileBytes(p.folder() + QStringLiteral("/5.csv"));
    // In Windows-1252 the é is the single byte E9 and the euro sign is 80. Decoding the whole file
    // gives back exactly the built text.
    EXPECT_TRUE(bytes.contains("Caf\xe9 \x80\r\n"));
    EXPECT_EQ(decodeWindows1252(bytes), buildPulseOrderText(QStringLiteral("5"), 0, total, QStringLiteral("S"), o));

    QString failure;
    // A name that would leave the folder is refused, and the failure text names the full file
    // name. A missing folder also fails.
    EXPECT_FALSE(
        WritePulseOrderCsv(p.ctx, QStringLiteral("../5"), 0, total, QStringLiteral("S"), p.folder(), o, &failure));
    EXPECT_EQ(failure, QStringLiteral("Unsafe order file name: ../5.csv"));
    EXPECT_FALSE(WritePulseOrderCsv(p.ctx, QStringLiteral("5"), 0, total, QStringLiteral("S"),
                                    p.folder() + QStringLiteral("/missing"), o));
    // An empty name, "." and "..", and any name holding either kind of slash are all refused.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b"})
        EXPECT_FALSE(isSafeFileName(QString::fromLatin1(bad))) << bad;
}

// Writes `o` in one layout into `folder`; the failure text, or "" when written.
QString writeLayout(TestProgram& p, bool interfaceLayout, OrderRecords o, int lines)
{
    // Both layouts use order id "8" and the interface layout gets no prefix, so a successful write
    // always leaves 8.csv. The EXPECT ties success to an empty failure text.
    QString failure;
    double total = 0;
    const bool written = interfaceLayout ? WriteCsvOrderFile(p.ctx, QStringLiteral("8"), lines, total, QString(),
                                                             QStringLiteral("S"), p.folder(), o, &failure)
                                         : WritePulseOrderCsv(p.ctx, QStringLiteral("8"), lines, total,
                                                              QStringLiteral("S"), p.folder(), o, &failure);
    EXPECT_EQ(written, failure.isEmpty());
    return failure;
}

TEST(PulseOrderCsv, AppendCsvTextAppendsInPlace)
{
    QString text = QStringLiteral("a");
    // Reserving capacity means an in-place append keeps the same buffer, which the pointer check
    // at the end relies on. A true flag adds CR LF after the value and false adds nothing: "b,c"
    // with true gives "b,c\r\n", "d" with false gives "d", and "" with true gives just "\r\n".
    text.reserve(64);
    const QChar* const data = text.constData();
    AppendCsvText(text, QStringLiteral("b,c"), true);
    AppendCsvText(text, QStringLiteral("d"), false);
    AppendCsvText(text, QString(), true);
    EXPECT_EQ(text, QStringLiteral("ab,c\r\nd\r\n"));
    EXPECT_EQ(text.constData(), data) << "the text was copied, not appended to";
}

TEST(PulseOrderCsv, ALongOrderKeepsEveryLineInOrder)
{
    constexpr int kLines = kMaxOrderLines; // the longest order there can be
    TestProgram p;
    OrderRecords o = order();
    o.ordCustomer.Name = QStringLiteral("Ann");
    QStringList interfaceLines;
    QStringList pulseLines;
    for (int i = 1; i <= kLines; ++i) {
        OrderLine& line = o.lines[i];
        line.ProductCode = QStringLiteral("P%1").arg(i);
        // Prices run 0.01, 0.02 and so on, quantities cycle from 1 to 7, and every third line has
        // a cost centre, so each line record is different.
        line.UnitNet = i / 100.0;
        line.QtyOrdered = i % 7 + 1;
        line.CostCentreCode = i % 3 ? QString() : QStringLiteral("CC%1").arg(i);
        const QString fields = line.ProductCode + QLatin1Char(',') + formatMoney(line.UnitNet) + QLatin1Char(',')
                               + QString::number(line.QtyOrdered) + QLatin1Char(',') + line.CostCentreCode;
        interfaceLines << QString::number(i) + QLatin1Char(',') + fields;
        pulseLines << fields;
    }

    double total = 0;
    const QString pulse = buildPulseOrderText(QStringLiteral("9"), kLines, total, QStringLiteral("S"), o);
    QStringList r = records(pulse);
    ASSERT_EQ(r.size(), 26 + kLines);
    EXPECT_EQ(r.mid(26), pulseLines);
    EXPECT_EQ(r[20], formatMoney(total));

    const QString head = buildCsvOrderText(p.ctx, QStringLiteral("9"), 0, total, QString(), QStringLiteral("S"), o);
    const QString text = buildCsvOrderText(p.ctx, QStringLiteral("9"), kLines, total, QString(), QStringLiteral("S"),
                                           o);
    // The fixed records, the lines after the despatch notes, then the total.
    QStringList expected = records(head);
    // In the interface layout, the line records, each starting with its line number from 1, go
    // after the first ten fixed records and before the total.
    expected = expected.mid(0, 10) + interfaceLines + expected.mid(10);
    EXPECT_EQ(text, expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    // The written Pulse file, once decoded, must equal the built text for the same id and lines.
    ASSERT_EQ(writeLayout(p, false, o, kLines), QString());
    EXPECT_EQ(decodeWindows1252(testing::readFileBytes(p.folder() + QStringLiteral("/8.csv"))),
              buildPulseOrderText(QStringLiteral("8"), kLines, total, QStringLiteral("S"), o));
}

TEST(PulseOrderCsv, AValueThatWouldChangeItsRecordFailsTheOrderNamingFieldAndValue)
{
    struct Case {
        const char* name;
        bool interfaceLayout;
        std::function<void(OrderRecords&)> change;
        const char* failure; // "" when the order is written
    };
    auto code = [](const char* v) { return [v](OrderRecords& o) { o.lines[1].ProductCode = QString::fromLatin1(v); }; };
    auto costCentre = [](const char* v) {
        return [v](OrderRecords& o) { o.lines[1].CostCentreCode = QString::fromLatin1(v); };
    };
    // Without the check, the CR LF would have added an extra record "9,FREE,0.00,999,X". The
    // failure names the line, the field and the value, with each break shown as a marker, and the
    // first break found, CR.
    const char* extraRecord = "The product code of line 1 \"PEN<CR><LF>9,FREE,0.00,999,X\" holds a line break (CR), "
                              "which would change the structure of the order file; correct it on the web shop";
    // Commas are blanked in Pulse names, and are allowed where the value fills its whole record or
    // ends it, as the Pulse cost centre does. The interface layout fails on a comma in any field
    // it checks. A CR LF splits address lines, while a lone LF or CR fails.
    const Case cases[] = {
        {"CrLfInProductCode", false, code("PEN\r\n9,FREE,0.00,999,X"), extraRecord},
        {"CrLfInProductCodeInterface", true, code("PEN\r\n9,FREE,0.00,999,X"), extraRecord},
        {"CommaInProductCode", false, code("A,B"), "The product code of line 1 \"A,B\" holds a comma"},
        {"CommaInProductCodeInterface", true, code("A,B"), "The product code of line 1 \"A,B\" holds a comma"},
        {"LineFeedInCostCentre", false, costCentre("CC\n1"),
         "The cost-centre code of line 1 \"CC<LF>1\" holds a line break (LF)"},
        {"CommaEndingTheRecordStays", false, costCentre("CC,1"), ""},
        {"CommaInHeadName", true, [](OrderRecords& o) { o.ordCustomer.Name = QStringLiteral("Ann, Buyer"); },
         "The ordering customer's name \"Ann, Buyer\" holds a comma"},
        {"CommaInBranchCode", true, [](OrderRecords& o) { o.delCustomer.DeliveryBranchCode = QStringLiteral("B,1"); },
         "The delivery branch code \"B,1\" holds a comma"},
        {"CommaBlankedInName", false, [](OrderRecords& o) { o.ordCustomer.Name = QStringLiteral("Ann, Buyer"); }, ""},
        {"CommaInOneValueRecord", false, [](OrderRecords& o) { o.delCustomer.Postcode = QStringLiteral("AB,1"); }, ""},
        {"LineBreakInPostcode", false, [](OrderRecords& o) { o.delCustomer.Postcode = QStringLiteral("AB\r1"); },
         "The delivery postcode \"AB<CR>1\" holds a line break (CR)"},
        {"LoneLineFeedInAddress", true, [](OrderRecords& o) { o.delCustomer.Address = QStringLiteral("L1\nX\r\nL2"); },
         "The delivery address line 1 \"L1<LF>X"},
        {"AddressLinesCutAtCrLf", true, [](OrderRecords& o) { o.delCustomer.Address = QStringLiteral("L1\r\nL2"); },
         ""},
        {"NotesLineBreaksBlanked", false,
         [](OrderRecords& o) { o.header.DespatchNotes = QStringLiteral("ring\r\nbell"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram p;
        OrderRecords o = order();
        // The name has no comma, so the interface cases fail only because of the change under
        // test.
        o.ordCustomer.Name = QStringLiteral("Ann");
        o.lines[1].ProductCode = QStringLiteral("PEN");
        o.lines[1].QtyOrdered = 1;
        c.change(o);
        const QString failure = writeLayout(p, c.interfaceLayout, o, 1);
        // Hidden files are listed too, so a temporary file left by a failed write would also make
        // the list non-empty.
        const QStringList files = QDir(p.folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        if (QLatin1String(c.failure).isEmpty()) {
            EXPECT_EQ(failure, QString());
            EXPECT_EQ(files, QStringList{QStringLiteral("8.csv")});
        } else {
            EXPECT_TRUE(failure.startsWith(QLatin1String(c.failure))) << failure.toStdString();
            EXPECT_EQ(files, QStringList()) << "nothing reaches the back office";
        }
    }
    TestProgram p;
    OrderRecords o = order();
    o.lines[1].ProductCode = QStringLiteral("PEN");
    o.lines[1].CostCentreCode = QStringLiteral("CC,1");
    double total = 0;
    EXPECT_EQ(records(buildPulseOrderText(QStringLiteral("8"), 1, total, QStringLiteral("S"), o)).last(),
              QStringLiteral("PEN,0.00,0,CC,1"));
}

} // namespace
} // namespace quorvel
