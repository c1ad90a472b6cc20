/*
 * Checks that importing a customer XML file in batches leaves the same shop data, counters, error
 * text, audit trail and log as importing it one customer at a time. Each test builds two fixtures,
 * prepares them identically, writes the same file into each and imports with a batch size of 1 in
 * one and kXmlCustomersPerBatch in the other. The XML is put together from small string helpers;
 * prepare seeds both shops through a setup import plus direct SQL, and fileCustomers mixes
 * generated customers with hand-made edge cases. The second test uses the fixture's statement hook
 * to add a shop customer while a batch is in progress.
 */
#include "twoway/xml/CustomerXmlImport.h"

#include "support/QtPrinters.h"
#include "webdb/ShopSnapshot.h"
#include "webdb/WebDbFixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::WebDbFixture;

// The account fills the account, last name and company name, so each customer's rows can be told
// apart; the apostrophe in the last name makes every write carry a quote. Extra elements go after
// the invoice address.
QString customer(const QString& account, const QString& email, const QString& extra = QString())
{
    // The multi-argument arg substitutes in one pass, so a %-sign inside account, email or extra
    // is not replaced again.
    return QStringLiteral("<Customer><BackOfficeAccount>%1</BackOfficeAccount><FirstName>First</FirstName>"
                          "<LastName>O'Last %1</LastName><CompanyName>Co %1</CompanyName><Email>%2</Email>"
                          "<InvoiceAddress><Description>Head office</Description><Address1>1 High St</Address1>"
                          "<City>Leeds</City><POSTCODE>LS1 1AA</POSTCODE><CountryCode>uk</CountryCode>"
                          "</InvoiceAddress>%3</Customer>")
        .arg(account, email, extra);
}

// The description also forms the branch code, so delivery("Depot") gives branch code D-Depot with
// postcode YO1 1AA.
QString delivery(const QString& description, const QString& postcode = QStringLiteral("YO1 1AA"))
{
    return QStringLiteral("<DeliveryAddress><Description>%1</Description><Address1>2 Mill Lane</Address1>"
                          "<City>York</City><POSTCODE>%2</POSTCODE><DeliveryBranchCode>D-%1</DeliveryBranchCode>"
                          "</DeliveryAddress>")
        .arg(description, postcode);
}

// The description wraps the code in single quotes, another quote the writes must carry.
QString costCentre(const QString& code)
{
    return QStringLiteral("<CostCentre><Code>%1</Code><Description>Stores '%1'</Description></CostCentre>").arg(code);
}

// The percentage is always 12.5; only the type text varies, which lets callers pass a non-number
// such as "x".
QString discount(const QString& letter, const QString& type)
{
    return QStringLiteral("<DiscountMatrix><DiscountLetter>%1</DiscountLetter><DiscountPercentage>12.5"
                          "</DiscountPercentage><DiscountType>%2</DiscountType></DiscountMatrix>")
        .arg(letter, type);
}

QString otherUser(const QString& email)
{
    return QStringLiteral("<OtherUser><FirstName>Ann</FirstName><LastName>Lee</LastName><Email>%1</Email>"
                          "<Gender>F</Gender><Password>pw</Password></OtherUser>")
        .arg(email);
}

// Joins the names between ContractID tags: {"Trade", "Missing"} gives two ContractID elements. An
// empty list would still give one empty ContractID element.
QString contracts(const QStringList& names)
{
    return QStringLiteral("<GroupContracts><ContractID>") + names.join(QStringLiteral("</ContractID><ContractID>"))
           + QStringLiteral("</ContractID></GroupContracts>");
}

// Encoded as UTF-8 so the accented address of ACCENT1 reaches the importer intact.
QByteArray file(const QStringList& customers)
{
    return (QStringLiteral("<Customers>") + customers.join(QString()) + QStringLiteral("</Customers>")).toUtf8();
}

// What both shops hold before the file: group contracts (one name twice),
// a customer of the file's, a web customer without an account that the
// file's account takes over, users whose addresses the file's customers
// bring, and a customer an earlier run left half written.
void prepare(WebDbFixture& f)
{
    // 'Twice' is inserted twice so one contract name matches two rows.
    f.web.exec(QStringLiteral("INSERT INTO group_contracts (contractName, contractStart, contractEnd, contractPriority,"
                              " active) VALUES ('Trade', CURDATE(), CURDATE(), 3, -1), ('Schools', CURDATE(),"
                              " CURDATE(), 3, -1), ('Twice', CURDATE(), CURDATE(), 3, -1), ('Twice', CURDATE(),"
                              " CURDATE(), 3, -1)"));
    // The setup file is written into the fixture's own folder, so the two fixtures never share it.
    const QString path = f.p.folder() + QStringLiteral("/SETUP.xml");
    QFile setup(path);
    ASSERT_TRUE(setup.open(QIODevice::WriteOnly));
    setup.write(
        file({customer("EXIST1", "e1@x.example", delivery("Depot") + costCentre("CC1")),
              customer("WAS-ADOPT", "adopt@x.example"),
              customer("OTHER", "other@x.example", otherUser("taken@x.example")), customer("HALF", "half@x.example")}));
    setup.close();
    // The seed goes through the importer itself, one customer at a time, so both shops start from
    // rows the import would write.
    ASSERT_TRUE(ImportXmlCustomerFile(f.p.ctx, f.connection, path, QString(), QString(), true, 1));
    f.web.exec(QStringLiteral("UPDATE customers SET VisionAccount = '' WHERE VisionAccount = 'WAS-ADOPT'"));
    // HALF loses its user link, standing for a customer an earlier run left half written; the test
    // later expects exactly one user row for it.
    f.web.exec(QStringLiteral("UPDATE customers SET idUser = NULL WHERE VisionAccount = 'HALF'"));
}

// The file: customers new to the shop with everything a customer brings,
// across three batches, and among them customers of every other road and
// every failure: found by account (also in another case and with a trailing
// blank, also one of the same batch), taken over by e-mail address,
// refused for an address of another account (also one of the same batch,
// also one the shop's collation alone takes for it), completed, written
// with rows the shop refuses, with lists that meet themselves, with an
// e-mail address the file does not take, with a discount that is no number.
QStringList fileCustomers()
{
    // 300 characters, used wherever a value is meant to be too long for the shop's columns.
    const QString tooLong(300, QLatin1Char('x'));
    QStringList out;
    // Generated customers N0 to N459 get options by remainder; for example i = 60 gets both
    // deliveries, both cost centres, both discounts and both other users, but no contracts and one
    // e-mail address.
    for (int i = 0; i < 460; ++i) {
        const QString n = QString::number(i);
        QString extra;
        if (i % 3 == 0)
            extra += delivery(QStringLiteral("Depot")) + delivery(QStringLiteral("Yard"));
        if (i % 4 == 0)
            extra += costCentre(QStringLiteral("CC1")) + costCentre(QStringLiteral("CC2"));
        if (i % 5 == 0)
            extra += discount(QStringLiteral("A"), QStringLiteral("1"))
                     + discount(QStringLiteral("B"), QStringLiteral("2.5"));
        if (i % 6 == 0)
            extra += otherUser(QStringLiteral("ann") + n + QStringLiteral("@x.example"))
                     + otherUser(QStringLiteral(" bob") + n + QStringLiteral("@x.example "));
        if (i % 7 == 0)
            extra += contracts({QStringLiteral("Trade"), QStringLiteral("Missing")});
        // Every eighth customer has two addresses separated by a semicolon.
        const QString email = i % 8 == 0 ? QStringLiteral("n%1@x.example;alt%1@x.example").arg(i)
                                         : QStringLiteral("n%1@x.example").arg(i);
        out << customer(QStringLiteral("N") + n, email, extra);
    }
    // Each entry is placed so it ends at index at in the final list of 479 customers.
    const struct {
        int at;
        QString xml;
    } special[] = {
        {3, customer("EXIST1", "e1@x.example;e1b@x.example", delivery("Depot") + delivery("Dock") + costCentre("CC1"))},
        {10, customer("ADOPT", "ADOPT@x.example", delivery("Depot"))},
        {20, customer("CONFLICT", "Taken@X.example")},
        {30, customer("HALF", "half@x.example", costCentre("CC9"))},
        {40, customer("n12", "again12@x.example", delivery("Depot", "NEW"))},
        {50, customer("N44 ", "trailing@x.example")},
        {60, customer("SAMEBATCH", "N55@X.EXAMPLE")},
        {70, customer("ACCENT1", "josé@x.example")},
        {71, customer("ACCENT2", "jose@x.example")},
        {80, customer("INVALID", "nobody")},
        {90, customer("NOTANUMBER", "nan@x.example", discount("A", "x"))},
        {100, customer("LONGCOMPANY", "long@x.example", "<CompanyName>" + tooLong + "</CompanyName>")},
        {110, customer("LONGROWS", "rows@x.example",
                       delivery("Depot", tooLong) + delivery("Yard") + costCentre(tooLong) + costCentre("CC2")
                           + otherUser(tooLong + "@x.example") + otherUser("fine@x.example")
                           + discount("A", "99999999999") + discount("B", "1"))},
        {120, customer("TWICE", "twice@x.example",
                       delivery("Depot") + delivery("DEPOT") + delivery("Dépot") + costCentre("CC1") + costCentre("cc1")
                           + contracts({"Trade", "Trade", "Twice"}))},
        {130, customer("SELFUSER", "self@x.example", otherUser("SELF@x.example") + otherUser("taken@x.example"))},
        {140, customer("NOCONTRACT", "noc@x.example", contracts({"Twice"}))},
        {250, customer("N201", "late@x.example")},
        {300, customer("", "blank@x.example")},
        {310, customer("LATEDUP", "n300@x.example")},
    };
    // Inserting in ascending order of at means a later insert never shifts an earlier special.
    for (const auto& s : special)
        out.insert(s.at, s.xml);
    return out;
}

QStringList snapshot(WebDbFixture& f)
{
    return testing::shopSnapshot(f.web);
}

std::string differences(const QStringList& a, const QStringList& b)
{
    return testing::firstDifference(a, b);
}

QStringList withoutStamps(const QString& text, const WebDbFixture& f)
{
    // The fixture folder goes along with the text to the shared helper.
    return testing::withoutStamps(text, f.p.folder());
}

TEST(CustomerXmlBatches, AFileLeavesTheSameDatabaseResultsAndLogAsOneCustomerAtATime)
{
    WebDbFixture alone(QStringLiteral("customers_alone"));
    WebDbFixture batched(QStringLiteral("customers_batched"));
    ASSERT_TRUE(alone.ready() && batched.ready());
    // Both fixtures get the same settings and preparation, then their error, audit and counter
    // state is cleared so only the file import is compared.
    for (WebDbFixture* f : {&alone, &batched}) {
        Settings& s = f->p.settings;
        s.chkXMLOnlyCreateAddresses = QStringLiteral("0");
        s.chkDontUpdateDefaultPaymethod = QStringLiteral("0");
        s.chkDontUpdateNewsLetter = QStringLiteral("0");
        s.txtXMLMatrixPriority = QStringLiteral("3");
        prepare(*f);
        f->p.state.ErrorText.clear();
        f->p.state.AuditTrailText.clear();
        f->p.state.counters = Counters{};
    }
    // The prepared shops must match before the import, otherwise later differences could not be
    // put down to batching.
    ASSERT_EQ(differences(snapshot(alone), snapshot(batched)), "");
    // Log sizes are noted so only lines the import adds are compared, through mid.
    const qsizetype aloneLog = alone.log().size();
    const qsizetype batchedLog = batched.log().size();
    // fileCustomers is deterministic, so each fixture writes an identical copy into its own
    // folder.
    auto import = [](WebDbFixture& f, int perBatch) {
        const QString path = f.p.folder() + QStringLiteral("/CUS1.xml");
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file(fileCustomers()));
        out.close();
        return ImportXmlCustomerFile(f.p.ctx, f.connection, path, QString(), QString(), true, perBatch);
    };
    const qsizetype aloneBefore = alone.statements().size();
    const qsizetype batchedBefore = batched.statements().size();

    EXPECT_TRUE(import(alone, 1));
    EXPECT_TRUE(import(batched, kXmlCustomersPerBatch));

    // Most customers went many to a statement.
    const qsizetype aloneSent = alone.statements().size() - aloneBefore;
    const qsizetype batchedSent = batched.statements().size() - batchedBefore;
    // Batches must send fewer than a quarter of the statements: if one at a time sent 4000,
    // batches must send under 1000.
    EXPECT_LT(batchedSent * 4, aloneSent) << batchedSent << " statements in batches, " << aloneSent << " alone";
    EXPECT_EQ(differences(snapshot(batched), snapshot(alone)), "");
    EXPECT_EQ(batched.p.state.counters.CustomersGoodCount, alone.p.state.counters.CustomersGoodCount);
    EXPECT_EQ(batched.p.state.counters.CustomersBadCount, alone.p.state.counters.CustomersBadCount);
    EXPECT_EQ(differences(withoutStamps(batched.p.state.ErrorText, batched),
                          withoutStamps(alone.p.state.ErrorText, alone)),
              "");
    EXPECT_EQ(batched.p.state.AuditTrailText, alone.p.state.AuditTrailText);
    EXPECT_EQ(differences(withoutStamps(batched.log().mid(batchedLog), batched),
                          withoutStamps(alone.log().mid(aloneLog), alone)),
              "");
    // The file had customers of every road and failure.
    const QString errors = alone.p.state.ErrorText;
    // Each line ends in CRLF after the account, so N5 could not match a line for N55.
    for (const char* account : {"CONFLICT", "N55", "ACCENT2", "INVALID", "NOTANUMBER", "LONGCOMPANY", "LONGROWS"})
        EXPECT_TRUE(
            errors.contains(QStringLiteral("Customer code: ") + QLatin1String(account) + QStringLiteral("\r\n")))
            << account << "\n"
            << errors.toStdString();
    // ADOPT took over the account-less web customer, and n12 and N44 with its blank each ended on
    // the existing row rather than a second one.
    EXPECT_EQ(alone.count("SELECT COUNT(*) FROM customers WHERE VisionAccount = 'ADOPT'"), 1);
    EXPECT_EQ(alone.count("SELECT COUNT(*) FROM customers WHERE VisionAccount = 'N12'"), 1);
    EXPECT_EQ(alone.count("SELECT COUNT(*) FROM customers WHERE VisionAccount = 'N44'"), 1);
    // HALF was completed with a single user row, not a duplicate.
    EXPECT_EQ(alone.count("SELECT COUNT(*) FROM customers_users u JOIN customers c ON c.idCustomer = u.idCustomer"
                          " WHERE c.VisionAccount = 'HALF'"),
              1);
}

// The web shop registers customers while a batch is being written: one that
// takes an e-mail address or an account of the batch's customers after the
// batch looked them up, before it is committed, is there for the batch's own
// last check, as it is for the customer after it one at a time. The batch
// then leaves what one customer at a time leaves when the shop's customer
// came just before the file's.
TEST(CustomerXmlBatches, ACustomerTheShopRegistersDuringABatchIsMetAsOneAtATimeMeetsIt)
{
    // WEBSHOP takes N3's address in another case; the second case uses N4's account in lower case.
    const struct {
        const char* label;
        const char* account;
        const char* email;
    } cases[] = {
        {"an e-mail address of the batch", "WEBSHOP", "N3@x.example"},
        {"an account of the batch", "n4", "shop4@x.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WebDbFixture alone(QStringLiteral("customers_alone"));
        WebDbFixture batched(QStringLiteral("customers_batched"));
        ASSERT_TRUE(alone.ready() && batched.ready());
        // Adds a customer and a user row copying its address, as the shop's own registration would
        // leave both.
        auto registerInShop = [&c](WebDbFixture& f) {
            f.web.exec(QStringLiteral("INSERT INTO customers (VisionAccount, email) VALUES (?, ?)"),
                       {QString::fromUtf8(c.account), QString::fromUtf8(c.email)});
            f.web.exec(QStringLiteral("INSERT INTO customers_users (idCustomer, email)"
                                      " SELECT idCustomer, email FROM customers WHERE VisionAccount = ?"),
                       {QString::fromUtf8(c.account)});
        };
        QStringList customers;
        for (int i = 0; i < 8; ++i)
            customers << customer(QStringLiteral("N%1").arg(i), QStringLiteral("n%1@x.example").arg(i));
        auto import = [&customers](WebDbFixture& f, int perBatch) {
            const QString path = f.p.folder() + QStringLiteral("/CUS1.xml");
            QFile out(path);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(file(customers));
            out.close();
            return ImportXmlCustomerFile(f.p.ctx, f.connection, path, QString(), QString(), true, perBatch);
        };
        // The reference run: the shop customer exists before the file is imported.
        registerInShop(alone);
        EXPECT_TRUE(import(alone, 1));
        // The shop's customer comes as the batch sends its customers' rows.
        bool registered = false;
        // The hook sees each statement and returns false, so nothing fails; it only registers the
        // shop customer once, on the first customer insert the batch sends.
        batched.script->failWhen = [&](const QString& sql) {
            if (!registered && sql.startsWith(QLatin1String("INSERT INTO customers ("))) {
                registered = true;
                registerInShop(batched);
            }
            return false;
        };
        EXPECT_TRUE(import(batched, kXmlCustomersPerBatch));
        // Without this the hook never fired and the comparison would prove nothing about a
        // registration during the batch.
        EXPECT_TRUE(registered);
        EXPECT_EQ(differences(snapshot(batched), snapshot(alone)), "");
        EXPECT_EQ(batched.p.state.counters.CustomersBadCount, alone.p.state.counters.CustomersBadCount);
        EXPECT_EQ(differences(withoutStamps(batched.p.state.ErrorText, batched),
                              withoutStamps(alone.p.state.ErrorText, alone)),
                  "");
    }
}

} // namespace
} // namespace quorvel
