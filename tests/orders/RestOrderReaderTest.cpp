/*
 * Tests the reader that turns a parsed order JSON into an order header, numbered lines, customer
 * records and running totals, reporting failure through a success flag and error text. Each test
 * builds order JSON from RawObject templates, changing only the members it is about, then parses
 * it with parseJson and passes it through readJson into a fresh TestProgram whose settings come
 * from setUp. ReadResult gathers what the reader writes through its reference parameters, so every
 * check reads one struct. The department tests point the reader at a RestStandIn that scripts
 * replies per request and records the requests it receives.
 */
#include "orders/RestOrderReader.h"

#include "platform/JsonParser.h"
#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::StandInReply;
using testing::TestProgram;

const QString kCrLf = QStringLiteral("\r\n");

// A JSON object written member by member; values are raw JSON text, so a
// test changes only the members it is about.
class RawObject {
public:
    // Members keep the order they are given in, and text() writes them out in that same order.
    RawObject(std::initializer_list<std::pair<std::string, std::string>> members) : m_members(members) {}
    // Replaces the value of the first member with this name in place, so its position is kept; an
    // unknown name is appended at the end. Returning *this lets calls chain, as in
    // fifty.set("quantity", "5").set("subtotal", "50").
    RawObject& set(const std::string& name, const std::string& raw)
    {
        for (auto& m : m_members) {
            if (m.first == name) {
                m.second = raw;
                return *this;
            }
        }
        m_members.emplace_back(name, raw);
        return *this;
    }
    // Drops every member with the name, so a test can build an object that lacks a key, such as an
    // item without "options"; an absent name leaves the object unchanged.
    RawObject& remove(const std::string& name)
    {
        std::erase_if(m_members, [&](const auto& m) { return m.first == name; });
        return *this;
    }
    // Values are pasted in unquoted, so string values must carry their own quotes. The comma goes
    // before every member but the first, because only then is out longer than "{":
    // {{"id","1"},{"sku","\"P1\""}} gives {"id":1,"sku":"P1"}.
    std::string text() const
    {
        std::string out = "{";
        for (const auto& [name, raw] : m_members)
            out += (out.size() > 1 ? ",\"" : "\"") + name + "\":" + raw;
        return out + "}";
    }

private:
    // A vector rather than a map keeps the written order fixed and lets set() update a member
    // without moving it.
    std::vector<std::pair<std::string, std::string>> m_members;
};

// One taxable unit at 10 net with 2 tax at rate 20 and no coupon or options; tests copy it and
// change single members.
RawObject item()
{
    return {{"id", "1"},
            {"sku", "\"P1\""},
            {"title", "\"Pen\""},
            {"quantity", "1"},
            {"item_price", "10"},
            {"item_tax_rate", "20"},
            {"coupon_discount", "null"},
            {"subtotal", "10"},
            {"item_tax", "2"},
            {"tax", "2"},
            {"taxable", "true"},
            {"pack_size", "\"1\""},
            {"options", "[]"}};
}

// Wraps entries in the {"data":[...]} envelope that items, payment and shipping use; an empty
// vector gives {"data":[]}.
std::string dataOf(const std::vector<RawObject>& entries)
{
    std::string out = "{\"data\":[";
    for (size_t i = 0; i < entries.size(); ++i)
        out += (i ? "," : "") + entries[i].text();
    return out + "]}";
}

// A small valid order: one taxable line of 10.00 net and 2.00 VAT, paid.
RawObject order(std::vector<RawObject> items = {item()})
{
    // The amounts agree: subtotal 10 plus tax 2 is total 12, with no shipping and no discount.
    // Payment status_id 1 is accepted under setUp's "1|1|1", and customer is an empty object, so
    // no customer detail is read.
    return {{"id", "2001"},
            {"created_at", "0"},
            {"api_managed", "null"},
            {"note", "null"},
            {"po_reference", "null"},
            {"currency", "\"GBP\""},
            {"payment", R"({"data":[{"title":"Card","gateway":{"authorization":null},"status_id":1,"status":null}]})"},
            {"shipping", R"({"data":[]})"},
            {"tax", "2"},
            {"total", "12"},
            {"discount", "0"},
            {"coupon_discount", "0"},
            {"subtotal", "10"},
            {"items", dataOf(items)},
            {"shipping_address", R"({"id":1})"},
            {"billing_address", R"({"id":1,"name":"Ann"})"},
            {"customer", "{}"}};
}

// Collects the reader's reference outputs; success starts true and errorText empty before each
// call, and the failure tests expect both to change.
struct ReadResult {
    OrderRecords records;
    OrderTotals totals;
    bool success = true;
    QString errorText;
};

// Gives every read the same baseline. From the payment cases, the three flags in
// chkTiroXPaymentStatus accept status_id 1, 7 and 9 in that order, and the default rate 20 is what
// a taxed header reports as VATRate. Taxed lines get code S, untaxed lines Z. cmbSystem is set to
// a system that makes no department request.
void setUp(TestProgram& p)
{
    p.settings.txtDefaultTaxRate = 20;
    p.settings.txtVATCode_17 = QStringLiteral("S");
    p.settings.txtVATCode_0 = QStringLiteral("Z");
    p.settings.chkTiroXPaymentStatus = QStringLiteral("1|1|1");
    p.settings.chkFormatPostcode = QStringLiteral("1");
    p.settings.chkForceUserName = QStringLiteral("0");
    p.settings.chkExtraProgressDeliveryContactInfo = QStringLiteral("0");
    p.settings.cmbSystem = QStringLiteral("Pulse");
}

// Every read uses the fixed "0" argument and the key "KEY"; baseUrl stays empty unless a
// RestStandIn must answer the department look-up.
ReadResult readJson(TestProgram& p, const std::string& json, const QString& prefix = QString(),
                    const QString& baseUrl = QString())
{
    ReadResult r;
    const JsonValue parsed = parseJson(json);
    PopulateTiroXOrderFromJson(p.ctx, parsed, r.totals, r.success, r.errorText, prefix, QStringLiteral("0"), r.records,
                               baseUrl, QStringLiteral("KEY"), false);
    return r;
}

// A new TestProgram for each read keeps settings and clock state from leaking between reads.
ReadResult read(const RawObject& o)
{
    TestProgram p;
    setUp(p);
    return readJson(p, o.text());
}

// Loads a JSON file from the rest folder under the test data directory named by QUORVEL_TEST_DATA.
std::string fixture(const char* name)
{
    return testing::readFileBytes(QStringLiteral(QUORVEL_TEST_DATA "/rest/") + QLatin1String(name)).toStdString();
}

// Reads the fixture with the prefix "WEB-", which the reader strips from product codes. The totals
// tie together: line nets 20 + 3.5 = 23.5, line VAT 4 + 0 = 4, delivery 5 net and 1 VAT, so Total
// = 23.5 + 4 + 5 + 1 = 33.5, and TotalTax = 4 + 1 = 5.
TEST(RestOrderReader, ReadsEveryFieldOfAFullOrder)
{
    TestProgram p;
    setUp(p);
    const ReadResult r = readJson(p, fixture("order_full.json"), QStringLiteral("WEB-"));
    ASSERT_TRUE(r.success) << r.errorText.toStdString();
    EXPECT_EQ(r.errorText, QString());

    const OrderHeader& h = r.records.header;
    EXPECT_EQ(h.WebOrderReference, QStringLiteral("1001"));
    EXPECT_EQ(h.OrderDate.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), QStringLiteral("11/12/2026 09:15:30"));
    EXPECT_EQ(h.OrderTime, QStringLiteral("09:15:30"));
    EXPECT_EQ(h.DespatchNotes, QStringLiteral("Leave at gate`s side Ring the bell"));
    EXPECT_EQ(h.PORef, QStringLiteral("PO-7`s ref"));
    EXPECT_EQ(h.CurrencyCode, QStringLiteral("GBP"));
    EXPECT_EQ(h.PayMethod, QStringLiteral("Card"));
    EXPECT_EQ(h.CreditCardAuthCode, QStringLiteral("AUTH99"));
    EXPECT_EQ(h.PaymentStatus, 1);
    EXPECT_EQ(h.DeliveryMethod, QStringLiteral("Next day"));
    EXPECT_DOUBLE_EQ(h.DeliveryNet, 5);
    EXPECT_DOUBLE_EQ(h.DeliveryVAT, 1);
    EXPECT_DOUBLE_EQ(h.TotalTax, 5);
    EXPECT_EQ(h.TaxFree, 0);
    EXPECT_DOUBLE_EQ(h.VATRate, 20);
    EXPECT_DOUBLE_EQ(h.PayValue, 33.5);
    EXPECT_DOUBLE_EQ(h.DiscountValue, 0);
    EXPECT_DOUBLE_EQ(h.Total, 33.5);
    // DepartmentCode is only looked up under another cmbSystem value, so it stays empty here.
    EXPECT_EQ(h.DepartmentCode, QString()) << "no look-up outside Prima";

    // newLineNumber ends at the number of the last line read, which here is 2.
    EXPECT_EQ(r.totals.newLineNumber, 2);
    EXPECT_DOUBLE_EQ(r.totals.TotalLineNet, 23.5);
    EXPECT_DOUBLE_EQ(r.totals.TotalLineVAT, 4);
    EXPECT_DOUBLE_EQ(r.totals.OrderTotal, 33.5);

    // Lines are held under their LineNumber, which starts at 1.
    const OrderLine& l1 = r.records.lines[1];
    EXPECT_EQ(l1.LineNumber, 1);
    EXPECT_EQ(l1.ProductCode, QStringLiteral("PEN1")) << "the web prefix is stripped";
    EXPECT_EQ(l1.ProductDescription, QStringLiteral("Blue pen"));
    EXPECT_EQ(l1.QtyOrdered, 2);
    EXPECT_DOUBLE_EQ(l1.UnitNet, 10);
    EXPECT_DOUBLE_EQ(l1.LineNet, 20);
    EXPECT_DOUBLE_EQ(l1.UnitVAT, 2);
    EXPECT_DOUBLE_EQ(l1.LineVAT, 4);
    EXPECT_EQ(l1.LineRef, QStringLiteral("for Ann"));
    EXPECT_EQ(l1.CostCentreCode, QStringLiteral("CC1"));
    EXPECT_EQ(l1.CatalogId, QStringLiteral("7"));
    EXPECT_EQ(l1.SupplierId, QString());
    EXPECT_EQ(l1.VATCode, QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(l1.VATRate, 20);
    EXPECT_EQ(l1.supplierCode, QStringLiteral("0"));
    EXPECT_EQ(l1.PackSize, 6);
    // Options begin with an empty entry, so option values sit from index 1 on; a line with no
    // options still holds that one empty entry, as l2 shows.
    EXPECT_EQ(l1.Options, (QStringList{QString(), QStringLiteral("Blue"), QStringLiteral("Fine")}));

    const OrderLine& l2 = r.records.lines[2];
    EXPECT_EQ(l2.ProductCode, QStringLiteral("PAD"));
    EXPECT_EQ(l2.VATCode, QStringLiteral("Z"));
    EXPECT_DOUBLE_EQ(l2.VATRate, 0);
    EXPECT_EQ(l2.PackSize, 1);
    EXPECT_EQ(l2.SupplierId, QStringLiteral("S9"));
    EXPECT_EQ(l2.LineRef, QString());
    EXPECT_EQ(l2.Options, QStringList{QString()});

    // ordCustomer is filled from the billing address and delCustomer from the shipping address.
    const CustomerRecord& ord = r.records.ordCustomer;
    EXPECT_EQ(ord.WebAddressId, QStringLiteral("11"));
    EXPECT_EQ(ord.CompanyName, QStringLiteral("Acme Ltd")) << "the billing company wins over the customer's";
    EXPECT_EQ(ord.Address, QStringLiteral("1 High St\r\nFloor 2\r\nLeeds"));
    EXPECT_EQ(ord.Address3, QStringLiteral("Floor 2"));
    EXPECT_EQ(ord.Postcode, QStringLiteral("LS1 1AB"));
    EXPECT_EQ(ord.CountryCode, QStringLiteral("GB"));
    EXPECT_EQ(ord.Fax, QStringLiteral("0113 333"));
    EXPECT_EQ(ord.AccountCode, QStringLiteral("ACME01"));
    EXPECT_EQ(ord.WebCustomerId, QStringLiteral("501"));
    EXPECT_EQ(ord.Email, QString()) << "contact details are filled only under the settings";
    const CustomerRecord& del = r.records.delCustomer;
    EXPECT_EQ(del.Name, QStringLiteral("Bob Smith"));
    EXPECT_EQ(del.Postcode, QStringLiteral("YO1 7HH"));
    EXPECT_EQ(del.CountryName, QStringLiteral("Great Britain"));
    EXPECT_EQ(del.CompanyName, QString()) << "a different address keeps its own company";
    // Neither address fills InvoiceCustomer, which must still equal the blank record.
    EXPECT_EQ(r.records.InvoiceCustomer, gBlankCustomerRecord);
}

// The daylightSaving flag on the test clock adds exactly one hour. A quoted created_at such as
// "86400" is read as a number, giving one day after 0.
TEST(RestOrderReader, OrderDateAddsAnHourOnlyInSummerTime)
{
    const struct {
        const char* createdAt;
        bool summer;
        const char* expected;
    } cases[] = {
        {"0", true, "01/01/1970 01:00:00"},           {"0", false, "01/01/1970 00:00:00"},
        {"1796980530", false, "11/12/2026 09:15:30"}, {"1796980530", true, "11/12/2026 10:15:30"},
        {"\"86400\"", false, "02/01/1970 00:00:00"},
    };
    for (const auto& c : cases) {
        TestProgram p;
        setUp(p);
        p.clock.daylightSaving = c.summer;
        // Only created_at changes, so every other member of the default order must still read.
        const ReadResult r = readJson(p, order().set("created_at", c.createdAt).text());
        ASSERT_TRUE(r.success) << r.errorText.toStdString();
        EXPECT_EQ(r.records.header.OrderDate.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                  QString::fromLatin1(c.expected))
            << c.createdAt << (c.summer ? " summer" : " winter");
        // OrderTime must be the time part of OrderDate, which starts at character 11 of the
        // "dd/MM/yyyy HH:mm:ss" text.
        EXPECT_EQ(r.records.header.OrderTime, QString::fromLatin1(c.expected).mid(11));
    }
}

// Status 1 and 7 give PaymentStatus 1 and status 9 gives 2, each only while its flag is 1. A
// refused payment reports the entry's status text, or "Payment status_id is N" when that text is
// null or empty.
TEST(RestOrderReader, PaymentStatusRules)
{
    const struct {
        const char* name;
        const char* setting;
        const char* payments;
        int paymentStatus;
        const char* error;
    } cases[] = {
        {"pre-authorised", "1|1|1", R"([{"title":"Card","gateway":{},"status_id":1}])", 1, ""},
        {"paid", "1|1|1", R"([{"title":"Card","gateway":{},"status_id":7}])", 1, ""},
        {"on account", "1|1|1", R"([{"title":"Account","gateway":{},"status_id":9}])", 2, ""},
        {"paid not accepted", "1|0|1", R"([{"title":"Card","gateway":{},"status_id":7,"status":"Awaiting"}])", 0,
         "Awaiting"},
        {"refused without status text", "0|1|1", R"([{"title":"Card","gateway":{},"status_id":1,"status":null}])", 0,
         "Payment status_id is 1"},
        {"refused with an empty status text", "1|1|0", R"([{"title":"Card","gateway":{},"status_id":9,"status":""}])",
         0, "Payment status_id is 9"},
        {"unknown status", "1|1|1", R"([{"title":"Card","gateway":{},"status_id":3,"status":"Declined"}])", 0,
         "Declined"},
        {"no status", "1|1|1", R"([{"title":"Card","gateway":{},"status_id":null}])", 0,
         "There is no status for pay method: Card"},
        {"a later accepted entry keeps the earlier error", "1|1|1",
         R"([{"title":"A","gateway":{},"status_id":3,"status":"Declined"},{"title":"B","gateway":{},"status_id":9}])",
         2, "Declined"},
    };
    for (const auto& c : cases) {
        TestProgram p;
        setUp(p);
        p.settings.chkTiroXPaymentStatus = QString::fromLatin1(c.setting);
        // The case's array is wrapped in the {"data":...} envelope and replaces the whole payment
        // member.
        const ReadResult r = readJson(p, order().set("payment", std::string("{\"data\":") + c.payments + "}").text());
        EXPECT_EQ(r.records.header.PaymentStatus, c.paymentStatus) << c.name;
        EXPECT_EQ(r.errorText, QString::fromLatin1(c.error)) << c.name;
        // A read succeeds exactly when the case expects no error text.
        EXPECT_EQ(r.success, *c.error == 0) << c.name;
        if (*c.error) {
            // A refused payment stops the read before any item, so newLineNumber stays 0.
            EXPECT_EQ(r.totals.newLineNumber, 0) << c.name << ": no line is read after a refused payment";
        }
    }
}

TEST(RestOrderReader, ShippingEntriesAddUp)
{
    // Subtotals and taxes are summed over all entries and a null counts as 0: net 3 + 4 = 7, VAT
    // 0.6 + 0.8 = 1.4. The stated tax 3.4 equals line VAT 2 plus 1.4, so reconciling moves nothing
    // onto the delivery VAT.
    const ReadResult r = read(order()
                                  .set("shipping", R"({"data":[{"title":"A","subtotal":3,"tax":0.6},
                                                              {"title":"B","subtotal":4,"tax":0.8},
                                                              {"title":null,"subtotal":null,"tax":null}]})")
                                  .set("tax", "3.4"));
    ASSERT_TRUE(r.success) << r.errorText.toStdString();
    EXPECT_EQ(r.records.header.DeliveryMethod, QString()) << "the last entry's title, also when null";
    EXPECT_DOUBLE_EQ(r.records.header.DeliveryNet, 7);
    EXPECT_DOUBLE_EQ(r.records.header.DeliveryVAT, 1.4);

    // The same two entries without the null third show that the method is taken from the last
    // entry.
    const ReadResult two = read(order().set("shipping", R"({"data":[{"title":"A","subtotal":3,"tax":0.6},
                                                                    {"title":"B","subtotal":4,"tax":0.8}]})"));
    EXPECT_EQ(two.records.header.DeliveryMethod, QStringLiteral("B"));
}

TEST(RestOrderReader, DiscountsAndCoupons)
{
    // An order discount of 5 on 50 is spread as 10 per cent; the tax total and
    // the amount paid are rebuilt from the lines, so nothing is reconciled.
    RawObject fifty = item();
    fifty.set("quantity", "5").set("item_price", "10").set("subtotal", "50").set("item_tax", "2").set("tax", "10");
    // The order discount is divided by the order subtotal, 5 / 50 = 10 per cent, and taken off
    // unit net and unit VAT: 10 becomes 9 and 2 becomes 1.8, so the line holds 45 net and 9 VAT,
    // and PayValue 54 = 45 + 9.
    const ReadResult spread = read(order({fifty}).set("discount", "5").set("subtotal", "50").set("tax", "10"));
    ASSERT_TRUE(spread.success) << spread.errorText.toStdString();
    const OrderLine& l = spread.records.lines[1];
    EXPECT_DOUBLE_EQ(l.UnitNet, 9.00);
    EXPECT_DOUBLE_EQ(l.LineNet, 45);
    EXPECT_DOUBLE_EQ(l.UnitVAT, 1.8);
    EXPECT_DOUBLE_EQ(l.LineVAT, 9);
    EXPECT_DOUBLE_EQ(spread.records.header.DiscountValue, 5);
    EXPECT_DOUBLE_EQ(spread.records.header.PayValue, 54);
    EXPECT_DOUBLE_EQ(spread.records.header.TotalTax, 10) << "the stated tax stays";
    EXPECT_DOUBLE_EQ(spread.totals.TotalLineVAT, 9);

    // A discount equal to the delivery charge is free delivery.
    const ReadResult freeDelivery = read(order()
                                             .set("shipping", R"({"data":[{"title":"Post","subtotal":4.5,"tax":0.9}]})")
                                             .set("discount", "4.5")
                                             .set("tax", "2.9"));
    ASSERT_TRUE(freeDelivery.success) << freeDelivery.errorText.toStdString();
    EXPECT_DOUBLE_EQ(freeDelivery.records.header.DeliveryNet, 0);
    EXPECT_DOUBLE_EQ(freeDelivery.records.header.DeliveryVAT, 0.9);
    EXPECT_DOUBLE_EQ(freeDelivery.records.lines[1].UnitNet, 10);

    // An item coupon: the item's own amounts already carry it.
    RawObject coupon = item();
    coupon.set("coupon_discount", "2").set("subtotal", "18").set("quantity", "4").set("tax", "3.6");
    // UnitNet is the item subtotal over quantity, 18 / 4 = 4.5, and UnitVAT is 3.6 / 4 = 0.9; the
    // order discount of 1 is not spread onto the line. DiscountValue adds the order discount to
    // the item coupon: 1 + 2 = 3.
    const ReadResult own = read(order({coupon}).set("discount", "1").set("subtotal", "19").set("tax", "3.6"));
    ASSERT_TRUE(own.success) << own.errorText.toStdString();
    EXPECT_DOUBLE_EQ(own.records.lines[1].UnitNet, 4.5);
    EXPECT_DOUBLE_EQ(own.records.lines[1].LineNet, 18);
    EXPECT_DOUBLE_EQ(own.records.lines[1].UnitVAT, 0.9);
    EXPECT_DOUBLE_EQ(own.records.lines[1].LineVAT, 3.6);
    EXPECT_DOUBLE_EQ(own.records.header.DiscountValue, 3);
}

TEST(RestOrderReader, TaxIsReconciledOntoTheDeliveryVat)
{
    // Lines give 2 VAT and delivery 1, which is 3 against a stated 2.99; the difference of -0.01
    // lands on the delivery VAT, 1 - 0.01 = 0.99, while the line keeps 2. Total is then 10 + 2 + 5
    // + 0.99.
    const ReadResult r = read(
        order().set("shipping", R"({"data":[{"title":"Post","subtotal":5,"tax":1}]})").set("tax", "2.99"));
    ASSERT_TRUE(r.success) << r.errorText.toStdString();
    EXPECT_DOUBLE_EQ(r.records.header.DeliveryVAT, 0.99);
    EXPECT_DOUBLE_EQ(r.records.lines[1].LineVAT, 2);
    EXPECT_DOUBLE_EQ(r.records.header.Total, 10 + 2 + 5 + 0.99);
}

TEST(RestOrderReader, LineFilterTaxAndOptions)
{
    // An item with id 0 is skipped unless api_managed is true.
    RawObject zero = item();
    zero.set("id", "0").set("sku", "\"ZERO\"");
    RawObject second = item();
    // taxable may be the string "true", which counts as taxable (code S). Only options with
    // type_id 1 are kept, so B is dropped.
    second.set("id", "5")
        .set("sku", "\"FIVE\"")
        .set("taxable", "\"true\"")
        .set("options", R"([{"type_id":1,"value":"A"},{"type_id":2,"value":"B"},{"type_id":1,"value":"C"}])");
    RawObject untaxed = item();
    // A null taxable and a missing taxable both give the zero-rate code Z.
    untaxed.set("id", "6").set("taxable", "null").set("tax", "0");
    RawObject absent = item();
    absent.set("id", "7").remove("taxable").set("tax", "0");

    // Four items give three lines because the id 0 item is skipped. The stated tax 2 is FIVE's 2
    // alone, since the other two kept items carry 0.
    const ReadResult notManaged = read(
        order({zero, second, untaxed, absent}).set("api_managed", "false").set("tax", "2"));
    ASSERT_TRUE(notManaged.success) << notManaged.errorText.toStdString();
    EXPECT_EQ(notManaged.totals.newLineNumber, 3);
    EXPECT_EQ(notManaged.records.lines[1].ProductCode, QStringLiteral("FIVE"));
    EXPECT_EQ(notManaged.records.lines[1].VATCode, QStringLiteral("S"));
    EXPECT_EQ(notManaged.records.lines[1].Options, (QStringList{QString(), QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(notManaged.records.lines[2].VATCode, QStringLiteral("Z"));
    EXPECT_EQ(notManaged.records.lines[3].VATCode, QStringLiteral("Z"));

    const ReadResult managed = read(order({zero, second}).set("api_managed", "true").set("tax", "4"));
    ASSERT_TRUE(managed.success) << managed.errorText.toStdString();
    EXPECT_EQ(managed.totals.newLineNumber, 2);
    EXPECT_EQ(managed.records.lines[1].ProductCode, QStringLiteral("ZERO"));

    // A tax-free order rates every line at 0.
    const ReadResult taxFree = read(order().set("tax", "0"));
    ASSERT_TRUE(taxFree.success) << taxFree.errorText.toStdString();
    EXPECT_EQ(taxFree.records.header.TaxFree, 1);
    EXPECT_DOUBLE_EQ(taxFree.records.header.VATRate, 0);
    EXPECT_EQ(taxFree.records.lines[1].VATCode, QStringLiteral("Z"));
    EXPECT_DOUBLE_EQ(taxFree.records.lines[1].LineVAT, 0) << "reconciled down to the stated 0";
}

TEST(RestOrderReader, CustomerFillsTheAddressSlots)
{
    // Billing and shipping share id 9, so the customer's company is copied to both records, and a
    // null account_number leaves AccountCode empty.
    const RawObject sameAddress = order()
                                      .set("billing_address", R"({"id":9,"name":null,"line_1":"1 Road"})")
                                      .set("shipping_address", R"({"id":9,"line_1":"1 Road","note":null})")
                                      .set("customer",
                                           R"({"id":5,"account_number":null,"company":"Acme","name":"Ann","phone":"01",
                                  "email":"a@example.com","cell":"07"})");
    const ReadResult plain = read(sameAddress);
    ASSERT_TRUE(plain.success) << plain.errorText.toStdString();
    EXPECT_EQ(plain.records.ordCustomer.CompanyName, QStringLiteral("Acme"));
    EXPECT_EQ(plain.records.delCustomer.CompanyName, QStringLiteral("Acme")) << "same address id";
    EXPECT_EQ(plain.records.ordCustomer.AccountCode, QString());
    EXPECT_EQ(plain.records.ordCustomer.Name, QString());

    TestProgram p;
    setUp(p);
    // With chkForceUserName "1", the customer's name, phone, email and cell fill both records;
    // under "0" Name stays empty.
    p.settings.chkForceUserName = QStringLiteral("1");
    const ReadResult forced = readJson(p, sameAddress.text());
    ASSERT_TRUE(forced.success) << forced.errorText.toStdString();
    const CustomerRecord& ord = forced.records.ordCustomer;
    EXPECT_EQ(ord.Name, QStringLiteral("Ann"));
    EXPECT_EQ(ord.Telephone, QStringLiteral("01"));
    EXPECT_EQ(ord.Email, QStringLiteral("a@example.com"));
    EXPECT_EQ(ord.Mobile, QStringLiteral("07"));
    const CustomerRecord& del = forced.records.delCustomer;
    EXPECT_EQ(del.Name, QStringLiteral("Ann"));
    EXPECT_EQ(del.Email, QStringLiteral("a@example.com"));
    EXPECT_EQ(del.Telephone, QStringLiteral("01"));
    EXPECT_EQ(del.Mobile, QStringLiteral("07"));
}

TEST(RestOrderReader, FailuresNameTheStepAndTheCause)
{
    // A coupon on an item with quantity 0 makes the UnitNet step divide by zero.
    RawObject noQuantity = item();
    noQuantity.set("coupon_discount", "1").set("quantity", "0");
    RawObject nullPrice = item();
    nullPrice.set("item_price", "null");
    RawObject noOptions = item();
    noOptions.remove("options");
    // Errors from a step start with "Error tracking (<step>) \r\n" and go on with the cause.
    // Values out of double range, in either direction or below the smallest magnitude, are
    // reported as Overflow. Quoted "NaN" and "-inf" are refused as not numbers, though a quoted
    // integer is accepted elsewhere. An empty items list, or one whose only item is skipped, gives
    // a message without the tracking prefix.
    const struct {
        const char* name;
        RawObject order;
        const char* starts;
        const char* contains;
    } cases[] = {
        {"null created_at", order().set("created_at", "null"), "Error tracking (OrderDate created_at) \r\n",
         "Invalid use of Null"},
        {"null currency", order().set("currency", "null"), "Error tracking (CurrencyCode currency) \r\n", "Null"},
        {"no items", order().remove("items"), "Error tracking (Lines items) \r\n", "\"items\""},
        {"null customer", order().set("customer", "null"), "Error tracking (tiroX 1.39) \r\n", "\"customer\""},
        {"no gateway", order().set("payment", R"({"data":[{"title":"Card","status_id":1}]})"),
         "Error tracking (CreditCardAuthCode gateway) \r\n", "\"gateway\""},
        {"discount on a zero subtotal", order().set("discount", "1").set("subtotal", "0"),
         "Error tracking (DiscountPercentage) \r\n", "Division by zero"},
        {"coupon on no quantity", order({noQuantity}), "Error tracking (UnitNet subtotal) \r\n", "Division by zero"},
        {"null item price", order({nullPrice}), "Error tracking (UnitNet item_price) \r\n", "Null"},
        {"no options", order({noOptions}), "Error tracking (Options options) \r\n", "\"options\""},
        {"text tax", order().set("tax", "\"a lot\""), "Error tracking (TotalTax tax) \r\n", "not a number"},
        {"object in the billing address", order().set("billing_address", R"({"id":1,"zip":{"x":1}})"),
         "Error tracking (ordCustomer billing_address) \r\n", "\"zip\""},
        {"no billing address", order().remove("billing_address"), "Error tracking (ordCustomer billing_address) \r\n",
         "\"billing_address\""},
        {"quantity beyond a double", order({item().set("quantity", "1e999")}),
         "Error tracking (QtyOrdered quantity) \r\n", "Overflow: \"quantity\" is out of range"},
        {"price below minus a double", order({item().set("item_price", "-1e999")}),
         "Error tracking (UnitNet item_price) \r\n", "Overflow: \"item_price\" is out of range"},
        {"tax too small for a double", order().set("tax", "1e-999"), "Error tracking (TotalTax tax) \r\n",
         "Overflow: \"tax\" is out of range"},
        {"coupon beyond a double", order({item().set("coupon_discount", "1e999")}),
         "Error tracking (coupon_discount) \r\n", "Overflow: \"coupon_discount\" is out of range"},
        {"line id beyond a double", order({item().set("id", "1e999")}), "Error tracking (Lines id) \r\n",
         "Overflow: \"id\" is out of range"},
        {"price NaN", order({item().set("item_price", "\"NaN\"")}), "Error tracking (UnitNet item_price) \r\n",
         "Type mismatch: \"item_price\" is not a number"},
        {"total inf", order().set("total", "\"-inf\""), "Error tracking (PayValue total) \r\n", "not a number"},
        {"no lines", order({}), "No order lines present for web order: 2001", ""},
        {"only filtered lines", order({item().set("id", "0")}), "No order lines present for web order: 2001", ""},
    };
    // Each case is read in a fresh program. An empty "contains" text matches any error, so the
    // no-lines cases check only the start of the message.
    for (const auto& c : cases) {
        const ReadResult r = read(c.order);
        EXPECT_FALSE(r.success) << c.name;
        EXPECT_TRUE(r.errorText.startsWith(QString::fromLatin1(c.starts)))
            << c.name << ": " << r.errorText.toStdString();
        EXPECT_TRUE(r.errorText.contains(QString::fromLatin1(c.contains)))
            << c.name << ": " << r.errorText.toStdString();
    }
}

TEST(RestOrderReader, AThousandthLineFailsTheRead)
{
    // All n items are copies with id 1, so duplicate ids are each read as a line. The stated tax
    // is 2 per line, 1998 for 999 lines, so reconciling changes nothing.
    const auto lines = [](int n) {
        std::vector<RawObject> items(size_t(n), item());
        return order(items).set("tax", std::to_string(2 * n));
    };
    // kMaxOrderLines lines read in full, with the last at LineNumber 999.
    const ReadResult full = read(lines(kMaxOrderLines));
    ASSERT_TRUE(full.success) << full.errorText.toStdString();
    EXPECT_EQ(full.totals.newLineNumber, 999);
    EXPECT_EQ(full.records.lines[999].LineNumber, 999);

    // One item more fails at the LineNumber step with "Subscript out of range", after the counter
    // has already reached 1000.
    const ReadResult over = read(lines(kMaxOrderLines + 1));
    EXPECT_FALSE(over.success);
    EXPECT_EQ(over.totals.newLineNumber, 1000);
    EXPECT_TRUE(over.errorText.startsWith(QStringLiteral("Error tracking (LineNumber) \r\nSubscript out of range")))
        << over.errorText.toStdString();
}

TEST(RestOrderReader, PrimaAsksForTheUsersDepartment)
{
    RestStandIn api;
    // The reader is expected to ask for the customer's user_id and take default_department_code
    // from the first data entry of the reply.
    api.script("GET", "/users?ids=42",
               {{200, R"({"status":"success","data":[{"id":42,"default_department_code":"D7"}]})", {}}});
    const RawObject withUser = order().set("customer", R"({"id":5,"user_id":42})");

    TestProgram prima;
    setUp(prima);
    prima.settings.cmbSystem = QStringLiteral("Prima");
    const ReadResult r = readJson(prima, withUser.text(), QString(), api.baseUrl());
    ASSERT_TRUE(r.success) << r.errorText.toStdString();
    EXPECT_EQ(r.records.header.DepartmentCode, QStringLiteral("D7"));

    // Without a user the department is empty and nothing is asked.
    const ReadResult noUser = readJson(prima, order().text(), QString(), api.baseUrl());
    EXPECT_EQ(noUser.records.header.DepartmentCode, QString());

    // Other back offices ask nothing and leave the field as it was.
    TestProgram other;
    setUp(other);
    // The reader is called directly here so that DepartmentCode can hold a value beforehand; an
    // empty string is passed where readJson passes "0".
    ReadResult kept;
    kept.records.header.DepartmentCode = QStringLiteral("KEEP");
    const JsonValue parsed = parseJson(withUser.text());
    PopulateTiroXOrderFromJson(other.ctx, parsed, kept.totals, kept.success, kept.errorText, QString(), QString(),
                               kept.records, api.baseUrl(), QStringLiteral("KEY"), false);
    EXPECT_EQ(kept.records.header.DepartmentCode, QStringLiteral("KEEP"));

    const auto requests = api.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, QStringLiteral("/users?ids=42"));
}

TEST(RestOrderReader, ADepartmentThePlatformCouldNotGiveFailsTheOrder)
{
    const RawObject withUser = order().set("customer", R"({"id":5,"user_id":42})");
    // Only a well-formed JSON refusal with status 200 lets the order read, with an empty
    // department. An HTML page, a redirect, a server error or a refused key fails the order with a
    // message naming the method and path.
    const struct {
        const char* name;
        StandInReply reply;
        bool read;
    } cases[] = {
        // The platform says it has no such user: no department, as ever.
        {"Refused", {200, R"({"status":"error","message":"no user"})", {}}, true},
        {"HtmlPage", {200, "<html>Sign in</html>", {}}, false},
        {"Redirected", {302, R"({"status":"success","data":[]})", {{"Location", "/login"}}}, false},
        {"ServerError", {500, "", {}}, false},
        {"KeyRefused", {401, R"({"status":"error"})", {}}, false},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE labels every failure in the loop with the case name.
        SCOPED_TRACE(c.name);
        RestStandIn api;
        api.script("GET", "/users?ids=42", {c.reply});
        TestProgram prima;
        setUp(prima);
        prima.settings.cmbSystem = QStringLiteral("Prima");
        const ReadResult r = readJson(prima, withUser.text(), QString(), api.baseUrl());
        EXPECT_EQ(r.success, c.read) << r.errorText.toStdString();
        EXPECT_EQ(r.records.header.DepartmentCode, QString());
        if (!c.read)
            EXPECT_TRUE(r.errorText.contains(QStringLiteral("The user's department could not be looked up: GET "
                                                            "/users?ids=42 - ")))
                << r.errorText.toStdString();
    }
}

} // namespace
} // namespace quorvel
