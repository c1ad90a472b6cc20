/*
 * Tests how SendOrderToBackOffice hands an order from a reader to the back-office writer, and the
 * text that deliveredOrderBlock and failedOrderBlock build for the audit trail and the error
 * record. The Dispatch fixture sets up a Pulse program with SpicerLink and the interface off,
 * order id "123" and site prefix "A". Its run() passes a reader that copies the fixture's filled
 * order, so each test edits that order before calling run(). Tests put their own writer tables in
 * d.writers. Writers and the switch lookup are free functions, so they report through globals
 * (g_writerCalls, g_horizonCalls, g_horizonFailsFor), which each test must reset before its run.
 * Results are read from ErrorText, AuditTrailText, the log bytes, the person's messages and the
 * files left in the test folder.
 */
#include "orders/OrderDispatcher.h"
#include "orders/OrderWriterTable.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

namespace quorvel {
namespace {

using testing::TestProgram;
using testing::readFileBytes;

// An order as a reader would leave it: two lines, the customer's own address
// for delivery, no invoice address.
OrderRecords sampleOrder()
{
    OrderRecords o;
    o.header.WebOrderReference = QStringLiteral("123");
    o.header.OrderDate = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    o.ordCustomer.Name = QStringLiteral("Ann Buyer");
    o.ordCustomer.CompanyName = QStringLiteral("Buyer Ltd");
    o.ordCustomer.Telephone = QStringLiteral("0100");
    o.ordCustomer.Address = QStringLiteral("1 Road\r\nTown");
    o.ordCustomer.WebAddressId = QStringLiteral("9");
    for (int i = 1; i <= 2; ++i) {
        o.lines[i].LineNumber = i;
        o.lines[i].ProductCode = QStringLiteral("P%1").arg(i);
        o.lines[i].PackSize = 1;
        o.lines[i].QtyOrdered = i;
    }
    return o;
}

// Test fixture wrapping one call of SendOrderToBackOffice on a fresh TestProgram, whose clock the
// expected stamps take as 12/12/2026 10:30:00.
struct Dispatch {
    TestProgram p;
    OrderDelivery d;
    // The reader copies this into the dispatcher's order on each run, so changes must be made
    // before run().
    OrderRecords filled = sampleOrder();
    // When non-empty, the reader reports it as its error and clears its ok flag.
    QString readerError;
    // Receives the order as the dispatcher and writer leave it; tests inspect it after run().
    OrderRecords order;
    Dispatch()
    {
        p.settings.cmbSystem = QStringLiteral("Pulse");
        p.settings.chkUsingSpicerLink = QStringLiteral("0");
        p.settings.chkUseOpipsInterface = QStringLiteral("0");
        // The SpicerLink folder lies under the test folder, so a test can check whether it was
        // ever created.
        p.settings.txtSpicersURL = p.folder() + QStringLiteral("/spicer");
        d.orderId = QStringLiteral("123");
        d.site.sitePrefix = QStringLiteral("A");
        d.site.documentPath = p.folder();
    }
    bool run()
    {
        // Captures this, so the fixture must outlive the call; the reader only fills its outputs
        // and never touches the database.
        OrderReader reader = [this](OrderRecords& o, OrderTotals& t, bool& ok, QString& error) {
            o = filled;
            t.newLineNumber = 2;
            error = readerError;
            if (!error.isEmpty())
                ok = false;
        };
        // True means the order counts as delivered; false leaves the reason in p.state.ErrorText.
        return SendOrderToBackOffice(p.ctx, d, order, reader);
    }
};

// The invoice slots are completed from the ordering customer only when both carry WebAddressId
// "9". Only fields that are empty after trimming spaces are filled.
TEST(OrderDispatcher, CompletesTheAddressSlots)
{
    Dispatch t;
    t.filled.InvoiceCustomer.Address = QStringLiteral("PO Box 1");
    t.filled.InvoiceCustomer.Name = QStringLiteral("   "); // blanks: not empty for the copy, empty for the fill
    t.filled.InvoiceCustomer.WebAddressId = QStringLiteral("9");
    t.filled.header.OrderDate = QDateTime();
    ASSERT_TRUE(t.run()) << t.p.state.ErrorText.toStdString();
    // The sample has no delivery customer, so it becomes a full copy of the ordering one.
    EXPECT_EQ(t.order.delCustomer, t.order.ordCustomer);
    EXPECT_EQ(t.order.InvoiceCustomer.Address, QStringLiteral("PO Box 1"));
    EXPECT_EQ(t.order.InvoiceCustomer.Name, QStringLiteral("Ann Buyer"));
    EXPECT_EQ(t.order.InvoiceCustomer.CompanyName, QStringLiteral("Buyer Ltd"));
    EXPECT_EQ(t.order.InvoiceCustomer.Telephone, QStringLiteral("0100"));
    EXPECT_EQ(t.order.header.OrderDate, QDateTime(QDate(2026, 12, 12), QTime(0, 0)));

    // Only blanks count as empty: a tab stays.
    Dispatch v;
    v.filled.InvoiceCustomer.Address = QStringLiteral("PO Box 1");
    v.filled.InvoiceCustomer.WebAddressId = QStringLiteral("9");
    // A tab is not trimmed as a blank, so the telephone stays a tab while the blank name is still
    // filled.
    v.filled.InvoiceCustomer.Telephone = QStringLiteral("\t");
    ASSERT_TRUE(v.run());
    EXPECT_EQ(v.order.InvoiceCustomer.Telephone, QStringLiteral("\t"));
    EXPECT_EQ(v.order.InvoiceCustomer.Name, QStringLiteral("Ann Buyer"));

    // Another address id: nothing is filled in.
    Dispatch u;
    u.filled.InvoiceCustomer.Address = QStringLiteral("PO Box 1");
    // With "10" against "9" the ids differ, so even the empty name stays empty.
    u.filled.InvoiceCustomer.WebAddressId = QStringLiteral("10");
    ASSERT_TRUE(u.run());
    EXPECT_TRUE(u.order.InvoiceCustomer.Name.isEmpty());
}

// Each clock reading advances 1 ms. If the stamp read the clock twice, the first case would give
// the date 30/11/2026 with the time 00:00:00 of the next day, so the check proves both come from a
// single reading.
TEST(OrderDispatcher, TheBlocksStampIsDateAndTimeOfOneReadingOfTheClock)
{
    const QDateTime times[] = {
        QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59, 999)), // the next reading is another day
        QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)),
        QDateTime(QDate(10000, 1, 2), QTime(3, 4, 5)), // beyond four digits of year
        QDateTime(),
    };
    for (const QDateTime& at : times) {
        TestProgram p;
        p.clock.setNow(at);
        p.clock.stepMsPerReading = 1;
        const QString block = deliveredOrderBlock(p.ctx, QString(), QStringLiteral("1"));
        // The expected stamp uses the same Qt formats, so for the invalid and five-digit-year
        // cases the test only asks that the block agrees with Qt's own formatting.
        const QString stamp = QStringLiteral("(") + at.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ")
                              + at.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(")");
        EXPECT_TRUE(block.startsWith(QStringLiteral("\r\n\r\n") + stamp + QStringLiteral("\r\n")))
            << block.toStdString() << " / " << stamp.toStdString();
    }
}

// An invalid date, or exactly the zero date at midnight in any zone, becomes today at midnight.
// One second later, or a day either side, is kept unchanged.
TEST(OrderDispatcher, AZeroOrMissingOrderDateBecomesTodayAtMidnight)
{
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime today(QDate(2026, 12, 12), QTime(0, 0));
    const struct {
        QDateTime date;
        QDateTime after;
    } cases[] = {
        {QDateTime(), today},
        {zero, today},
        {zero.toUTC(), today}, // the same moment in another zone
        {zero.addSecs(1), zero.addSecs(1)},
        {QDateTime(QDate(1899, 12, 31), QTime(0, 0)), QDateTime(QDate(1899, 12, 31), QTime(0, 0))},
        {QDateTime(QDate(1899, 12, 29), QTime(23, 59)), QDateTime(QDate(1899, 12, 29), QTime(23, 59))},
        {QDateTime(QDate(2026, 12, 1), QTime(9, 0)), QDateTime(QDate(2026, 12, 1), QTime(9, 0))},
    };
    for (const auto& c : cases) {
        Dispatch t;
        t.filled.header.OrderDate = c.date;
        ASSERT_TRUE(t.run()) << t.p.state.ErrorText.toStdString();
        EXPECT_EQ(t.order.header.OrderDate, c.after) << c.date.toString(Qt::ISODate).toStdString();
    }
}

// Exact blocks: the site prefix "A" shows as "(A)". A twelve-digit reference keeps only its first
// ten characters. A delivered block ends with 41 dashes, a failed block with 67 and "File not
// processed".
TEST(OrderDispatcher, AuditAndErrorBlocks)
{
    TestProgram p;
    const QString dashes41(41, QLatin1Char('-'));
    EXPECT_EQ(deliveredOrderBlock(p.ctx, QStringLiteral("A"), QStringLiteral("123")),
              QStringLiteral("\r\n\r\n(12/12/2026 - 10:30:00)\r\nWeb Order number:       (A) 123       \r\n")
                  + dashes41);
    EXPECT_EQ(deliveredOrderBlock(p.ctx, QString(), QStringLiteral("123456789012")),
              QStringLiteral("\r\n\r\n(12/12/2026 - 10:30:00)\r\nWeb Order number:      1234567890\r\n") + dashes41);
    EXPECT_EQ(failedOrderBlock(p.ctx, QStringLiteral(" (A) "), QStringLiteral("123"), QStringLiteral("Couldn't send")),
              QStringLiteral("\r\n\r\n(12/12/2026 - 10:30:00)\r\nWeb Order Ref:  (A) 123\r\n\r\nCouldn't send\r\n"
                             "File not processed\r\n")
                  + QString(67, QLatin1Char('-')));
}

// With an empty web reference, run still reports success, yet no audit text and no csv file are
// written.
TEST(OrderDispatcher, EmptyWebReferenceCountsDeliveredWithoutWriting)
{
    Dispatch t;
    t.filled.header.WebOrderReference.clear();
    EXPECT_TRUE(t.run());
    EXPECT_TRUE(t.p.state.AuditTrailText.isEmpty());
    EXPECT_TRUE(QDir(t.p.folder()).entryList({QStringLiteral("*.csv")}).isEmpty());
}

bool failingWriter(WriterCall&)
{
    return false;
}
bool throwingWriter(WriterCall&)
{
    throw std::runtime_error("disk on fire");
}
// A writer that adds a carriage line, as some back offices do.
bool lineAddingWriter(WriterCall& c)
{
    // Pre-increment makes n 3 after the reader's 2 lines, so the carriage line is appended past
    // the last line read.
    const int n = ++c.totals.newLineNumber;
    c.order.lines[n].ProductCode = QStringLiteral("CARRIAGE");
    c.order.lines[n].PackSize = 1;
    c.order.lines[n].QtyOrdered = 1;
    return true;
}

// The writer's failure text follows the "Web Order Ref:  (A) 123" header. The SpicerLink folder is
// never created because the writer failed first. Each log line carries the "v 4.127.0 - " prefix.
TEST(OrderDispatcher, FailedWriterGivesItsTextWithTheSitePart)
{
    Dispatch t;
    const OrderWriterTable table = {{"Prima", failingWriter, "Couldn't send to Prima", "2.10"}};
    t.d.writers = &table;
    t.p.settings.cmbSystem = QStringLiteral("Prima");
    t.p.settings.chkUsingSpicerLink = QStringLiteral("1");
    EXPECT_FALSE(t.run());
    EXPECT_TRUE(t.p.state.ErrorText.contains(
        QStringLiteral("Web Order Ref:  (A) 123\r\n\r\nCouldn't send to Prima\r\nFile not processed")));
    EXPECT_FALSE(QDir(t.p.settings.txtSpicersURL).exists());
    EXPECT_TRUE(
        QString::fromLatin1(t.p.logBytes())
            .contains(QStringLiteral("v 4.127.0 - Web Order Ref:  (A) 123\r\nv 4.127.0 - Couldn't send to Prima\r\n")));
}

// An exception from the writer is caught, and its message appears after "Error (2.7)" together
// with the stamp.
TEST(OrderDispatcher, RunTimeErrorGivesTheErrorBlock)
{
    Dispatch t;
    const OrderWriterTable table = {{"Pulse", throwingWriter, "Couldn't send to Pulse", "2.8"}};
    t.d.writers = &table;
    EXPECT_FALSE(t.run());
    EXPECT_EQ(t.p.state.ErrorText, QStringLiteral("\r\nError (2.7) disk on fire\r\n(12/12/2026 - 10:30:00)\r\n")
                                       + QString(67, QLatin1Char('-')));
}

TEST(OrderDispatcher, SpicerLinkSeesTheLinesAsReadNotWhatTheWriterAdded)
{
    Dispatch t;
    const OrderWriterTable table = {{"Pulse", lineAddingWriter, "Couldn't send to Pulse", "2.8"}};
    t.d.writers = &table;
    t.p.settings.chkUsingSpicerLink = QStringLiteral("1");
    ASSERT_TRUE(t.run());
    const QByteArray file = readFileBytes(t.p.settings.txtSpicersURL + QStringLiteral("/ORIMPORT.023"));
    EXPECT_TRUE(file.contains("LP=P2\\LQ=2\\LR=2\\\r\nFM=END\\")) << file.toStdString();
    EXPECT_FALSE(file.contains("CARRIAGE")) << file.toStdString();
}

// Counts writer calls across one run; the test zeroes it first.
int g_writerCalls = 0;
bool countingWriter(WriterCall&)
{
    ++g_writerCalls;
    return true;
}

// A CR/LF in a product code would start a new SpicerLink field. The order fails before the writer
// runs, nothing is written, and the error shows the breaks as <CR><LF>.
TEST(OrderDispatcher, ASpicerLinkValueWithALineBreakFailsTheOrderBeforeAnythingIsDelivered)
{
    Dispatch t;
    const OrderWriterTable table = {{"Pulse", countingWriter, "Couldn't send to Pulse", "2.8"}};
    t.d.writers = &table;
    t.p.settings.chkUsingSpicerLink = QStringLiteral("1");
    t.filled.lines[2].ProductCode = QStringLiteral("P2\r\nLP=FREE");
    g_writerCalls = 0;
    EXPECT_FALSE(t.run());
    EXPECT_EQ(g_writerCalls, 0);
    EXPECT_FALSE(QDir(t.p.settings.txtSpicersURL).exists());
    EXPECT_TRUE(t.p.state.ErrorText.contains(QStringLiteral("Couldn't write the SpicerLink order file: The product "
                                                            "code of line 2 \"P2<CR><LF>LP=FREE\"")))
        << t.p.state.ErrorText.toStdString();
    EXPECT_TRUE(t.p.state.AuditTrailText.isEmpty());
}

// The back office has the order (it is marked taken): a SpicerLink file that
// cannot follow it is put on record with the system's reason, not shown.
TEST(OrderDispatcher, ASpicerLinkFileThatCannotBeWrittenAfterDeliveryIsOnRecordWithItsReason)
{
    Dispatch t;
    const OrderWriterTable table = {{"Pulse", countingWriter, "Couldn't send to Pulse", "2.8"}};
    t.d.writers = &table;
    t.p.settings.chkUsingSpicerLink = QStringLiteral("1");
    // A plain file named "file" makes "file/import" impossible to use as a folder. Writing the
    // SpicerLink file then fails with "Not a directory" after the writer has already succeeded.
    QFile blocker(t.p.folder() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    t.p.settings.txtSpicersURL = t.p.folder() + QStringLiteral("/file/import");
    // Still true: the failure goes to ErrorText and the log only, and no message reaches the
    // person.
    EXPECT_TRUE(t.run());
    EXPECT_TRUE(t.p.person.messages.isEmpty());
    const QString expected = QStringLiteral(
                                 "Web Order Ref:  (A) 123 went to Pulse, but its SpicerLink order file could "
                                 "not be written: Cannot create a temporary file beside ")
                             + t.p.settings.txtSpicersURL + QStringLiteral("/ORIMPORT.023: Not a directory");
    EXPECT_TRUE(t.p.state.ErrorText.contains(expected)) << t.p.state.ErrorText.toStdString();
    EXPECT_TRUE(QString::fromLatin1(t.p.logBytes()).contains(expected));
}

// What the Horizon writer saw in one call: order id, line count, totals, each line's code and net,
// and the ordering customer's account.
struct HorizonCall {
    QString orderId;
    int lines;
    double net, vat;
    QStringList codes;
    std::vector<double> lineNet;
    QString account;
};
std::vector<HorizonCall> g_horizonCalls;

bool recordingHorizon(WriterCall& c)
{
    HorizonCall call{c.orderId, c.totals.newLineNumber,         c.totals.TotalLineNet, c.totals.TotalLineVAT, {},
                     {},        c.order.ordCustomer.AccountCode};
    for (int i = 1; i <= c.totals.newLineNumber; ++i) {
        call.codes << c.order.lines[i].ProductCode;
        call.lineNet.push_back(c.order.lines[i].LineNet);
    }
    g_horizonCalls.push_back(call);
    return true;
}

// P2 switches to N2 at price 2.50, and P4 switches to N4 with no price. Any other code returns
// false, meaning not switched. The first argument is ignored.
bool switchLookup(const QString&, const QString& code, QString& newCode, QString& newPrice)
{
    if (code == QLatin1String("P2")) {
        newCode = QStringLiteral("N2");
        newPrice = QStringLiteral("2.50");
        return true;
    }
    if (code == QLatin1String("P4")) {
        newCode = QStringLiteral("N4");
        newPrice.clear();
        return true;
    }
    return false;
}

// Five lines each of qty 2, unit 1.00, net 2.00 and VAT 0.40.
TEST(OrderDispatcher, HorizonSplitsSwitchedLinesIntoAnAdditionalOrder)
{
    Dispatch t;
    for (int i = 1; i <= 5; ++i) {
        OrderLine& l = t.filled.lines[i];
        l.LineNumber = i;
        l.ProductCode = QStringLiteral("P%1").arg(i);
        l.QtyOrdered = 2;
        l.UnitNet = 1.0;
        l.LineNet = 2.0;
        l.LineVAT = 0.40;
        l.VATRate = 20;
    }
    const OrderWriterTable table = {{"Horizon", recordingHorizon, "Couldn't send to Horizon", "2.10.2", switchLookup}};
    t.d.writers = &table;
    // Entries are separated by ";" and fields by "|". P4 has an empty price field.
    t.d.site.switchProductCodes = QStringLiteral("P2|N2|2.50;P4|N4|");
    t.d.site.additionalOrderPrefix = QStringLiteral("X");
    t.d.site.additionalOrderAccount = QStringLiteral("ACC9");
    t.p.settings.cmbSystem = QStringLiteral("Horizon");
    t.p.settings.chkUsingSpicerLink = QStringLiteral("1");
    g_horizonCalls.clear();
    // A reader of its own, because Dispatch::run reports only 2 lines.
    OrderReader reader = [&t](OrderRecords& o, OrderTotals& totals, bool&, QString&) {
        o = t.filled;
        totals.newLineNumber = 5;
    };
    ASSERT_TRUE(SendOrderToBackOffice(t.p.ctx, t.d, t.order, reader));
    ASSERT_EQ(g_horizonCalls.size(), 2u);
    // The additional order goes first (see below); then the main order.
    const HorizonCall& main = g_horizonCalls[1];
    EXPECT_EQ(main.orderId, QStringLiteral("123"));
    // The switched lines keep their place in the main order under the new code with net 0, so the
    // main net is 3 × 2.0 = 6.0 and its VAT is 3 × 0.40 = 1.20.
    EXPECT_EQ(main.codes, (QStringList{"P1", "N2", "P3", "N4", "P5"}));
    EXPECT_EQ(main.lineNet, (std::vector<double>{2.0, 0.0, 2.0, 0.0, 2.0}));
    EXPECT_DOUBLE_EQ(main.net, 6.0);
    EXPECT_NEAR(main.vat, 1.20, 1e-9);
    const HorizonCall& extra = g_horizonCalls[0];
    EXPECT_EQ(extra.orderId, QStringLiteral("X123"));
    EXPECT_EQ(extra.lines, 2);
    EXPECT_EQ(extra.codes, (QStringList{"N2", "N4"}));
    // N2 is priced at 2.50 × 2 = 5.0 with VAT 1.00 at 20%. N4 has no price, so it keeps its 2.0
    // net and 0.40 VAT.
    EXPECT_EQ(extra.lineNet, (std::vector<double>{5.0, 2.0}));
    EXPECT_NEAR(extra.vat, 1.00 + 0.40, 1e-9);
    EXPECT_EQ(extra.account, QStringLiteral("ACC9"));
    // SpicerLink gets the order as read: five lines, codes not switched.
    const QByteArray spicer = readFileBytes(t.p.settings.txtSpicersURL + QStringLiteral("/ORIMPORT.023"));
    EXPECT_TRUE(spicer.contains("LP=P1\\") && spicer.contains("LP=P2\\") && spicer.contains("LP=P4\\")
                && spicer.contains("LR=5\\"))
        << spicer.toStdString();
    EXPECT_FALSE(spicer.contains("LP=N2\\")) << spicer.toStdString();
    // The caller still sees the main order as its writer left it.
    EXPECT_EQ(t.order.lines[2].ProductCode, QStringLiteral("N2"));
}

// The order id the recording Horizon writer fails; empty: none.
QString g_horizonFailsFor;
// Records every call, but fails only the order whose id equals g_horizonFailsFor, leaving a detail
// that names its upload file.
bool failingHorizon(WriterCall& c)
{
    recordingHorizon(c);
    if (c.orderId != g_horizonFailsFor)
        return true;
    c.failureDetail = QStringLiteral("The upload of ord_A_%1.xml failed").arg(c.orderId);
    return false;
}

// The additional order is part of the delivery: when it cannot go, nothing
// of the order goes and the order stays for the next pass; when the main
// order fails after it, the failure names the file Horizon may get twice.
TEST(OrderDispatcher, HorizonAdditionalOrderIsNeitherLostNorSilentlySentTwice)
{
    // Two lines of 1.00 each, with only P2 switched, so every run makes one additional order,
    // X123. The table is static so the pointer in d.writers stays valid after the lambda returns.
    // The failing id is cleared afterwards so later runs are unaffected.
    const auto run = [](const QString& failing, Dispatch& t) {
        for (int i = 1; i <= 2; ++i) {
            t.filled.lines[i].QtyOrdered = 1;
            t.filled.lines[i].UnitNet = t.filled.lines[i].LineNet = 1.0;
        }
        static const OrderWriterTable table = {
            {"Horizon", failingHorizon, "Couldn't send to Horizon", "2.10.2", switchLookup}};
        t.d.writers = &table;
        t.d.site.switchProductCodes = QStringLiteral("P2");
        t.d.site.additionalOrderPrefix = QStringLiteral("X");
        t.d.site.additionalOrderAccount = QStringLiteral("ACC9");
        t.p.settings.cmbSystem = QStringLiteral("Horizon");
        g_horizonCalls.clear();
        g_horizonFailsFor = failing;
        const bool delivered = t.run();
        g_horizonFailsFor.clear();
        return delivered;
    };

    Dispatch extraFails;
    // The additional order goes first. When it fails, the main order is never attempted and no
    // audit text is written.
    EXPECT_FALSE(run(QStringLiteral("X123"), extraFails));
    ASSERT_EQ(g_horizonCalls.size(), 1u) << "the main order went although the additional order failed";
    EXPECT_EQ(g_horizonCalls[0].orderId, QStringLiteral("X123"));
    EXPECT_TRUE(extraFails.p.state.ErrorText.contains(
        QStringLiteral("Couldn't send to Horizon\r\nThe additional order X123 could not be sent, so nothing of the "
                       "order was sent\r\nThe upload of ord_A_X123.xml failed")))
        << extraFails.p.state.ErrorText.toStdString();
    EXPECT_TRUE(extraFails.p.state.AuditTrailText.isEmpty());

    Dispatch mainFails;
    // The additional order was delivered before the main one failed. The error and the log must
    // both warn that the retry sends ord_A_X123.xml again.
    EXPECT_FALSE(run(QStringLiteral("123"), mainFails));
    ASSERT_EQ(g_horizonCalls.size(), 2u);
    const QString expected = QStringLiteral("The additional order ord_A_X123.xml was delivered before the main order "
                                            "failed: the next attempt sends it again, so Horizon may hold "
                                            "ord_A_X123.xml twice");
    EXPECT_TRUE(mainFails.p.state.ErrorText.contains(expected)) << mainFails.p.state.ErrorText.toStdString();
    EXPECT_TRUE(QString::fromLatin1(mainFails.p.logBytes()).contains(expected));

    Dispatch bothGo;
    // With no failing id, both orders go and the run succeeds.
    EXPECT_TRUE(run(QString(), bothGo));
    EXPECT_EQ(g_horizonCalls.size(), 2u);
}

// When the switch list is only blanks, no line is switched, but the totals are summed afresh from
// the lines instead of taken from the reader.
TEST(OrderDispatcher, HorizonSwitchListOfBlanksSumsTheTotalsAfresh)
{
    Dispatch t;
    for (int i = 1; i <= 2; ++i) {
        t.filled.lines[i].ProductCode = QStringLiteral("Q%1").arg(i); // in no switch entry
        t.filled.lines[i].LineNet = 1.004;
        t.filled.lines[i].LineVAT = 0.2;
    }
    const OrderWriterTable table = {{"Horizon", recordingHorizon, "Couldn't send to Horizon", "2.10.2", switchLookup}};
    t.d.writers = &table;
    t.d.site.switchProductCodes = QStringLiteral("   ");
    t.p.settings.cmbSystem = QStringLiteral("Horizon");
    g_horizonCalls.clear();
    OrderReader reader = [&t](OrderRecords& o, OrderTotals& totals, bool&, QString&) {
        o = t.filled;
        totals.newLineNumber = 2;
        totals.TotalLineNet = 2.0; // the reader's rounded sums
        totals.TotalLineVAT = 0.4;
    };
    ASSERT_TRUE(SendOrderToBackOffice(t.p.ctx, t.d, t.order, reader));
    ASSERT_EQ(g_horizonCalls.size(), 1u);
    // 1.004 + 1.004 = 2.008, not the reader's 2.0, which shows the sum is taken from the lines
    // without rounding.
    EXPECT_DOUBLE_EQ(g_horizonCalls[0].net, 1.004 + 1.004); // plain sums, not rounded
}

} // namespace
} // namespace quorvel
