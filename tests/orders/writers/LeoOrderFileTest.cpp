/*
 * Tests the LEO order writer, where buildLeoOrder turns one OrderRecords value into LEO record
 * text, a file name, and the product lines and delivery parts handed to ProfS, and
 * WriteLeoOrderFile writes that text and may then send a ProfS file over FTP. The Leo fixture
 * holds a fixed option base, one surfer order and a line count that the writer raises when it adds
 * a carriage line. Because the writer also completes the order's customer records in place, a test
 * that builds twice first restores the order and the count. The tests pin exact record text, the
 * settings that change fields, length limits, refusals of values that would break a record,
 * failure reporting, and that the LEO file is written before ProfS is sent.
 */
#include "core/TextFile.h"
#include "orders/writers/LeoOrderFile.h"
#include "support/QtPrinters.h"
#include "support/OwnFtpServer.h"
#include "support/TestFolder.h"

#include <QFile>
#include <QDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace quorvel {
namespace {

using testing::TestProgram;

// Passed as the surfer account; when the ordering customer has no account code, the first test
// expects this value written into ACCOUNT and copied into ordCustomer.AccountCode.
const QString kSurfer = QStringLiteral("WEBCASH");

// A surfer's order to the customer's own address: two lines and a delivery
// charge.
OrderRecords surferOrder()
{
    OrderRecords o;
    OrderHeader& h = o.header;
    h.OrderDate = QDateTime(QDate(2026, 12, 5), QTime(14, 30));
    h.PORef = QStringLiteral("PO1");
    h.DespatchNotes = QStringLiteral("Back door");
    h.PayMethod = QStringLiteral("Card");
    h.CreditCardAuthCode = QStringLiteral("AUTH9");
    h.DeliveryNet = 4.95;
    o.ordCustomer.Name = QStringLiteral("Bob Surfer");
    o.ordCustomer.CompanyName = QStringLiteral("Bob's Bikes");
    o.ordCustomer.Email = QStringLiteral("bob@example.com");
    o.ordCustomer.Telephone = QStringLiteral("0161 000");
    o.ordCustomer.WebAddressId = QStringLiteral("6");
    CustomerRecord& d = o.delCustomer;
    d.WebAddressId = QStringLiteral("6");
    d.Address1 = QStringLiteral("22 Acacia Avenue");
    d.Address2 = QStringLiteral("Didsbury");
    d.City = QStringLiteral("Manchester");
    d.County = QStringLiteral("Lancs");
    d.Postcode = QStringLiteral("M20 6RT");
    d.CountryCode = QStringLiteral("GB");
    // The branch code "123" appears in the ACCOUNT record as "*123".
    d.DeliveryBranchCode = QStringLiteral("123");
    o.lines[1] = OrderLine{};
    // The expected LINE record holds this code as "PEN-BLK" and the description as "Pen £1": the
    // character references are decoded and the code is uppercased.
    o.lines[1].ProductCode = QStringLiteral("pen&#45;blk");
    o.lines[1].ProductDescription = QStringLiteral("Pen &#163;1");
    o.lines[1].PackSize = 1;
    o.lines[1].QtyOrdered = 10;
    // 0.345 is expected as "0.35" in the LINE record and as 0.35 in the ProfS unit price.
    o.lines[1].UnitNet = 0.345;
    // The CR LF pair is expected as one space ("Desk 4"), while a lone LF in a line reference
    // refuses the order.
    o.lines[1].LineRef = QStringLiteral("Desk\r\n4");
    o.lines[2].ProductCode = QStringLiteral("PAD");
    o.lines[2].ProductDescription = QStringLiteral("Pad");
    o.lines[2].PackSize = 12;
    o.lines[2].QtyOrdered = 1;
    o.lines[2].UnitNet = 2;
    o.lines[2].CostCentreCode = QStringLiteral("CC-MKT");
    return o;
}

struct Leo : ::testing::Test {
    // Fixes the option base that the tests change one at a time: PO, file name, cost centre and
    // address limits on, carriage only with a charge, and pay method, card authorisation and
    // telephone shown in NOTES.
    Leo()
    {
        Settings& s = p.settings;
        s.chkVisionIgnore0AddressID = QStringLiteral("0");
        s.chkExcludeWebNoFromBuyersOrderNumber = QStringLiteral("0");
        s.chkDontLimitLEOPOField = QStringLiteral("0");
        s.chkVisionUseDescriptionForAccountCustomer = QStringLiteral("0");
        s.chkDontMergeAddressLine3 = QStringLiteral("0");
        s.chkVisionDontLimitCostCentre = QStringLiteral("0");
        s.chkPutCarriageOntoEveryOrder = QStringLiteral("0");
        s.chkVisionShowPayMethod = QStringLiteral("1");
        s.chkVisionShowCreditCardAuth = QStringLiteral("1");
        s.chkVisionShowTelephone = QStringLiteral("1");
        s.chkDontLimitLEOFilename = QStringLiteral("0");
    }
    LeoOrder build(const QString& id = QStringLiteral("55"), const QString& prefix = QStringLiteral("AB"))
    {
        // Reset on every call because the writer raises the count in place; a second build would
        // otherwise start from 3 after a carriage line.
        lineCount = 2;
        return buildLeoOrder(p.ctx, id, lineCount, prefix, kSurfer, QStringLiteral("CARR"), order);
    }
    QStringList records(const QString& id = QStringLiteral("55"), const QString& prefix = QStringLiteral("AB"))
    {
        // One string per record, since the text has no CRLF after its last record.
        return build(id, prefix).text.split(QStringLiteral("\r\n"));
    }
    bool write(bool silent = true)
    {
        lineCount = 2;
        // Empty server, login and password give no ProfS feed, so only the LEO file is written.
        return WriteLeoOrderFile(p.ctx, QStringLiteral("55"), lineCount, QStringLiteral("AB"), kSurfer,
                                 QStringLiteral("CARR"), QString(), QString(), QString(), p.folder(), silent, order);
    }
    // The log is read back from its Windows-1252 bytes.
    QString log() const { return decodeWindows1252(p.logBytes()); }

    TestProgram p;
    OrderRecords order = surferOrder();
    int32_t lineCount = 0;
};

TEST_F(Leo, SurferOrderWithCarriageIsWrittenExactly)
{
    const LeoOrder leo = build();
    // The ADDRESS record has seven fields here, the company name included, because the order has
    // no account code.
    EXPECT_EQ(leo.text, QStringLiteral("ACCOUNT=WEBCASH|MAIN|*123\r\n"
                                       "ORDER=AB-55/PO1|05/12/2026|||\r\n"
                                       "ADDRESS=Bob Surfer|Bob's Bikes|22 Acacia Avenue|Didsbury|Manchester|Lancs|"
                                       "M20 6RT\r\n"
                                       "LINE=10|1|PEN-BLK|Pen \u00a31||CC|0.35|Desk 4\r\n"
                                       "LINE=1|12|PAD|Pad||CC-MKT|2.00|\r\n"
                                       "LINE=1|1|CARR|Delivery Charge|||4.95|\r\n"
                                       "EXTRA=Bob Surfer|bob@example.com|||05/12/2026 10:30:00|55|55\r\n"
                                       "NOTES=Notes:Back door Payment: Card BankAuthID: AUTH9 Tel: 0161 000")
                            .replace(QStringLiteral("||CC|"), QStringLiteral("|||")));
    // The web id "55" is padded to three digits.
    EXPECT_EQ(leo.fileName, QStringLiteral("LEO055.ORDER"));
    // The carriage record counts as a line; the records the back office
    // reads were completed in place.
    EXPECT_EQ(lineCount, 3);
    // The writer completes the records in place: the surfer account and the ordering customer's
    // name and company are copied onto the order.
    EXPECT_EQ(order.ordCustomer.AccountCode, kSurfer);
    EXPECT_EQ(order.delCustomer.Name, QStringLiteral("Bob Surfer"));
    EXPECT_EQ(order.delCustomer.CompanyName, QStringLiteral("Bob's Bikes"));
    // ProfS gets the values the LINE records carry, and the six address parts.
    ASSERT_EQ(leo.productLines.size(), 2);
    EXPECT_EQ(leo.productLines[0].code, QStringLiteral("PEN-BLK"));
    EXPECT_EQ(leo.productLines[0].quantity, 10);
    EXPECT_DOUBLE_EQ(leo.productLines[0].unitPrice, 0.35);
    EXPECT_EQ(leo.delivery.parts,
              (QStringList{"Bob Surfer", "Bob's Bikes", "22 Acacia Avenue", "Didsbury", "Manchester", "Lancs"}));
    EXPECT_EQ(leo.delivery.countryCode, QStringLiteral("GB"));
}

TEST_F(Leo, AccountCustomerReferencesAndSettings)
{
    order.ordCustomer.AccountCode = QStringLiteral("ARCH001");
    order.delCustomer.AddressTitle = QStringLiteral("Warehouse");
    order.delCustomer.Address2 = QStringLiteral("Holbeck\r\nSouth");
    order.header.DeliveryNet = 0;
    QStringList r = records();
    // An account code of its own replaces the surfer account.
    EXPECT_EQ(r[0], QStringLiteral("ACCOUNT=ARCH001|MAIN|*123"));
    // An account customer: six fields, the merged second line joined with
    // ", " so that the record stays one line.
    EXPECT_EQ(r[2], QStringLiteral("ADDRESS=Bob Surfer|22 Acacia Avenue|Holbeck, South|Manchester|Lancs|M20 6RT"));
    EXPECT_TRUE(r[3].startsWith(QStringLiteral("LINE=")));
    // ProfS still gets every product line: it never reads the records back.
    EXPECT_EQ(build().productLines.size(), 2);
    // The ProfS delivery parts keep the second address line as given, with its line break.
    EXPECT_EQ(build().delivery.parts[2], QStringLiteral("Holbeck\r\nSouth"));
    // With DeliveryNet at 0 and the carriage option off, the count stays 2.
    EXPECT_EQ(lineCount, 2); // no delivery charge: no carriage record

    p.settings.chkDontMergeAddressLine3 = QStringLiteral("1");
    p.settings.chkVisionUseDescriptionForAccountCustomer = QStringLiteral("1");
    p.settings.chkExcludeWebNoFromBuyersOrderNumber = QStringLiteral("1");
    p.settings.chkPutCarriageOntoEveryOrder = QStringLiteral("1");
    r = records();
    // With the web number excluded, the reference is the PO alone, without "AB-55/".
    EXPECT_EQ(r[1], QStringLiteral("ORDER=PO1|05/12/2026|||"));
    // The address title replaces the name, and only the text before the line break ("Holbeck") is
    // kept.
    EXPECT_EQ(r[2], QStringLiteral("ADDRESS=Warehouse|22 Acacia Avenue|Holbeck|Manchester|Lancs|M20 6RT"));
    // The carriage record now follows the two LINE records at indexes 3 and 4, at 0.00.
    EXPECT_EQ(r[5], QStringLiteral("LINE=1|1|CARR|Delivery Charge|||0.00|"));
    EXPECT_EQ(lineCount, 3);

    struct Ref {
        const char* branch;
        const char* ignoreZero;
        const char* written;
    };
    // Traced cases: "123" is starred; "0" is blanked when zero is ignored and starred when it is
    // not; "B7" is written without a star.
    for (const Ref& c : {Ref{"123", "0", "*123"}, Ref{"0", "1", ""}, Ref{"0", "0", "*0"}, Ref{"B7", "1", "B7"}}) {
        order.delCustomer.DeliveryBranchCode = QLatin1String(c.branch);
        p.settings.chkVisionIgnore0AddressID = QLatin1String(c.ignoreZero);
        EXPECT_EQ(records()[0], QStringLiteral("ACCOUNT=ARCH001|MAIN|") + QLatin1String(c.written)) << c.branch;
    }
}

TEST_F(Leo, OrderReferenceFileNameAndNotesLimits)
{
    order.header.PORef = QStringLiteral("PURCHASE-ORDER-0000042");
    // "AB-55/PURCHASE-ORDER" is 6 + 14 = 20 characters, so the combined reference is cut at 20.
    EXPECT_EQ(records()[1], QStringLiteral("ORDER=AB-55/PURCHASE-ORDER|05/12/2026|||"));
    // With no prefix the cut still falls at 20: "55/" plus 17 characters of the PO.
    EXPECT_EQ(records(QStringLiteral("55"), QString())[1], QStringLiteral("ORDER=55/PURCHASE-ORDER-00|05/12/2026|||"));
    p.settings.chkDontLimitLEOPOField = QStringLiteral("1");
    EXPECT_EQ(records()[1], QStringLiteral("ORDER=AB-55/PURCHASE-ORDER-0000042|05/12/2026|||"));

    struct Name {
        const char* id;
        const char* whole;
        const char* name;
    };
    // With the limit on, a numeric id is zero-padded or cut to its last three digits (7 gives 007,
    // 12345 gives 345); with it off the id is used whole; "W-1" stays as given.
    for (const Name& c :
         {Name{"7", "0", "LEO007.ORDER"}, Name{"12345", "0", "LEO345.ORDER"}, Name{"7", "1", "LEO7.ORDER"},
          Name{"12345", "1", "LEO12345.ORDER"}, Name{"W-1", "0", "LEOW-1.ORDER"}}) {
        p.settings.chkDontLimitLEOFilename = QLatin1String(c.whole);
        EXPECT_EQ(build(QLatin1String(c.id)).fileName, QLatin1String(c.name)) << c.id;
    }

    order.header.DespatchNotes = QString(300, QLatin1Char('n'));
    const QString notes = build().text.section(QStringLiteral("\r\n"), -1);
    // The 255 limit counts the whole record, "NOTES=Notes:" included.
    EXPECT_EQ(notes.size(), 255);
    EXPECT_EQ(notes, (QStringLiteral("NOTES=Notes:") + QString(300, QLatin1Char('n'))).left(255));

    order.header.DespatchNotes = QStringLiteral("x");
    order.ordCustomer.Telephone.clear();
    order.ordCustomer.Mobile = QStringLiteral("07700");
    p.settings.chkVisionShowPayMethod = QStringLiteral("0");
    p.settings.chkVisionShowCreditCardAuth = QStringLiteral("0");
    // With no telephone the mobile is shown as "Mob:", and turning off the two options removes the
    // pay method and card authorisation.
    EXPECT_EQ(build().text.section(QStringLiteral("\r\n"), -1), QStringLiteral("NOTES=Notes:x Mob: 07700"));
}

TEST_F(Leo, WritesTheFileInWindows1252)
{
    // The log is printed on failure so the cause is visible.
    ASSERT_TRUE(write()) << log().toStdString();
    const QByteArray bytes = testing::readFileBytes(p.folder() + QStringLiteral("/LEO055.ORDER"));
    // The pound sign must be stored as the single byte the test expects, not as a multi-byte
    // sequence.
    EXPECT_TRUE(bytes.contains("|Pen \xa3"
                               "1|"));
    // The write completed the order and raised the count, so both are restored before rebuilding
    // the text for comparison.
    lineCount = 2;
    order = surferOrder();
    EXPECT_EQ(decodeWindows1252(bytes), build().text);
    // The last record is not followed by CRLF in the file either.
    EXPECT_FALSE(bytes.endsWith("\r\n"));

    // A file that cannot be written: logged when unattended, shown otherwise.
    lineCount = 2;
    QString failure;
    // A folder that does not exist makes the file impossible to create; the failure text is also
    // returned through the pointer.
    EXPECT_FALSE(WriteLeoOrderFile(p.ctx, QStringLiteral("56"), lineCount, QStringLiteral("AB"), kSurfer,
                                   QStringLiteral("CARR"), QString(), QString(), QString(),
                                   p.folder() + QStringLiteral("/missing"), true, order, &failure));
    // Unattended, the log entry is the timestamp, "Error creating LEO file.", CRLF, then the
    // failure text.
    EXPECT_TRUE(log().contains(QStringLiteral("12/12/2026 10:30:00Error creating LEO file.\r\n") + failure))
        << log().toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("/missing/LEO056.ORDER"))) << failure.toStdString();
    lineCount = 2;
    EXPECT_FALSE(WriteLeoOrderFile(p.ctx, QStringLiteral("56"), lineCount, QStringLiteral("AB"), kSurfer,
                                   QStringLiteral("CARR"), QString(), QString(), QString(),
                                   p.folder() + QStringLiteral("/missing"), false, order));
    // Attended, exactly one message is shown instead.
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages[0].startsWith(QStringLiteral("Error creating LEO file\r\n")));
}

TEST_F(Leo, LongCostCentresStopBothFilesWithAMessageEach)
{
    // 21 and 25 characters both exceed the 20-character cost-centre limit.
    order.lines[1].CostCentreCode = QString(21, QLatin1Char('C'));
    order.lines[2].CostCentreCode = QString(25, QLatin1Char('D'));
    EXPECT_FALSE(write());
    // No .ORDER file exists afterwards, so one bad line stops the whole file.
    EXPECT_TRUE(QDir(p.folder()).entryList(QDir::Files).filter(QStringLiteral(".ORDER")).isEmpty());
    const QString first = QStringLiteral("12/12/2026 10:30:00 (AB) Web ref: 55 - ") + QString(21, QLatin1Char('C'))
                          + QStringLiteral(" - Cost Centre cannot exceed 20 characters");
    // Each error entry starts with CRLF and a timestamp, then the prefix, web ref, the code and
    // the reason.
    EXPECT_TRUE(p.state.ErrorText.startsWith(QStringLiteral("\r\n") + first + QStringLiteral("\r\n12/12/2026")));
    // Both lines are reported, so checking does not stop at the first bad cost centre.
    EXPECT_EQ(p.state.ErrorText.count(QStringLiteral("Cost Centre cannot exceed 20 characters")), 2);
    EXPECT_TRUE(log().contains(first));

    p.state.ErrorText.clear();
    // With the limit off, the same codes pass and no error text is added.
    p.settings.chkVisionDontLimitCostCentre = QStringLiteral("1");
    EXPECT_TRUE(write());
    EXPECT_TRUE(p.state.ErrorText.isEmpty());
}

TEST_F(Leo, AValueThatWouldBreakARecordStopsTheOrder)
{
    struct Bad {
        void (*spoil)(OrderRecords&);
        const char* named;
    };
    // Address parts are numbered from 1 in the order of delivery.parts: name, company, Address1,
    // Address2, City, so Address2 is part 4 and City part 5.
    const Bad cases[] = {
        {[](OrderRecords& o) { o.lines[2].ProductDescription = QStringLiteral("Pad | A4"); },
         "The product description of line 2 \"Pad | A4\" holds \"|\""},
        {[](OrderRecords& o) { o.lines[1].ProductCode = QStringLiteral("PEN\r\n9"); },
         "The product code of line 1 \"PEN<CR><LF>9\" holds a line break (CR)"},
        {[](OrderRecords& o) { o.delCustomer.City = QStringLiteral("Leeds|West"); },
         "The delivery address part 5 \"Leeds|West\" holds \"|\""},
        {[](OrderRecords& o) { o.delCustomer.Address2 = QStringLiteral("Didsbury|West"); },
         "The delivery address part 4 \"Didsbury|West\" holds \"|\""},
        {[](OrderRecords& o) { o.ordCustomer.Email = QStringLiteral("a|b@example.com"); },
         "The customer's e-mail \"a|b@example.com\" holds \"|\""},
        {[](OrderRecords& o) { o.lines[1].LineRef = QStringLiteral("one\ntwo"); },
         "The line reference of line 1 \"one<LF>two\" holds a line break (LF)"},
    };
    for (const Bad& c : cases) {
        // Each case starts from a fresh order, so only one value is spoiled at a time.
        order = surferOrder();
        c.spoil(order);
        QString failure;
        lineCount = 2;
        EXPECT_FALSE(WriteLeoOrderFile(p.ctx, QStringLiteral("55"), lineCount, QStringLiteral("AB"), kSurfer,
                                       QStringLiteral("CARR"), QString(), QString(), QString(), p.folder(), true, order,
                                       &failure))
            << c.named;
        EXPECT_TRUE(failure.startsWith(QString::fromUtf8(c.named))) << c.named << "\n" << failure.toStdString();
        // A refused order leaves no LEO file behind.
        EXPECT_FALSE(QFile::exists(p.folder() + QStringLiteral("/LEO055.ORDER"))) << c.named;
    }
    // Refusals on a silent pass are returned, not shown.
    EXPECT_TRUE(p.person.messages.isEmpty());

    // A "|" in a record's last field shifts nothing, and the merged second
    // address line is joined into one.
    order = surferOrder();
    // A "|" in a record's last field (the line reference, the notes) is allowed.
    order.lines[1].LineRef = QStringLiteral("Desk|4");
    order.header.DespatchNotes = QStringLiteral("Gate|2");
    order.delCustomer.Address2 = QStringLiteral("Didsbury\r\nWest");
    // The order with these values is written successfully.
    EXPECT_TRUE(write());
}

TEST_F(Leo, AFileNotYetTakenIsNotOverwrittenAndNothingGoesToProfS)
{
    QFile earlier(p.folder() + QStringLiteral("/LEO055.ORDER"));
    // A LEO055.ORDER left from an earlier pass stands in for one the back office has not yet
    // picked up.
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("order 1055");
    earlier.close();
    lineCount = 2;
    // A ProfS feed on a closed port: reaching it would show a message.
    EXPECT_FALSE(WriteLeoOrderFile(p.ctx, QStringLiteral("55"), lineCount, QStringLiteral("AB"), kSurfer,
                                   QStringLiteral("CARR"), QStringLiteral("127.0.0.1:1"), QStringLiteral("u"),
                                   QStringLiteral("pw"), p.folder(), true, order));
    // The earlier file's content is unchanged.
    EXPECT_EQ(testing::readFileBytes(earlier.fileName()), QByteArray("order 1055"));
    EXPECT_TRUE(p.person.messages.isEmpty());
    // No ProfS file is written locally and no message appears, so the closed-port feed was never
    // reached.
    EXPECT_FALSE(QFile::exists(p.folder() + QStringLiteral("/ProfS_55.csv")));
    QString failure;
    EXPECT_FALSE(WriteLeoOrderFile(p.ctx, QStringLiteral("55"), lineCount, QStringLiteral("AB"), kSurfer,
                                   QStringLiteral("CARR"), QString(), QString(), QString(), p.folder(), true, order,
                                   &failure));
    // The failure names the waiting file and folder and says the order is retried on the next
    // pass.
    EXPECT_EQ(failure, QStringLiteral("Vision has not yet taken LEO055.ORDER from ") + p.folder()
                           + QStringLiteral("; the order waits for the next pass"));
}

// While a file may grow only so far, as on a disk that fills up.
class FileSizeLimit {
public:
    // Lowers only the soft limit on file size and keeps the hard limit, so the destructor can
    // restore it.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        // Ignoring SIGXFSZ before lowering the limit makes a write past it fail with an error
        // instead of ending the process.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit, then the earlier handler, so later tests write without a cap.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_before{};
    void (*m_handler)(int) = nullptr;
};

// The LEO file is written whole before ProfS is sent: a LEO file that cannot
// be written sends nothing to ProfS, which the next pass would send again.
TEST_F(Leo, ALeoFileThatCannotBeWrittenSendsNothingToProfS)
{
    testing::OwnFtpServer server;
    ASSERT_TRUE(server.ready());
    // The folder that ProfS uploads land in; the test reads it directly afterwards.
    const QString remote = server.makeFolder(QStringLiteral("OrderImport"));
    // Long descriptions and references make the LEO file the larger one.
    for (int i = 1; i <= 2; ++i) {
        order.lines[i].ProductDescription = QString(100, QLatin1Char('d'));
        order.lines[i].LineRef = QString(200, QLatin1Char('r'));
    }
    // Kept because building and writing change the order in place; each attempt starts from this
    // copy.
    const OrderRecords asGiven = order;
    lineCount = 2;
    const LeoOrder leo = buildLeoOrder(p.ctx, QStringLiteral("55"), lineCount, QStringLiteral("AB"), kSurfer,
                                       QStringLiteral("CARR"), order);
    const qsizetype leoBytes = encodeWindows1252(leo.text).size();
    const qsizetype profsBytes = encodeWindows1252(buildProfSOrderCsv(QStringLiteral("55"), leo.productLines,
                                                                      order.header, leo.delivery,
                                                                      QStringLiteral("CARR")))
                                     .size();
    // Requires a margin of over 200 bytes, so a cap 100 bytes under the LEO size still fits the
    // ProfS file; only the order of the steps can then keep ProfS empty.
    ASSERT_LT(profsBytes + 200, leoBytes);

    QString failure;
    {
        // The cap lasts only for this scope.
        const FileSizeLimit full(rlim_t(leoBytes - 100));
        order = asGiven;
        lineCount = 2;
        EXPECT_FALSE(WriteLeoOrderFile(p.ctx, QStringLiteral("55"), lineCount, QStringLiteral("AB"), kSurfer,
                                       QStringLiteral("CARR"), server.server(), server.login(), server.password(),
                                       p.folder(), true, order, &failure));
    }
    // Nothing reached ProfS although its file alone would have fitted under the cap.
    EXPECT_TRUE(QDir(remote).entryList(QDir::Files).isEmpty()) << "ProfS got an order whose LEO file was not written";
    // No LEO055 file, hidden or partial, is left after the failed write.
    EXPECT_TRUE(QDir(p.folder()).entryList({QStringLiteral("*LEO055*")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(failure.contains(QStringLiteral("LEO055.ORDER"))) << failure.toStdString();

    // With room again, both go, each once.
    order = asGiven;
    lineCount = 2;
    EXPECT_TRUE(WriteLeoOrderFile(p.ctx, QStringLiteral("55"), lineCount, QStringLiteral("AB"), kSurfer,
                                  QStringLiteral("CARR"), server.server(), server.login(), server.password(),
                                  p.folder(), true, order, &failure))
        << failure.toStdString();
    // Once room is back, the single ProfS file shows the order went exactly once.
    EXPECT_EQ(QDir(remote).entryList(QDir::Files), QStringList{"ProfS_55.csv"});
    EXPECT_EQ(QDir(p.folder()).entryList({QStringLiteral("*LEO055*")}, QDir::Files | QDir::Hidden),
              QStringList{"LEO055.ORDER"});
}

} // namespace
} // namespace quorvel
