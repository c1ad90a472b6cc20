/*
 * Tests ContractPricesDocument, which builds one account's XML for the platform. It writes a
 * header with the failure address, priority and account, one ContractDetails block per accepted
 * addDetails call, and a closing line added by finish. Every line ends in CR LF and there is no
 * declaration. The calls must come in order: construct, add details, finish, then read bytes;
 * adding after finish is refused. Values are escaped so the bytes stay ASCII, and characters XML
 * cannot hold are dropped and later reported by logDropped. contractPricesFileName, also tested
 * here, builds the file name from kind, account, database and time.
 */
#include "twoway/ContractPricesDocument.h"

#include "support/TestFolder.h"

#include <QDomDocument>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::TestProgram;

TEST(ContractPricesDocument, HeaderBlocksAndClosingLineByteForByte)
{
    // The constructor takes the failure address, then the priority, then the account.
    ContractPricesDocument doc(QStringLiteral("prices@example.com"), QStringLiteral("0"), QStringLiteral("AB12"));
    // The third argument sets OnContract: true writes 1, false writes 0.
    EXPECT_TRUE(doc.addDetails(QStringLiteral("P1"), QStringLiteral("2.5"), true));
    EXPECT_TRUE(doc.addDetails(QStringLiteral("P2"), QStringLiteral("3"), false));
    doc.finish();
    // No trailing CR LF follows the closing tag.
    EXPECT_EQ(doc.bytes(), QByteArray("<ContractPrices>\r\n"
                                      "<FailureEmailAddress>prices@example.com</FailureEmailAddress>\r\n"
                                      "<ContractPriority>0</ContractPriority>\r\n"
                                      "<BackOfficeAccount>AB12</BackOfficeAccount>\r\n"
                                      "<ContractDetails>\r\n"
                                      "<ProductCode>P1</ProductCode>\r\n"
                                      "<SellNet>2.5</SellNet>\r\n"
                                      "<OnContract>1</OnContract>\r\n"
                                      "</ContractDetails>\r\n"
                                      "<ContractDetails>\r\n"
                                      "<ProductCode>P2</ProductCode>\r\n"
                                      "<SellNet>3</SellNet>\r\n"
                                      "<OnContract>0</OnContract>\r\n"
                                      "</ContractDetails>\r\n"
                                      "</ContractPrices>"));
    // detailCount counts only the blocks that were accepted.
    EXPECT_EQ(doc.detailCount(), 2);
}

TEST(ContractPricesDocument, AccountWithoutPricesStillGetsHeaderAndClosingLine)
{
    ContractPricesDocument doc(QString(), QStringLiteral("5"), QStringLiteral("X1"));
    // A product code that is blank, or only spaces, adds no block and returns false.
    EXPECT_FALSE(doc.addDetails(QStringLiteral("   "), QStringLiteral("1"), true));
    EXPECT_FALSE(doc.addDetails(QString(), QStringLiteral("1"), true));
    doc.finish();
    // A second finish adds no second closing line.
    doc.finish();
    EXPECT_FALSE(doc.addDetails(QStringLiteral("late"), QStringLiteral("1"), true));
    EXPECT_EQ(doc.bytes(), QByteArray("<ContractPrices>\r\n"
                                      "<FailureEmailAddress></FailureEmailAddress>\r\n"
                                      "<ContractPriority>5</ContractPriority>\r\n"
                                      "<BackOfficeAccount>X1</BackOfficeAccount>\r\n"
                                      "</ContractPrices>"));
    EXPECT_EQ(doc.detailCount(), 0);
}

TEST(ContractPricesDocument, OrdinaryValuesKeepTheirFamiliarEscapes)
{
    ContractPricesDocument doc(QStringLiteral("a&b@x.com"), QStringLiteral("0"), QStringLiteral("M&S"));
    // Characters outside ASCII become decimal references, e.g. U+00A3 becomes &#163; and U+20AC
    // becomes &#8364;.
    doc.addDetails(QStringLiteral("\u00a310 \u20ac"), QStringLiteral("1"), true);
    doc.finish();
    EXPECT_TRUE(doc.bytes().contains("<FailureEmailAddress>a&amp;b@x.com</FailureEmailAddress>"));
    EXPECT_TRUE(doc.bytes().contains("<BackOfficeAccount>M&amp;S</BackOfficeAccount>"));
    EXPECT_TRUE(doc.bytes().contains("<ProductCode>&#163;10 &#8364;</ProductCode>"));
}

// Whatever a value holds, a standard parser reads the document back to the
// values put in (control characters XML forbids are the one loss, logged).
TEST(ContractPricesDocument, HostileValuesReadBackExactly)
{
    const QString account = QStringLiteral("A<B>&\"'`\u00b0\u00a0\u00e9/\\");
    // The trailing CR must read back as CR. Under XML line-end normalisation a raw CR would come
    // back as LF, so the writer has to emit it as a character reference.
    const QString code = QStringLiteral("12\" <rule> & \u00e9t\u00e9 \u4e2d\U0001F600\r");
    // Unescaped, this address would close its element early and inject a new one.
    const QString address = QStringLiteral("</FailureEmailAddress><x>");
    ContractPricesDocument doc(address, QStringLiteral("<1>"), account);
    doc.addDetails(code, QStringLiteral("0.99"), true);
    // The literal is split so the hex escape stops at \x07 and does not swallow the "e" that
    // follows. U+0007 is not allowed in XML 1.0, so it is dropped, and the code reads back as
    // "bellend".
    doc.addDetails(QStringLiteral("bell\x07"
                                  "end"),
                   QStringLiteral("1"), false);
    doc.finish();

    // Every byte is checked, whatever characters the values held.
    for (const char c : doc.bytes())
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "the bytes are ASCII whatever the values";
    QDomDocument dom;
    QString error;
    ASSERT_TRUE(dom.setContent(doc.bytes(), &error)) << error.toStdString();
    const QDomElement root = dom.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("ContractPrices"));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("FailureEmailAddress")).text(), address);
    EXPECT_EQ(root.firstChildElement(QStringLiteral("ContractPriority")).text(), QStringLiteral("<1>"));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("BackOfficeAccount")).text(), account);
    const QDomNodeList details = root.elementsByTagName(QStringLiteral("ContractDetails"));
    ASSERT_EQ(details.size(), 2);
    EXPECT_EQ(details.at(0).firstChildElement(QStringLiteral("ProductCode")).text(), code);
    EXPECT_EQ(details.at(0).firstChildElement(QStringLiteral("SellNet")).text(), QStringLiteral("0.99"));
    EXPECT_EQ(details.at(0).firstChildElement(QStringLiteral("OnContract")).text(), QStringLiteral("1"));
    EXPECT_EQ(details.at(1).firstChildElement(QStringLiteral("ProductCode")).text(), QStringLiteral("bellend"));
    EXPECT_EQ(details.at(1).firstChildElement(QStringLiteral("OnContract")).text(), QStringLiteral("0"));

    TestProgram p;
    // logDropped writes one line naming the file, the count of dropped characters and each code
    // point.
    doc.logDropped(p.ctx, QStringLiteral("X-1_replace_prices.xml"));
    EXPECT_TRUE(p.logBytes().contains("X-1_replace_prices.xml: dropped 1 character(s)"));
    EXPECT_TRUE(p.logBytes().contains("U+0007"));
}

TEST(ContractPricesDocument, FileNameCarriesAccountStampAndKind)
{
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString account = QStringLiteral("AB/12\\3");
    // The slash and backslash are removed from the account in the name, and the time is written as
    // yyyyMMddhhmmss. The fourth argument true leaves the database out; false puts "shop_12_" in
    // front.
    EXPECT_EQ(contractPricesFileName(ContractPricesKind::Replace, account, QStringLiteral("shop_12"), true, now),
              QStringLiteral("AB123-20260304050607_replace_prices.xml"));
    EXPECT_EQ(contractPricesFileName(ContractPricesKind::Replace, account, QStringLiteral("shop_12"), false, now),
              QStringLiteral("shop_12_AB123-20260304050607_replace_prices.xml"));
    EXPECT_EQ(contractPricesFileName(ContractPricesKind::Amend, account, QStringLiteral("shop_12"), true, now),
              QStringLiteral("AB123-20260304050607_amend_prices.xml"));
    EXPECT_EQ(contractPricesKindWord(ContractPricesKind::Amend), QStringLiteral("amend"));
    EXPECT_EQ(contractPricesKindWord(ContractPricesKind::Replace), QStringLiteral("replace"));
}

} // namespace
} // namespace quorvel
