/*
 * Tests the writer of the order import file and its saving. buildSpicerLinkText turns an order
 * into CRLF-separated records: a header, six address records CN, C1 to C4 and CP, one record per
 * order line, and an end record, each field ending with a backslash. An optional Status
 * out-argument reports any value that holds a line break, by field. SaveSpicerLinkFile writes the
 * text to the configured import folder and to a copy under a documents path, logging the failure
 * when silent and showing it otherwise.
 */
#include "orders/writers/SpicerLinkOrder.h"
#include "support/TestFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::TestProgram;

// Address2 holds two lines, and only the first, "Flat 2", reaches the file.
OrderRecords order(const QString& name, const QString& company)
{
    OrderRecords o;
    o.delCustomer.Name = name;
    o.delCustomer.CompanyName = company;
    o.delCustomer.Address1 = QStringLiteral("1 Road");
    o.delCustomer.Address2 = QStringLiteral("Flat 2\r\nBlock B");
    o.delCustomer.City = QStringLiteral("Town");
    o.delCustomer.County = QStringLiteral("Shire");
    o.delCustomer.Postcode = QStringLiteral("AB1 2CD");
    o.ordCustomer.CompanyName = QStringLiteral("Orderer Ltd");
    return o;
}

// Sections 1 to 6 by CRLF are the six address records; section 0, the header record, is skipped.
QString addressPart(const QString& text)
{
    return text.section(QStringLiteral("\r\n"), 1, 6);
}

TEST(SpicerLinkOrder, FourAddressLayouts)
{
    TestProgram p;
    struct Case {
        const char* name;
        const char* company;
        const char* expected;
    };
    const Case cases[] = {
        {"Ann", "", "CN=Ann\\\r\nC1=1 Road\\\r\nC2=Flat 2\\\r\nC3=Town\\\r\nC4=Shire\\\r\nCP=AB1 2CD\\"},
        {"Ann", "Co", "CN=Ann\\\r\nC1=Co\\\r\nC2=1 Road\\\r\nC3=Flat 2\\\r\nC4=Town\\\r\nCP=AB1 2CD\\"},
        {"   ", "Co", "CN=Co\\\r\nC1=1 Road\\\r\nC2=Flat 2\\\r\nC3=Town\\\r\nC4=Shire\\\r\nCP=AB1 2CD\\"},
        {"", " ", "CN=1 Road\\\r\nC1=1 Road\\\r\nC2=Flat 2\\\r\nC3=Town\\\r\nC4=Shire\\\r\nCP=AB1 2CD\\"},
    };
    for (const Case& c : cases) {
        OrderRecords o = order(QString::fromLatin1(c.name), QString::fromLatin1(c.company));
        EXPECT_EQ(addressPart(buildSpicerLinkText(p.ctx, QStringLiteral("1"), 0, o)), QString::fromLatin1(c.expected))
            << "name '" << c.name << "' company '" << c.company << "'";
    }
}

TEST(SpicerLinkOrder, LinesBackslashesAndTheEnd)
{
    TestProgram p;
    OrderRecords o = order(QStringLiteral("Ann"), QString());
    // A backslash ends a field, so inside a value it is written as a space: "A\B" becomes "A B".
    // LQ is pack size times quantity, 6 times 2 giving 12.
    o.lines[1].ProductCode = QStringLiteral("A\\B");
    o.lines[1].PackSize = 6;
    o.lines[1].QtyOrdered = 2;
    EXPECT_EQ(buildSpicerLinkText(p.ctx, QStringLiteral("45"), 1, o),
              QStringLiteral("FV=02\\OT=T\\OR=45\\\r\nCN=Ann\\\r\nC1=1 Road\\\r\nC2=Flat 2\\\r\nC3=Town\\\r\n"
                             "C4=Shire\\\r\nCP=AB1 2CD\\\r\nLP=A B\\LQ=12\\LR=1\\\r\nFM=END\\"));
    // Forced ordering company, only with a delivery name; the slot keeps it.
    p.settings.chkForceOrderingCompanyAsDeliveryCompany = QStringLiteral("1");
    // The order is passed by reference and changed. With a delivery name and this setting, its
    // delivery CompanyName is replaced by the ordering company's, and stays so after the call.
    buildSpicerLinkText(p.ctx, QStringLiteral("45"), 0, o);
    EXPECT_EQ(o.delCustomer.CompanyName, QStringLiteral("Orderer Ltd"));
}

TEST(SpicerLinkOrder, ALineBreakInAValueIsReportedByItsField)
{
    TestProgram p;
    struct Case {
        void (*spoil)(OrderRecords&);
        const char* field;
    };
    const Case cases[] = {
        {[](OrderRecords& o) { o.delCustomer.Name = QStringLiteral("Ann\r\nLP=X"); }, "delivery address field CN"},
        {[](OrderRecords& o) { o.delCustomer.Postcode = QStringLiteral("AB1\n2CD"); }, "delivery address field CP"},
        {[](OrderRecords& o) { o.delCustomer.Address2 = QStringLiteral("Flat\r2\r\nBlock B"); },
         "delivery address field C2"},
        {[](OrderRecords& o) { o.lines[1].ProductCode = QStringLiteral("A\nB"); }, "product code of line 1"},
    };
    for (const Case& c : cases) {
        OrderRecords o = order(QStringLiteral("Ann"), QString());
        c.spoil(o);
        Status check = Status::success();
        buildSpicerLinkText(p.ctx, QStringLiteral("45"), 1, o, &check);
        EXPECT_FALSE(check) << c.field;
        EXPECT_TRUE(check.errorText().contains(QLatin1String(c.field))) << check.errorText().toStdString();
    }
    // Address line 2 gives only its first line, so later lines may break.
    OrderRecords fine = order(QStringLiteral("Ann"), QString());
    // Starts as a failure, so the check passing shows that a clean build writes success rather
    // than only writing failures. The later lines of Address2 are not checked, since they are
    // never written.
    Status check = Status::failure(QStringLiteral("not yet checked"));
    buildSpicerLinkText(p.ctx, QStringLiteral("45"), 0, fine, &check);
    EXPECT_TRUE(check) << check.errorText().toStdString();
    Status idCheck = Status::success();
    // The order id is checked as well, and reported as "order id".
    buildSpicerLinkText(p.ctx, QStringLiteral("4\n5"), 0, fine, &idCheck);
    EXPECT_TRUE(idCheck.errorText().contains(QLatin1String("order id")));
}

TEST(SpicerLinkOrder, FileNames)
{
    // The extension is the id's last two digits, padded to three: 7 gives 007, 130 gives 030 and
    // 1245 gives 045.
    EXPECT_EQ(spicerLinkFileName(QStringLiteral("7")), QStringLiteral("ORIMPORT.007"));
    EXPECT_EQ(spicerLinkFileName(QStringLiteral("130")), QStringLiteral("ORIMPORT.030"));
    EXPECT_EQ(spicerLinkFileName(QStringLiteral("1245")), QStringLiteral("ORIMPORT.045"));
}

TEST(SpicerLinkOrder, SavesBothCopiesOrSaysWhyNot)
{
    TestProgram p;
    // A backslash in the configured folder is taken as a path separator, and the missing folders
    // are created.
    p.settings.txtSpicersURL = p.folder() + QStringLiteral("/import\\deep");
    ASSERT_TRUE(SaveSpicerLinkFile(p.ctx, QStringLiteral("FM=END\\"), QStringLiteral("9"),
                                   p.folder() + QStringLiteral("/docs")));
    EXPECT_EQ(testing::readFileBytes(p.folder() + QStringLiteral("/import/deep/ORIMPORT.009")), QByteArray("FM=END\\"));
    EXPECT_EQ(testing::readFileBytes(p.folder() + QStringLiteral("/docs/SpicerLink/ORIMPORT.009")),
              QByteArray("FM=END\\"));
    // Saving also creates a backup folder beside the copy.
    EXPECT_TRUE(QFile::exists(p.folder() + QStringLiteral("/docs/SpicerLink/backup")));

    // A plain file where a folder must be makes the save fail with the system's "Not a directory".
    QFile blocker(p.folder() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    p.settings.txtSpicersURL = p.folder() + QStringLiteral("/file/import");
    // Unattended: logged with the system's reason, which also comes back
    // for the order's error text; nothing is shown.
    QString failure;
    // The fifth argument marks the call as silent, and the sixth receives the failure text.
    EXPECT_FALSE(SaveSpicerLinkFile(p.ctx, QStringLiteral("x"), QStringLiteral("9"), p.folder(), true, &failure));
    EXPECT_TRUE(p.person.messages.isEmpty());
    EXPECT_TRUE(failure.contains(p.folder() + QStringLiteral("/file/import/ORIMPORT.009: Not a directory")))
        << failure.toStdString();
    EXPECT_TRUE(
        QString::fromLatin1(p.logBytes()).contains(QStringLiteral(" SpicerLink order file not written: ") + failure));
    // Run by hand: shown.
    EXPECT_FALSE(SaveSpicerLinkFile(p.ctx, QStringLiteral("x"), QStringLiteral("9"), p.folder()));
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_EQ(p.person.messages[0], failure);
}

} // namespace
} // namespace quorvel
