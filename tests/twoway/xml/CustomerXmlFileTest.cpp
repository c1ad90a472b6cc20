/*
 * Exercises the reader that turns a customer XML document into XmlCustomer values. load parses the
 * whole document, customerCount gives the number of Customer elements found, and read(i, c) fills
 * one customer's record and lists, returning a Status whose error text explains a failed read.
 * readAll and readOne drive that load, count and read sequence, so each test only states its XML
 * and the values it expects. The tests pin down how element order, letter case and repeated
 * elements decide a field, where customers may sit in the tree, how a discount that is no number
 * fails only its own customer, and what a failed load leaves behind.
 */
#include "twoway/xml/CustomerXmlFile.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The customers of a document, each read; a failed read is recorded in `problems`.
struct Read {
    // Holds every customer read, including those whose read failed, so customers[i] and
    // problems[i] describe the same Customer element.
    QList<XmlCustomer> customers;
    // An empty string for a read that succeeded, otherwise the Status's error text; readAll
    // appends one entry per customer either way.
    QStringList problems;
};

// Loads the document and reads customers 0 to customerCount()-1 in turn. A document that does not
// load is recorded as a test failure, and the empty Read returned then makes the callers' size
// checks fail rather than index out of range.
Read readAll(const QByteArray& xml)
{
    CustomerXmlFile file;
    QString reason;
    Read out;
    if (!file.load(xml, reason)) {
        ADD_FAILURE() << "does not load: " << reason.toStdString();
        return out;
    }
    // A failed read still appends the customer it filled, which lets the discount test see fields
    // that come after the bad value.
    for (int i = 0; i < file.customerCount(); ++i) {
        XmlCustomer c;
        const Status s = file.read(i, c);
        // A Status tests true on success, so a good read adds an empty problem.
        out.problems << (s ? QString() : s.errorText());
        out.customers << c;
    }
    return out;
}

// Wraps the given children in one Customer under a Customers root, and expects exactly one
// customer read without a problem. value(0) gives a default XmlCustomer when none was read, so a
// broken document shows up as failed expectations rather than a crash.
XmlCustomer readOne(const QByteArray& customerChildren)
{
    const Read r = readAll("<Customers><Customer>" + customerChildren + "</Customer></Customers>");
    EXPECT_EQ(r.customers.size(), 1);
    EXPECT_EQ(r.problems.value(0), QString());
    return r.customers.value(0);
}

TEST(CustomerXmlFile, AWholeCustomerFillsItsRecordAndItsFiveLists)
{
    const XmlCustomer c = readOne(R"(
        <BackOfficeAccount>ACC1</BackOfficeAccount>
        <DefaultPaymentMethod>Card</DefaultPaymentMethod>
        <FirstName>Ann</FirstName><LastName>Lee</LastName>
        <CompanyName>Lee &amp; Co</CompanyName><Telephone>0113</Telephone><Email>ann@lee.com</Email>
        <Fax>0114</Fax><Mobile>07700</Mobile><RECEIVENEWSLETTER>Y</RECEIVENEWSLETTER>
        <Password>secret1</Password><Gender>F</Gender><Active>Y</Active>
        <CostCentre><Code>CC1</Code><Description>Sales</Description></CostCentre>
        <InvoiceAddress><Description>Head office</Description><Address1>1 High St</Address1>
          <Address2>Unit 4</Address2><Address3>Park</Address3><City>Leeds</City><County>Yorks</County>
          <POSTCODE>LS1 1AA</POSTCODE><CountryCode>uk</CountryCode></InvoiceAddress>
        <DiscountMatrix><DiscountLetter>A</DiscountLetter><DiscountPercentage>12.5</DiscountPercentage>
          <DiscountType>1</DiscountType><DiscountCatalogue>7</DiscountCatalogue></DiscountMatrix>
        <DeliveryAddress><Description>Depot</Description><Address1>2 Low St</Address1><City>York</City>
          <Postcode>YO1 1AA</Postcode><CountryCode>FR</CountryCode><DeliveryBranchCode>D1</DeliveryBranchCode>
        </DeliveryAddress>
        <OtherUser><FirstName>Bob</FirstName><LastName>Ray</LastName><Email>bob@lee.com</Email>
          <Mobile>07800</Mobile><Password>pw</Password><Gender>M</Gender><Active>yes</Active></OtherUser>
        <GroupContracts><ContractID>Trade</ContractID><ContractID>Schools</ContractID></GroupContracts>)");

    // Name joins FirstName, a blank and LastName; the &amp; entity arrives as a plain ampersand;
    // the customer's RECEIVENEWSLETTER of Y becomes 1, and its Active of Y becomes the text -1.
    CustomerRecord want;
    want.AccountCode = "ACC1";
    want.DefaultPaymentMethod = "Card";
    want.Name = "Ann Lee";
    want.CompanyName = "Lee & Co";
    want.Telephone = "0113";
    want.Email = "ann@lee.com";
    want.Fax = "0114";
    want.Mobile = "07700";
    want.ReceiveNewsletter = 1;
    want.Password = "secret1";
    want.Gender = "F";
    want.Active = "-1";
    want.AddressDescription = "Head office";
    want.Address1 = "1 High St";
    want.Address2 = "Unit 4";
    want.Address3 = "Park";
    want.City = "Leeds";
    want.County = "Yorks";
    // Address joins Address1, Address2, Address3, City and County with CRLF, in that order; the
    // postcode and country stay only in their own fields.
    want.Address = "1 High St\r\nUnit 4\r\nPark\r\nLeeds\r\nYorks";
    want.Postcode = "LS1 1AA";
    // The lower-case uk of the document is stored as GB.
    want.CountryCode = "GB";
    want.DeliveryAddressRefs = QStringList{QString()};
    EXPECT_EQ(c.record, want);

    // The cost centre has no Active element in the XML, yet it reads with Active 1.
    EXPECT_EQ(c.costCentres, (CostCentreList{{"CC1", "Sales", 1}}));
    // Only the percentage is turned into a number, 12.5; the type and catalogue stay as the texts
    // 1 and 7.
    EXPECT_EQ(c.discounts, (DiscountMatrixList{{"A", 12.5, "1", "7"}}));
    ASSERT_EQ(c.deliveryAddresses.size(), 1);
    // A delivery address is a record of its own. It takes the customer's account code, read before
    // it, plus its own address fields; its whole-address Address stays empty, and its FR country
    // code is kept as read.
    CustomerRecord depot;
    depot.AccountCode = "ACC1";
    depot.AddressDescription = "Depot";
    depot.Address1 = "2 Low St";
    depot.City = "York";
    depot.Postcode = "YO1 1AA";
    depot.CountryCode = "FR";
    depot.DeliveryBranchCode = "D1";
    EXPECT_EQ(c.deliveryAddresses[0], depot);
    ASSERT_EQ(c.otherUsers.size(), 1);
    // A further user keeps its own name, contact and login fields but gets no account code, and
    // its Active text yes is kept unconverted, unlike the customer's.
    CustomerRecord bob;
    bob.Name = "Bob Ray";
    bob.Email = "bob@lee.com";
    bob.Mobile = "07800";
    bob.Password = "pw";
    bob.Gender = "M";
    bob.Active = "yes";
    bob.ReceiveNewsletter = 1; // the customer's, as read before the block
    EXPECT_EQ(c.otherUsers[0], bob);
    EXPECT_EQ(c.groupContracts, (QStringList{"Trade", "Schools"}));
}

TEST(CustomerXmlFile, ElementOrderAndLetterCaseDecideWhatIsRead)
{
    // field picks the one value a case checks out of the XmlCustomer read from that case's
    // children.
    struct Case {
        const char* name;
        QByteArray children;
        std::function<QString(const XmlCustomer&)> field;
        QString want;
    };
    // Traced examples: a LastName with no FirstName gives a leading blank; a FirstName after a
    // LastName sets Name anew, and a further LastName is added after a blank; Address1 drops the
    // City read before it, so 1 High St followed by County Y gives 1 High St, CRLF, Y; only a
    // CountryCode of exactly uk, in any letter case, becomes GB, so UK with a trailing blank
    // stays. Blank payment methods become Account.
    const Case cases[] = {
        {"last name alone", "<LastName>Lee</LastName>", [](auto& c) { return c.record.Name; }, " Lee"},
        {"first name after last replaces it", "<LastName>Lee</LastName><FirstName>Ann</FirstName>",
         [](auto& c) { return c.record.Name; }, "Ann"},
        {"two last names", "<FirstName>A</FirstName><LastName>B</LastName><LastName>C</LastName>",
         [](auto& c) { return c.record.Name; }, "A B C"},
        {"later simple element wins", "<Email>a@b.com</Email><Email>c@d.com</Email>",
         [](auto& c) { return c.record.Email; }, "c@d.com"},
        {"address2 without address1", "<InvoiceAddress><Address2>Unit 4</Address2></InvoiceAddress>",
         [](auto& c) { return c.record.Address; }, "\r\nUnit 4"},
        {"address1 starts the address anew",
         "<InvoiceAddress><City>Leeds</City><Address1>1 High St</Address1><County>Y</County></InvoiceAddress>",
         [](auto& c) { return c.record.Address; }, "1 High St\r\nY"},
        {"postcode in mixed case", "<InvoiceAddress><Postcode>LS1</Postcode></InvoiceAddress>",
         [](auto& c) { return c.record.Postcode; }, "LS1"},
        {"countrycode in lower case is another element",
         "<InvoiceAddress><countrycode>uk</countrycode></InvoiceAddress>", [](auto& c) { return c.record.CountryCode; },
         ""},
        {"UK with a blank stays", "<InvoiceAddress><CountryCode>UK </CountryCode></InvoiceAddress>",
         [](auto& c) { return c.record.CountryCode; }, "UK "},
        {"other country codes stay as read", "<InvoiceAddress><CountryCode>ie</CountryCode></InvoiceAddress>",
         [](auto& c) { return c.record.CountryCode; }, "ie"},
        {"newsletter in lower case, Y", "<receivenewsletter>Y</receivenewsletter>",
         [](auto& c) { return QString::number(c.record.ReceiveNewsletter); }, "1"},
        {"customer newsletter y", "<RECEIVENEWSLETTER>y</RECEIVENEWSLETTER>",
         [](auto& c) { return QString::number(c.record.ReceiveNewsletter); }, "0"},
        {"other user newsletter y", "<OtherUser><receivenewsletter>y</receivenewsletter></OtherUser>",
         [](auto& c) { return QString::number(c.otherUsers.value(0).ReceiveNewsletter); }, "1"},
        {"other user before the customer's newsletter", "<OtherUser/><RECEIVENEWSLETTER>Y</RECEIVENEWSLETTER>",
         [](auto& c) { return QString::number(c.otherUsers.value(0).ReceiveNewsletter); }, "0"},
        {"customer active y", "<Active>y</Active>", [](auto& c) { return c.record.Active; }, "0"},
        {"customer without active", "", [](auto& c) { return c.record.Active; }, ""},
        {"other user active y", "<OtherUser><Active>y</Active></OtherUser>",
         [](auto& c) { return c.otherUsers.value(0).Active; }, "y"},
        {"delivery address before the account", "<DeliveryAddress/><BackOfficeAccount>A1</BackOfficeAccount>",
         [](auto& c) { return c.deliveryAddresses.value(0).AccountCode + "|" + c.record.AccountCode; }, "|A1"},
        {"delivery address keeps no whole address",
         "<DeliveryAddress><Address1>1</Address1><City>2</City><CountryCode>Uk</CountryCode></DeliveryAddress>",
         [](auto& c) { return c.deliveryAddresses.value(0).Address + "|" + c.deliveryAddresses.value(0).CountryCode; },
         "|GB"},
        {"cost centre name after description", "<CostCentre><Description>D</Description><Name>N</Name></CostCentre>",
         [](auto& c) { return c.costCentres.value(0).Description; }, "N"},
        {"empty cost centre", "<CostCentre/>",
         [](auto& c) { return c.costCentres.value(0).Description + QString::number(c.costCentres.value(0).Active); },
         "1"},
        {"payment method of blanks", "<DefaultPaymentMethod>   </DefaultPaymentMethod>",
         [](auto& c) { return c.record.DefaultPaymentMethod; }, "Account"},
        {"no payment method", "", [](auto& c) { return c.record.DefaultPaymentMethod; }, "Account"},
        {"blanks around a value stay", "<CompanyName>  Lee  </CompanyName>",
         [](auto& c) { return c.record.CompanyName; }, "  Lee  "},
        {"other elements, text and comments are passed over",
         "text<!-- c --><Unknown>x</Unknown><Email>a@b.com</Email>", [](auto& c) { return c.record.Email; }, "a@b.com"},
        {"hostile text", "<CompanyName>O'Neil \"&amp;\" &lt;Sons&gt; Zoë € 漢</CompanyName>",
         [](auto& c) { return c.record.CompanyName; }, QString::fromUtf8("O'Neil \"&\" <Sons> Zoë € 漢")},
    };
    // Each case parses its own document, and its name is printed when the value differs.
    for (const Case& c : cases)
        EXPECT_EQ(c.field(readOne(c.children)), c.want) << c.name;
}

// Customer elements are found under any parent and at any depth, and come back in document order.
TEST(CustomerXmlFile, EveryCustomerAtAnyDepthInDocumentOrder)
{
    const Read r = readAll(R"(<?xml version="1.0" encoding="UTF-8"?>
        <Export><Customer><BackOfficeAccount>A</BackOfficeAccount></Customer>
        <Group><Customer><BackOfficeAccount>B</BackOfficeAccount></Customer></Group>
        <Customer><BackOfficeAccount>C</BackOfficeAccount></Customer></Export>)");
    QStringList accounts;
    for (const XmlCustomer& c : r.customers)
        accounts << c.record.AccountCode;
    EXPECT_EQ(accounts, (QStringList{"A", "B", "C"}));

    // An element with another name, here Client, is not a customer, so nothing is read.
    EXPECT_TRUE(readAll("<Customers><Client/></Customers>").customers.isEmpty());
}

TEST(CustomerXmlFile, ADiscountThatIsNoNumberFailsItsCustomerAfterTheWholeCustomerIsRead)
{
    // problem is the expected read error, or empty when the discount is accepted.
    struct Case {
        QByteArray discount;
        QString problem;
    };
    // A bad value is named with its text in quotes. A missing DiscountType counts as empty text,
    // so it fails too, while a catalogue of blanks passes, and a percentage with blanks around it
    // and an exponent parses.
    const Case cases[] = {
        {"<DiscountPercentage></DiscountPercentage><DiscountType>1</DiscountType>",
         "DiscountPercentage \"\" is not a number"},
        {"<DiscountPercentage>ten</DiscountPercentage><DiscountType>1</DiscountType>",
         "DiscountPercentage \"ten\" is not a number"},
        // Whatever the machine's locale: "." only.
        {"<DiscountPercentage>12,5</DiscountPercentage><DiscountType>1</DiscountType>",
         "DiscountPercentage \"12,5\" is not a number"},
        {"<DiscountPercentage>5</DiscountPercentage>", "DiscountType \"\" is not a number"},
        {"<DiscountPercentage>5</DiscountPercentage><DiscountType>1,2)</DiscountType>",
         "DiscountType \"1,2)\" is not a number"},
        {"<DiscountPercentage>5</DiscountPercentage><DiscountType>1</DiscountType>"
         "<DiscountCatalogue>5 OR 1</DiscountCatalogue>",
         "DiscountCatalogue \"5 OR 1\" is not a number"},
        {"<DiscountPercentage>5</DiscountPercentage><DiscountType>1</DiscountType>"
         "<DiscountCatalogue>  </DiscountCatalogue>",
         ""},
        {"<DiscountPercentage> 2.5e1 </DiscountPercentage><DiscountType>2</DiscountType>", ""},
    };
    // The account comes after the DiscountMatrix, so reading A1 shows the read went on to the end
    // of the customer even when the discount failed.
    for (const Case& c : cases) {
        const Read r = readAll("<C><Customer><DiscountMatrix>" + c.discount
                               + "</DiscountMatrix><BackOfficeAccount>A1</BackOfficeAccount></Customer></C>");
        ASSERT_EQ(r.customers.size(), 1);
        EXPECT_EQ(r.problems[0], c.problem) << c.discount.constData();
        EXPECT_EQ(r.customers[0].record.AccountCode, "A1");
    }
    // 2.5e1 with blanks around it is read as 25.0.
    const Read r = readAll("<C><Customer><DiscountMatrix><DiscountPercentage> 2.5e1 </DiscountPercentage>"
                           "</DiscountMatrix></Customer></C>");
    EXPECT_EQ(r.customers[0].discounts[0].DiscountPercentage, 25.0);
}

TEST(CustomerXmlFile, AFileThatIsNotXmlGivesTheReasonAndNoCustomers)
{
    CustomerXmlFile file;
    QString reason;
    // A self-closed Customer counts as one customer.
    ASSERT_TRUE(file.load("<Customers><Customer/></Customers>", reason));
    EXPECT_EQ(file.customerCount(), 1);
    // An unclosed Customer fails the load. The reason gives the line of the fault, and the
    // customers of the earlier load are no longer counted.
    EXPECT_FALSE(file.load("<Customers><Customer></Customers>", reason));
    EXPECT_TRUE(reason.contains("line 1")) << reason.toStdString();
    EXPECT_EQ(file.customerCount(), 0);
    // An empty document fails to load as well.
    EXPECT_FALSE(file.load("", reason));
}

} // namespace
} // namespace quorvel
