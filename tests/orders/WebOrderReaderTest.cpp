/*
 * Drives ReadWebOrder and GetOrderDepartmentCode against a shop database that ShopFixture seeds,
 * and checks the order header, the numbered lines, the three customer records and the running
 * totals. ReaderFixture opens one connection in its constructor. Every read goes through read(),
 * which gathers ReadWebOrder's out-parameters into a Read value. Several tests change rows with
 * SQL between reads on the same fixture, so a later expectation depends on the updates made before
 * it. Failures are judged by the success flag and the error text.
 */
#include "orders/ShopFixture.h"
#include "orders/WebOrderReader.h"
#include "orders/WebText.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::ShopFixture;

// Holds the out-parameters of one ReadWebOrder call. success starts as true, and the failure tests
// expect the reader to clear it and fill error.
struct Read {
    OrderRecords order;
    OrderTotals totals;
    bool success = true;
    QString error;
};

// Opens the web database with the connection fields of the program's settings and stores the
// result in opened. Each test asserts on opened first, so a missing database stops the test
// instead of failing every query.
struct ReaderFixture : ShopFixture {
    explicit ReaderFixture(const QString& label) : ShopFixture(label)
    {
        const Settings& s = p.settings;
        connection.renew();
        opened = connection
                     .open(webDbConnectionString(s.cmbODBC, s.txtServer, web.name(), s.txtPort, s.txtLogin,
                                                 s.DatabasePassword))
                     .ok();
        // The tax rate is set after the connection is made, so every read in these tests runs with
        // a default rate of 20.
        p.settings.txtDefaultTaxRate = 20;
    }
    Read read(const QString& id, const QString& prefix = QString(), const QString& itStore = QString())
    {
        // Each call starts from a fresh Read, so totals or lines from an earlier read never carry
        // into the next result.
        Read r;
        ReadWebOrder(connection, p.settings, id, r.totals, r.success, r.error, prefix, itStore, r.order);
        return r;
    }
    bool opened = false;
};

TEST(WebOrderReader, SampleOrderHeaderLinesAndAddresses)
{
    ReaderFixture f(QStringLiteral("reader_sample"));
    ASSERT_TRUE(f.opened);
    // The stated tax of 7.29 minus the 6.09 line tax leaves 1.20 for delivery.
    Read r = f.read(QStringLiteral("1001"), QStringLiteral("WEB-"));
    ASSERT_TRUE(r.success) << r.error.toStdString();
    const OrderHeader& h = r.order.header;
    EXPECT_EQ(h.WebOrderReference, QStringLiteral("1001"));
    EXPECT_EQ(h.OrderDate, QDateTime(QDate(2026, 12, 10), QTime(14, 32)));
    // The time of day is kept in OrderDate, while OrderTime holds only midnight text.
    EXPECT_EQ(h.OrderTime, QStringLiteral("00:00:00"));
    EXPECT_EQ(h.PayMethod, QStringLiteral("On Account"));
    EXPECT_EQ(h.PaymentStatus, 2);
    EXPECT_EQ(h.DeliveryMethod, QStringLiteral("Next Day Delivery"));
    EXPECT_EQ(h.DespatchNotes, QStringLiteral("Leave at reception, rear door"));
    EXPECT_DOUBLE_EQ(h.TotalTax, 7.29);
    EXPECT_EQ(h.TaxFree, 0);
    // The stated tax is 0.01 above the lines and delivery: the delivery takes it.
    EXPECT_NEAR(h.DeliveryVAT, 1.20, 1e-9);
    // Lines are numbered from 1, so three lines give newLineNumber 3 and fill lines[1] to
    // lines[3].
    EXPECT_EQ(r.totals.newLineNumber, 3);
    EXPECT_NEAR(r.totals.TotalLineNet, 30.46, 1e-9);
    EXPECT_NEAR(r.totals.TotalLineVAT, 6.09, 1e-9);
    // 30.46 net plus 6.09 line tax plus 5.95 delivery plus 1.20 delivery tax gives a total of
    // 43.70.
    EXPECT_NEAR(h.Total, 30.46 + 6.09 + 5.95 + 1.20, 1e-9);
    EXPECT_DOUBLE_EQ(r.totals.OrderTotal, h.Total);

    const OrderLine& a4 = r.order.lines[1];
    EXPECT_EQ(a4.ProductCode, QStringLiteral("A4PAPER"));
    EXPECT_EQ(a4.PackSize, 5);
    EXPECT_EQ(a4.VATCode, QStringLiteral("S"));
    EXPECT_EQ(a4.supplierCode, QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(a4.LineVAT, 2.79);
    EXPECT_EQ(r.order.lines[2].CostCentreCode, QStringLiteral("CC-MKT"));
    EXPECT_EQ(r.order.lines[2].supplierCode, QStringLiteral("0"));
    EXPECT_EQ(r.order.lines[2].LineRef, QStringLiteral("Marketing"));
    EXPECT_EQ(r.order.lines[3].VATCode, QStringLiteral("S")); // an empty vatCode is taxable

    const CustomerRecord& ord = r.order.ordCustomer;
    EXPECT_EQ(ord.AccountCode, QStringLiteral("ARCH 001"));
    // Address parts are joined with CR LF, one part per line.
    EXPECT_EQ(ord.Address, QStringLiteral("1 Mill Lane\r\nHolbeck\r\nLeeds\r\nWest Yorkshire"));
    EXPECT_EQ(ord.Postcode, QStringLiteral("LS1 1AB"));
    EXPECT_EQ(ord.CountryCode, QStringLiteral("GB"));
    EXPECT_EQ(ord.CompanyName, QStringLiteral("Archer & Sons, Ltd"));
    EXPECT_EQ(ord.WebCustomerId, QStringLiteral("101"));
    EXPECT_EQ(ord.WebAddressId, QStringLiteral("501"));
    EXPECT_EQ(ord.CustomerStatus, QStringLiteral("Prospect"));
    // The ordering user's details replace the three slots' name, e-mail and phone.
    for (const CustomerRecord* slot : {&r.order.ordCustomer, &r.order.delCustomer, &r.order.InvoiceCustomer}) {
        EXPECT_EQ(slot->Name, QStringLiteral("Alice Archer"));
        EXPECT_EQ(slot->Email, QStringLiteral("alice@archer.example"));
        EXPECT_EQ(slot->Telephone, QStringLiteral("0113 496 0099"));
    }
    // The delivery and invoice slots share the ordering user's contact details but keep their own
    // title and branch code.
    EXPECT_EQ(r.order.delCustomer.AddressTitle, QStringLiteral("Warehouse"));
    EXPECT_EQ(r.order.delCustomer.DeliveryBranchCode, QStringLiteral("ARCH001-WH"));
    EXPECT_EQ(r.order.delCustomer.FirstName, QStringLiteral("Goods"));
    EXPECT_EQ(r.order.InvoiceCustomer.DeliveryBranchCode, QStringLiteral("ARCH001-HO"));
}

TEST(WebOrderReader, DiscountsFreeDeliveryAndTaxFreeOrders)
{
    ReaderFixture f(QStringLiteral("reader_discount"));
    ASSERT_TRUE(f.opened);
    // rptDiscount 10 on a subtotal of 90: 10 per cent off every unit price.
    f.web.exec(QStringLiteral("UPDATE orders SET rptDiscount = 10, rptSubTotal = 90 WHERE idOrder = 1002"));
    f.web.exec(QStringLiteral("UPDATE cartRows SET unitPrice = 5.00 WHERE idDbSessionCart = 7002"));
    Read r = f.read(QStringLiteral("1002"));
    ASSERT_TRUE(r.success) << r.error.toStdString();
    // A unit price of 5.00 less 10 per cent gives 4.50.
    EXPECT_DOUBLE_EQ(r.order.lines[1].UnitNet, 4.50);
    // DiscountValue keeps the rptDiscount figure as given, 10.
    EXPECT_DOUBLE_EQ(r.order.header.DiscountValue, 10.0);

    // A discount equal to the delivery charge is free delivery.
    f.web.exec(QStringLiteral("UPDATE orders SET rptDiscount = 3.50, taxAmount = 2.70 WHERE idOrder = 1002"));
    r = f.read(QStringLiteral("1002"));
    // Delivery goes to zero, the delivery tax still comes out of the stated 2.70, and unit prices
    // are no longer discounted.
    EXPECT_DOUBLE_EQ(r.order.header.DeliveryNet, 0.0);
    EXPECT_NEAR(r.order.header.DeliveryVAT, 0.70, 1e-9);
    EXPECT_DOUBLE_EQ(r.order.lines[1].UnitNet, 5.00);

    // No stated tax: a tax-free order with zero-rated lines.
    f.web.exec(QStringLiteral("UPDATE orders SET taxAmount = NULL WHERE idOrder = 1001"));
    r = f.read(QStringLiteral("1001"));
    EXPECT_EQ(r.order.header.TaxFree, 1);
    EXPECT_DOUBLE_EQ(r.order.header.VATRate, 0.0);
    EXPECT_DOUBLE_EQ(r.order.header.DeliveryVAT, 0.0);
    // All three lines of order 1001 switch to code Z and carry no tax.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(r.order.lines[i].VATCode, QStringLiteral("Z"));
        EXPECT_DOUBLE_EQ(r.order.lines[i].LineVAT, 0.0);
    }
}

TEST(WebOrderReader, PrefixAddressesAndPostcodes)
{
    ReaderFixture f(QStringLiteral("reader_address"));
    ASSERT_TRUE(f.opened);
    f.web.exec(QStringLiteral("UPDATE pelmor_gravik.gv_p_products SET sku = sku WHERE idProduct = 900001"));
    Read r = f.read(QStringLiteral("1002"), QStringLiteral("web-"));
    EXPECT_EQ(r.order.lines[1].ProductCode, QStringLiteral("WEB-MUG")); // exact case only
    EXPECT_EQ(r.order.lines[1].PackSize, 1);
    EXPECT_EQ(r.order.lines[2].PackSize, 12);
    EXPECT_EQ(r.order.lines[2].VATCode, QStringLiteral("Z"));
    // The reader leaves the character reference in the description as it is stored.
    EXPECT_EQ(r.order.lines[1].ProductDescription, QStringLiteral("Sample Shop Mug &#163; special"));
    EXPECT_EQ(r.order.delCustomer.Address, QStringLiteral("22 Acacia Avenue\r\nDidsbury\r\nManchester"));
    EXPECT_EQ(r.order.delCustomer.Postcode, QStringLiteral("M20 6RT"));

    f.web.exec(QStringLiteral("UPDATE addresses SET address1 = '', zip = 'ab1', state = '' WHERE idAddress = 601"));
    f.p.settings.chkLeaveBlankLinesInAddress = QStringLiteral("1");
    r = f.read(QStringLiteral("1002"));
    // The empty address1 and state keep their places as blank lines because
    // chkLeaveBlankLinesInAddress is 1.
    EXPECT_EQ(r.order.delCustomer.Address, QStringLiteral("22 Acacia Avenue\r\n\r\nManchester\r\n"));
    // The zip ab1 comes back upper case with a trailing blank, as AB1 followed by a space.
    EXPECT_EQ(r.order.delCustomer.Postcode, QStringLiteral("AB1 "));

    f.web.exec(QStringLiteral(
        "UPDATE addresses SET zip = NULL, name = 'O&#39;Brien', description = 'Mum''s' WHERE idAddress = 601"));
    f.p.settings.chkFormatPostcode = QStringLiteral("0");
    // With zip NULL and formatting off, the postcode is NA. The apostrophe reference in the name
    // and the doubled SQL quote in the description both come back as a backtick.
    r = f.read(QStringLiteral("1002"));
    EXPECT_EQ(r.order.delCustomer.Postcode, QStringLiteral("NA"));
    EXPECT_EQ(r.order.delCustomer.Name, QStringLiteral("O`Brien Surfer"));
    EXPECT_EQ(r.order.delCustomer.AddressTitle, QStringLiteral("Mum`s"));
}

TEST(WebOrderReader, ItStoreLinesComeFromTheSessionCart)
{
    ReaderFixture f(QStringLiteral("reader_itstore"));
    ASSERT_TRUE(f.opened);
    // INSERT IGNORE leaves an existing row with this id in place. The session cart row ties cart
    // 7002 to order 1002, and that tie is what the it-store read follows.
    f.web.exec(QStringLiteral(
        "INSERT IGNORE INTO gravik_data_it.gv_p_products (idProduct, sku, description, vatCode, PackSize1) "
        "VALUES (900004, 'IT-CABLE', 'USB cable', '1', 'EACH')"));
    f.web.exec(QStringLiteral("INSERT INTO dbSessionCart (idDbSessionCart, idOrder) VALUES (7002, 1002)"));
    Read r = f.read(QStringLiteral("1002"), QString(), QStringLiteral("1"));
    ASSERT_TRUE(r.success) << r.error.toStdString();
    // Only the one it-store line is read.
    EXPECT_EQ(r.totals.newLineNumber, 1);
    EXPECT_EQ(r.order.lines[1].ProductCode, QStringLiteral("IT-CABLE"));
}

TEST(WebOrderReader, FailuresGiveTheirTexts)
{
    ReaderFixture f(QStringLiteral("reader_failures"));
    ASSERT_TRUE(f.opened);
    Read r = f.read(QStringLiteral("999"));
    EXPECT_FALSE(r.success);
    // The expected text has two blanks before the dash.
    EXPECT_EQ(r.error, QStringLiteral("You have error opening the web order  - 999"));

    // A NULL quantity fails the line read with tracking code 1.22.
    f.web.exec(QStringLiteral("UPDATE cartRows SET quantity = NULL WHERE idDbSessionCart = 7002"));
    r = f.read(QStringLiteral("1002"));
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("Error tracking (1.22) \r\nInvalid use of Null")))
        << r.error.toStdString();

    // 999 lines are read; a 1000th fails the read.
    f.web.exec(QStringLiteral("DELETE FROM cartRows WHERE idDbSessionCart = 7002"));
    // seq_1_to_999 is a MariaDB sequence table with 999 rows, so this makes one cart row per
    // number.
    f.web.exec(QStringLiteral("INSERT INTO cartRows (idDbSessionCart, idProduct, quantity, unitPrice) "
                              "SELECT 7002, 900005, 1, 1.00 FROM seq_1_to_999"));
    r = f.read(QStringLiteral("1002"));
    EXPECT_TRUE(r.success) << r.error.toStdString();
    EXPECT_EQ(r.totals.newLineNumber, 999);
    // One more row makes 1000 lines, and the read fails with tracking code 1.19.
    f.web.exec(QStringLiteral(
        "INSERT INTO cartRows (idDbSessionCart, idProduct, quantity, unitPrice) VALUES (7002, 900005, 1, 1.00)"));
    r = f.read(QStringLiteral("1002"));
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("Error tracking (1.19) \r\nSubscript out of range")));

    // No open connection: the statement fails, the read fails.
    f.connection.close();
    r = f.read(QStringLiteral("1001"));
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("Error tracking (1.1) \r\n")));
}

TEST(WebOrderReader, DepartmentCodeOfTheOrderingUser)
{
    ReaderFixture f(QStringLiteral("reader_department"));
    ASSERT_TRUE(f.opened);
    // code starts as stale, so the first call shows that a user without a department clears it to
    // empty and still returns true.
    QString code = QStringLiteral("stale");
    ASSERT_TRUE(GetOrderDepartmentCode(f.connection, QStringLiteral("1001"), code));
    EXPECT_TRUE(code.isEmpty());
    // Department 5 is linked to user 3001, and after that the same call for order 1001 yields
    // MKTG.
    f.web.exec(QStringLiteral("INSERT INTO customers_departments VALUES (5, 'MKTG')"));
    f.web.exec(QStringLiteral("INSERT INTO customers_settings (idUser, department) VALUES (3001, 5)"));
    ASSERT_TRUE(GetOrderDepartmentCode(f.connection, QStringLiteral("1001"), code));
    EXPECT_EQ(code, QStringLiteral("MKTG"));
}

TEST(WebText, DecodesMarkupAndReferences)
{
    // Both spellings of br become CR LF.
    EXPECT_EQ(DecodeWebText(QStringLiteral("one<br>two<BR />three")), QStringLiteral("one\r\ntwo\r\nthree"));
    // <comma> becomes a comma, <b> is removed, and <p> becomes two CR LF pairs.
    EXPECT_EQ(DecodeWebText(QStringLiteral("a<comma>b<b>c<p>d")), QStringLiteral("a,bc\r\n\r\nd"));
    EXPECT_EQ(DecodeWebText(QStringLiteral("&#34;word&#34;")), QStringLiteral("'word'"));
    // &#62; becomes a question mark, &#163; becomes the pound sign, and &#39; is left as it is.
    EXPECT_EQ(DecodeWebText(QStringLiteral("&#62;&#163;&#39;")), QStringLiteral("?\u00a3&#39;"));
    // An encoded ampersand is decoded first, and the &#60; it forms is then decoded to <.
    EXPECT_EQ(DecodeWebText(QStringLiteral("&#38;#60;")), QStringLiteral("<"));
}

} // namespace
} // namespace quorvel
