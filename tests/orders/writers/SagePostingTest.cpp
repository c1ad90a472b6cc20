// Sage postings as the accounting engine receives them, recorded by the fake
// engine: every header and item field in order, with its value and type.
#include "core/TextHelpers.h"
#include "orders/ShopFixture.h"
#include "orders/writers/SagePosting.h"
#include "support/FakeAccountingEngine.h"
#include "support/QtPrinters.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::AccountingCalls;
using testing::FakeAccountingEngine;
using testing::TestProgram;

// Builds one order with a single line in slot 1. Its values are chosen so that the posting must
// cut, split and decode them; the expected calls in the first test trace each one.
OrderRecords order()
{
    OrderRecords o;
    OrderHeader& h = o.header;
    h.OrderDate = QDateTime(QDate(2026, 12, 5), QTime(14, 30));
    // Longer than 30 characters. CUST_ORDER_NUMBER receives only the first 30, ending
    // "...THIRTY-CHA".
    h.PORef = QStringLiteral("PO-4471-LONGER-THAN-THIRTY-CHARS");
    h.DespatchNotes = QStringLiteral("Leave at reception");
    h.CreditCardAuthCode = QStringLiteral("AUTH9");
    h.PayValue = 43.7;
    h.PaymentStatus = 1;
    CustomerRecord& c = o.ordCustomer;
    c.AccountCode = QStringLiteral("ARCH001");
    c.Name = QStringLiteral("Alice Archer");
    c.CompanyName = QStringLiteral("Archer & Sons");
    // Five CRLF-separated parts. ADDRESS_1 to ADDRESS_4 take the first four and ADDRESS_5 takes
    // the postcode, so the fifth part is never posted.
    c.Address = QStringLiteral("1 Mill Lane\r\nHolbeck\r\nLeeds\r\nWest Yorkshire\r\nEngland");
    c.Postcode = QStringLiteral("LS11 1AB");
    c.Telephone = QStringLiteral("0113 496 0000");
    // Only two parts. DEL_ADDRESS_3 and DEL_ADDRESS_4 are still sent, empty, and DEL_ADDRESS_5 is
    // the delivery postcode.
    o.delCustomer.Address = QStringLiteral("Unit 7\r\nWakefield");
    o.delCustomer.Postcode = QStringLiteral("WF1 2XX");
    // With "GBR" here the header gets COUNTRY_CODE "GB", the configured default. A two-letter "IE"
    // in the invoice test is posted as it is.
    o.delCustomer.CountryCode = QStringLiteral("GBR");
    OrderLine& l = o.lines[1];
    // HTML numeric entities are decoded before posting: "&#45;" reaches STOCK_CODE as "-", and
    // "&#163;" reaches DESCRIPTION as the pound sign.
    l.ProductCode = QStringLiteral("web&#45;pen");
    l.ProductDescription = QStringLiteral("Pen &#163;1");
    // Posted as UNIT_OF_SALE "12", and as a QString rather than a number.
    l.PackSize = 12;
    l.QtyOrdered = 10;
    l.UnitNet = 0.35;
    l.LineNet = 3.5;
    l.LineVAT = 0.7;
    l.VATRate = 20;
    l.VATCode = QStringLiteral("1");
    // Three parts. COMMENT_1 and COMMENT_2 take the first two, and the third is dropped.
    l.LineRef = QStringLiteral("Desk 4\r\nFloor 2\r\nBlock C");
    return o;
}

// Each test gets a TestProgram set for the sales-order module, with fixed tax, nominal and
// department settings. Its state points at a fake engine that records every call and every value
// set into `calls`.
struct Sage : ::testing::Test {
    Sage()
    {
        Settings& s = p.settings;
        // "1" makes PostSageOrder create a SOPPost object. "0" creates an InvoicePost instead, as
        // the invoice test shows.
        s.optSageModule = QStringLiteral("1");
        s.txtVATCode_17 = QStringLiteral("1");
        s.txtVATCode_0 = QStringLiteral("0");
        s.txtSageSalesNomCode = QStringLiteral("4000");
        s.txtSageDeliveryNomCode = QStringLiteral("4905");
        s.txtPulseDefaultCountryCode = QStringLiteral("GB");
        s.chkSageUseS1productCode = QStringLiteral("0");
        s.chkSage_Everything_On_Account = QStringLiteral("0");
        s.txtSage_Default_Sales_Department = QStringLiteral("3");
        s.txtDefaultTaxRate = 20;
        // Engine, workspace and SageConnected must all be set. With SageConnected false, the
        // failure test shows that nothing is created and a link error is reported.
        p.state.SageEngine = &engine;
        p.state.SageWorkspace = &engine.addWorkspace(QStringLiteral("Quorvel"));
        p.state.SageConnected = true;
        calls.lines.clear();
    }
    // Clears the recordings and resets lineCount before every call, so each expectation sees only
    // this post. lineCount goes in by reference and is raised when carriage becomes an item.
    // "WEBCASH" is the account used when the customer has none, and "S1" is the site.
    bool post(bool silent = true, const QString& carriage = QString())
    {
        calls.lines.clear();
        calls.values.clear();
        lineCount = 1;
        return PostSageOrder(p.ctx, QStringLiteral("1001"), lineCount, QStringLiteral("WEBCASH"), carriage, silent, o,
                             QStringLiteral("S1"));
    }
    // The recorded calls from `from` on, up to the first that starts with `until`.
    QStringList callsBetween(const QString& from, const QString& until = QString()) const
    {
        // Collecting starts at the first call that begins with `from`. An empty `until` collects
        // to the end, and a `from` that never matches gives an empty list.
        QStringList out;
        bool on = false;
        for (const QString& c : calls.lines) {
            on = on || c.startsWith(from);
            // The !out.isEmpty() test keeps the `from` call itself even when it also starts with
            // `until`. Collecting then stops at the next such call.
            if (on && !until.isEmpty() && c.startsWith(until) && !out.isEmpty())
                break;
            if (on)
                out << c;
        }
        return out;
    }
    QString typeOf(const QString& field) const
    {
        // Returns the type of the first value recorded for the field, or an empty string if the
        // field was never set.
        for (const auto& [name, value] : calls.values)
            if (name == field)
                return QString::fromLatin1(value.typeName());
        return QString();
    }
    QString log() const { return QString::fromLatin1(p.logBytes()); }

    TestProgram p;
    AccountingCalls calls;
    // Declared after `calls`, and members are built in declaration order, so the engine receives
    // an already constructed recorder.
    FakeAccountingEngine engine{calls};
    OrderRecords o = order();
    int32_t lineCount = 1;
};

TEST_F(Sage, SalesOrderCarriesEveryHeaderAndItemField)
{
    // A positive delivery charge with no carriage stock code passed to post() puts the carriage
    // into the header CARR_* fields.
    o.header.DeliveryNet = 4.95;
    o.header.DeliveryVAT = 0.99;
    ASSERT_TRUE(post()) << log().toStdString();
    // NAME takes CompanyName and CONTACT_NAME the customer's Name. NOTES_2 and NOTES_3 go empty.
    // ORDER_DATE drops the time of OrderDate. TAKEN_BY ends with site and order id joined by "_".
    // AMOUNT_PREPAID is PayValue, since PaymentStatus is 1. DEPT_NUMBER 3 comes from the default
    // sales department setting.
    EXPECT_EQ(calls.lines, (QStringList{"CreateObject SOPPost",
                                        "GetNextNumber",
                                        "Header.ORDER_NUMBER=1001",
                                        "Header.ACCOUNT_REF=ARCH001",
                                        "Header.NAME=Archer & Sons",
                                        "Header.ADDRESS_1=1 Mill Lane",
                                        "Header.ADDRESS_2=Holbeck",
                                        "Header.ADDRESS_3=Leeds",
                                        "Header.ADDRESS_4=West Yorkshire",
                                        "Header.ADDRESS_5=LS11 1AB",
                                        "Header.COUNTRY_CODE=GB",
                                        "Header.DEL_ADDRESS_1=Unit 7",
                                        "Header.DEL_ADDRESS_2=Wakefield",
                                        "Header.DEL_ADDRESS_3=",
                                        "Header.DEL_ADDRESS_4=",
                                        "Header.DEL_ADDRESS_5=WF1 2XX",
                                        "Header.CUST_TEL_NUMBER=0113 496 0000",
                                        "Header.CONTACT_NAME=Alice Archer",
                                        "Header.GLOBAL_TAX_CODE=1",
                                        "Header.GLOBAL_NOM_CODE=4000",
                                        "Header.ORDER_DATE=2026-12-05",
                                        "Header.NOTES_1=Leave at reception",
                                        "Header.NOTES_2=",
                                        "Header.NOTES_3=",
                                        "Header.TAKEN_BY=Tirovan - S1_1001",
                                        "Header.CUST_ORDER_NUMBER=PO-4471-LONGER-THAN-THIRTY-CHA",
                                        "Header.PAYMENT_REF=AUTH9",
                                        "Header.AMOUNT_PREPAID=43.7",
                                        "Header.CARR_NET=4.95",
                                        "Header.CARR_NOM_CODE=4905",
                                        "Header.CARR_TAX=0.99",
                                        "Header.CARR_TAX_CODE=1",
                                        "Items.Add",
                                        "Item.STOCK_CODE=web-pen",
                                        "Item.DESCRIPTION=Pen \u00a31",
                                        "Item.NOMINAL_CODE=4000",
                                        "Item.TAX_CODE=1",
                                        "Item.DEPT_NUMBER=3",
                                        "Item.QTY_ORDER=10",
                                        "Item.UNIT_PRICE=0.35",
                                        "Item.NET_AMOUNT=3.5",
                                        "Item.FULL_NET_AMOUNT=3.5",
                                        "Item.TAX_AMOUNT=0.7",
                                        "Item.COMMENT_1=Desk 4",
                                        "Item.COMMENT_2=Floor 2",
                                        "Item.UNIT_OF_SALE=12",
                                        "Item.ADD_DISC_RATE=0",
                                        "Item.DISCOUNT_AMOUNT=0",
                                        "Item.TAX_RATE=20",
                                        "Update"}));
    // Carriage in the header adds no line, so the count stays at 1.
    EXPECT_EQ(lineCount, 1);
    // The engine gets each value as the type it takes.
    EXPECT_EQ(typeOf("Header.GLOBAL_TAX_CODE"), QStringLiteral("short"));
    EXPECT_EQ(typeOf("Header.ORDER_DATE"), QStringLiteral("QDate"));
    EXPECT_EQ(typeOf("Header.AMOUNT_PREPAID"), QStringLiteral("double"));
    EXPECT_EQ(typeOf("Item.DEPT_NUMBER"), QStringLiteral("short"));
    EXPECT_EQ(typeOf("Item.QTY_ORDER"), QStringLiteral("double"));
    EXPECT_EQ(typeOf("Item.UNIT_OF_SALE"), QStringLiteral("QString"));
    // A successful post writes nothing to the log.
    EXPECT_TRUE(p.logBytes().isEmpty());
}

// With module "0" an invoice is posted. NAME falls back to the customer's Name when there is no
// company.
TEST_F(Sage, InvoiceIsDatedTodayAndNamesNoCompanyWhenThereIsNone)
{
    p.settings.optSageModule = QStringLiteral("0");
    o.ordCustomer.CompanyName.clear();
    o.delCustomer.CountryCode = QStringLiteral("IE");
    ASSERT_TRUE(post());
    EXPECT_EQ(calls.lines.mid(0, 5), (QStringList{"CreateObject InvoicePost", "Type=261", "GetNextNumber",
                                                  "Header.INVOICE_NUMBER=1001", "Header.ACCOUNT_REF=ARCH001"}));
    EXPECT_TRUE(calls.lines.contains(QStringLiteral("Header.NAME=Alice Archer")));
    EXPECT_TRUE(calls.lines.contains(QStringLiteral("Header.COUNTRY_CODE=IE")));
    // INVOICE_DATE is the test program's current day, not the order's date. It follows
    // GLOBAL_NOM_CODE together with INVOICE_TYPE_CODE, and ORDER_DATE is not sent at all.
    EXPECT_EQ(callsBetween("Header.GLOBAL_NOM_CODE", "Header.NOTES_1"),
              (QStringList{"Header.GLOBAL_NOM_CODE=4000", "Header.INVOICE_TYPE_CODE=0",
                           "Header.INVOICE_DATE=2026-12-12"}));
    EXPECT_EQ(typeOf("Header.INVOICE_TYPE_CODE"), QStringLiteral("uchar"));
    EXPECT_FALSE(calls.lines.contains(QStringLiteral("Header.ORDER_DATE=2026-12-05")));
}

// Passing a carriage stock code to post() moves the charge out of the header into a second item.
// That item has quantity 1, UNIT_PRICE equal to DeliveryNet, no NOMINAL_CODE or DEPT_NUMBER, and
// empty comments and unit of sale.
TEST_F(Sage, CarriageGoesIntoTheHeaderOrAnItemOfItsOwn)
{
    o.header.DeliveryNet = 4.95;
    o.header.DeliveryVAT = 0.99;
    ASSERT_TRUE(post(true, QStringLiteral("CARR")));
    // The carriage item raises the caller's lineCount from 1 to 2.
    EXPECT_EQ(lineCount, 2);
    // No call at all begins with "Header.CARR".
    EXPECT_TRUE(callsBetween("Header.CARR").isEmpty());
    // Starts at the product line's last field, so the list runs from there through the whole
    // carriage item to Update.
    EXPECT_EQ(callsBetween("Item.TAX_RATE=20"),
              (QStringList{"Item.TAX_RATE=20", "Items.Add", "Item.STOCK_CODE=CARR", "Item.DESCRIPTION=Carriage",
                           "Item.TAX_CODE=1", "Item.QTY_ORDER=1", "Item.UNIT_PRICE=4.95", "Item.NET_AMOUNT=4.95",
                           "Item.FULL_NET_AMOUNT=4.95", "Item.TAX_AMOUNT=0.99",
                           "Item.COMMENT_1=", "Item.COMMENT_2=", "Item.UNIT_OF_SALE=", "Item.ADD_DISC_RATE=0",
                           "Item.DISCOUNT_AMOUNT=0", "Item.TAX_RATE=20", "Update"}));

    // No VAT on the delivery: the zero-rate code and rate, in the item or the header.
    o.header.DeliveryVAT = 0;
    ASSERT_TRUE(post(true, QStringLiteral("CARR")));
    EXPECT_TRUE(callsBetween("Item.STOCK_CODE=CARR").contains(QStringLiteral("Item.TAX_CODE=0")));
    // Counting from STOCK_CODE at index 0, TAX_RATE is the fourteenth call of the item, at index
    // 13. It carries rate 0 when the delivery has no VAT.
    EXPECT_EQ(callsBetween("Item.STOCK_CODE=CARR").mid(13, 1), QStringList{"Item.TAX_RATE=0"});
    // Without a carriage stock code, the header uses the zero-rate code from txtVATCode_0.
    ASSERT_TRUE(post());
    EXPECT_TRUE(calls.lines.contains(QStringLiteral("Header.CARR_TAX_CODE=0")));

    // No delivery charge: no carriage anywhere, whatever is set.
    p.settings.chkPutCarriageOntoEveryOrder = QStringLiteral("1");
    // A zero or negative DeliveryNet posts no carriage, even with carriage forced onto every
    // order. The product line is the only Items.Add.
    for (double net : {0.0, -1.0}) {
        o.header.DeliveryNet = net;
        ASSERT_TRUE(post(true, QStringLiteral("CARR")));
        EXPECT_EQ(lineCount, 1);
        EXPECT_TRUE(callsBetween("Header.CARR").isEmpty());
        EXPECT_EQ(calls.lines.count(QStringLiteral("Items.Add")), 1);
    }
}

TEST_F(Sage, StockCodesDepartmentsAndPayment)
{
    // With this setting the product code is replaced: STOCK_CODE is "S1" for a line at the
    // standard rate and "S2" once the line's rate is 0.
    p.settings.chkSageUseS1productCode = QStringLiteral("1");
    ASSERT_TRUE(post());
    EXPECT_TRUE(calls.lines.contains(QStringLiteral("Item.STOCK_CODE=S1")));
    o.lines[1].VATRate = 0;
    ASSERT_TRUE(post());
    EXPECT_TRUE(calls.lines.contains(QStringLiteral("Item.STOCK_CODE=S2")));

    // A department of 1000, a negative one, an empty one or a non-number sends no DEPT_NUMBER at
    // all.
    for (const char* dept : {"1000", "-1", "", "sales"}) {
        p.settings.txtSage_Default_Sales_Department = QLatin1String(dept);
        ASSERT_TRUE(post());
        EXPECT_TRUE(callsBetween("Item.DEPT_NUMBER").isEmpty()) << dept;
    }
    p.settings.txtSage_Default_Sales_Department = QStringLiteral("998.6");
    ASSERT_TRUE(post());
    // A fractional department is rounded: 998.6 is posted as 999.
    EXPECT_TRUE(calls.lines.contains(QStringLiteral("Item.DEPT_NUMBER=999")));

    // On account: by the payment, or for every order.
    o.header.PaymentStatus = 2;
    ASSERT_TRUE(post());
    // Paid on account gives PAYMENT_TYPE 4, sent as short. AMOUNT_PREPAID 0 follows, and these are
    // the last header calls before the items.
    EXPECT_EQ(callsBetween("Header.PAYMENT_TYPE", "Items.Add"),
              (QStringList{"Header.PAYMENT_TYPE=4", "Header.AMOUNT_PREPAID=0"}));
    EXPECT_EQ(typeOf("Header.PAYMENT_TYPE"), QStringLiteral("short"));
    o.header.PaymentStatus = 1;
    // This setting puts every order on account, whatever its PaymentStatus.
    p.settings.chkSage_Everything_On_Account = QStringLiteral("1");
    ASSERT_TRUE(post());
    EXPECT_TRUE(calls.lines.contains(QStringLiteral("Header.PAYMENT_TYPE=4")));
}

TEST_F(Sage, AccountComesFromTheCustomerOrTheSurferCode)
{
    // A code of spaces only counts as none, so the surfer code is used. A code with text keeps its
    // leading space as given.
    o.ordCustomer.AccountCode = QStringLiteral("   ");
    ASSERT_TRUE(post());
    EXPECT_TRUE(calls.lines.contains(QStringLiteral("Header.ACCOUNT_REF=WEBCASH")));
    o.ordCustomer.AccountCode = QStringLiteral(" AB");
    ASSERT_TRUE(post());
    EXPECT_TRUE(calls.lines.contains(QStringLiteral("Header.ACCOUNT_REF= AB")));

    // No account at all: nothing reaches the engine; logged with the reason
    // for the order's error block when unattended, shown when run by hand.
    o.ordCustomer.AccountCode.clear();
    calls.lines.clear();
    lineCount = 1;
    QString detail;
    // An empty surfer code as well leaves no account at all. The optional last argument receives
    // the reason.
    EXPECT_FALSE(
        PostSageOrder(p.ctx, QStringLiteral("1001"), lineCount, QString(), QString(), true, o, QString(), &detail));
    EXPECT_TRUE(calls.lines.isEmpty());
    EXPECT_TRUE(QString::fromLatin1(p.logBytes()).contains(QStringLiteral("There is no Sage Account ref")));
    EXPECT_EQ(detail, QStringLiteral("There is no Sage Account ref"));
    EXPECT_TRUE(p.person.messages.isEmpty());
    // Not silent: the same reason is shown to the person as a message.
    EXPECT_FALSE(PostSageOrder(p.ctx, QStringLiteral("1001"), lineCount, QString(), QString(), false, o, QString()));
    EXPECT_EQ(p.person.messages, QStringList{"There is no Sage Account ref"});
    EXPECT_TRUE(calls.lines.isEmpty());
}

TEST_F(Sage, ARefusedUpdateOrAFailingStepIsReported)
{
    // The fake's Update returns false, and lastError supplies the number and text that the report
    // joins with " - ".
    calls.updateResult = false;
    calls.lastError = {42, QStringLiteral("Account is on hold")};
    EXPECT_FALSE(post());
    // The log entry begins with the test program's clock time, then names the account in quotes.
    EXPECT_TRUE(
        log().contains(QStringLiteral("12/12/2026 10:30:00\r\nPost to sage Failed for sage Account \"ARCH001\"\r\n"
                                      "42 - Account is on hold\r\n")))
        << log().toStdString();
    // Shown by hand, the message is the same text without the time line.
    EXPECT_FALSE(post(false));
    EXPECT_EQ(p.person.messages,
              QStringList{"Post to sage Failed for sage Account \"ARCH001\"\r\n42 - Account is on hold"});
    // An invalid QVariant from Update is treated as failure too.
    calls.updateResult = QVariant(); // an empty result is no success
    EXPECT_FALSE(post());

    // A tax code Sage cannot take stops the posting before Update.
    calls.updateResult = true;
    // Each of an empty code, a non-number and a number outside the short range stops the posting
    // before Update. This matches GLOBAL_TAX_CODE being sent as short.
    for (const char* code : {"", "T1", "40000"}) {
        p.settings.txtVATCode_17 = QLatin1String(code);
        EXPECT_FALSE(post()) << code;
        EXPECT_FALSE(calls.lines.contains(QStringLiteral("Update"))) << code;
    }
    EXPECT_TRUE(log().contains(QStringLiteral("\r\nSage link error.\r\nThe standard tax code \"40000\" is not a whole "
                                              "number from -32768 to 32767\r\nErr ref: 22.20 - Tax Code should be "
                                              "numeric. No T\r\n")))
        << log().toStdString();

    // Not connected: nothing is created.
    p.settings.txtVATCode_17 = QStringLiteral("1");
    // Disconnected: no call reaches the engine, and a non-silent post shows the link error.
    p.state.SageConnected = false;
    p.person.messages.clear();
    EXPECT_FALSE(post(false));
    EXPECT_TRUE(calls.lines.isEmpty());
    EXPECT_EQ(p.person.messages,
              QStringList{"Sage link error.\r\nThe program is not connected to Sage\r\nErr ref: 22.2"});
}

// Through the whole road: a refused Update leaves the shop's orders
// untaken; a good one marks them.
TEST(SageRoad, UpdateDecidesWhetherTheOrderIsTaken)
{
    // ShopFixture serves a web shop database holding orders 1001 and 1002. pass() takes them
    // through the whole order run, which posts through the fake engine when cmbSystem is "Sage".
    testing::ShopFixture f(QStringLiteral("road_sage"));
    ASSERT_TRUE(f.web.ready());
    AccountingCalls calls;
    FakeAccountingEngine engine{calls};
    f.p.state.SageEngine = &engine;
    f.p.state.SageWorkspace = &engine.addWorkspace(QStringLiteral("Quorvel"));
    f.p.state.SageConnected = true;
    Settings& s = f.p.settings;
    s.cmbSystem = QStringLiteral("Sage");
    s.optSageModule = QStringLiteral("1");
    s.txtVATCode_17 = QStringLiteral("1");
    s.txtVATCode_0 = QStringLiteral("0");
    // Every Update refuses, so both orders are counted bad and stay untaken, with opTran still 0.
    calls.updateResult = false;
    f.pass();
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 2);
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE idOrder IN (1001, 1002) AND opTran = 0"))
                  .toInt(),
              2);
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("Couldn't send to Sage")));

    calls.updateResult = true;
    // Cleared so that the SOPPost count below covers only the second pass.
    calls.lines.clear();
    f.pass();
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(calls.lines.count(QStringLiteral("CreateObject SOPPost")), 2);
    // The sample shop's orders post with account "WEB CASH".
    EXPECT_TRUE(calls.lines.contains(QStringLiteral("Header.ACCOUNT_REF=WEB CASH")));
}

} // namespace
} // namespace quorvel
