#include "core/TextFile.h"
#include "orders/writers/ProfSOrderCsv.h"
#include "support/TestFolder.h"
#include "support/TestFtpServer.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::TestProgram;

struct Split {
    QList<ProfSProductLine> lines;
    QString carriage;
    // suffix/item/code/quantity/total per row
    QStringList expected;
};

QStringList rowsOf(const QList<ProfSProductLine>& lines, const QString& carriage)
{
    QList<double> values;
    QStringList out;
    for (const ProfSRow& r : splitProfSOrder(lines, carriage, values))
        out << QStringLiteral("%1/%2/%3/%4/%5")
                   .arg(r.subOrder)
                   .arg(r.lineItemId)
                   .arg(r.code)
                   .arg(r.quantity)
                   .arg(values[r.subOrder]);
    return out;
}

TEST(ProfSOrderCsv, SubOrdersStayBelowTheLimit)
{
    const Split cases[] = {
        // 5 x 2.50 = 12.50: one row in sub-order 0.
        {{{"A", 5, 2.5}}, "", {"0/1/A/5/12.5"}},
        // 10 x 4.00 = 40: a fifth unit would reach 20.00.
        {{{"B", 10, 4.0}}, "", {"1/1/B/4/16", "2/1/B/4/16", "3/1/B/2/8"}},
        // A unit of 18.00 or more opens a sub-order of its own; sub-order 1 has no row.
        {{{"BIG", 1, 18.0}}, "", {"2/1/BIG/1/18"}},
        {{{"BIG", 2, 25.0}, {"S", 1, 1.0}}, "", {"2/1/BIG/1/25", "3/1/BIG/1/25", "4/1/S/1/1"}},
        // Two lines in one sub-order: item ids 1 and 2, same suffix.
        {{{"A", 1, 3.0}, {"B", 2, 2.0}}, "", {"0/1/A/1/7", "0/2/B/2/7"}},
        // The carriage code (any case) and a line without units give no row,
        // and the lines after them still do.
        {{{"A", 1, 3.0}, {"DEL", 1, 5.0}, {"Z", 0, 1.0}, {"B", 1, 2.0}}, "del", {"0/1/A/1/5", "0/2/B/1/5"}},
        // A line that does not fit starts in a new sub-order and fills it on.
        {{{"A", 4, 4.0}, {"B", 3, 1.5}}, "", {"1/1/A/4/17.5", "1/2/B/1/17.5", "2/1/B/2/3"}},
        {{}, "", {}},
    };
    for (const Split& c : cases)
        EXPECT_EQ(rowsOf(c.lines, c.carriage), c.expected) << c.expected.join(QLatin1Char(' ')).toStdString();
}

OrderHeader header()
{
    OrderHeader h;
    h.OrderDate = QDateTime(QDate(2026, 12, 5), QTime(14, 30));
    h.PORef = QStringLiteral("A,B");
    h.DespatchNotes = QStringLiteral("Ring, then wait");
    return h;
}

ProfSDelivery delivery()
{
    return {{"Ann Buyer", "Unit 7, Canal Wharf", "Line two\r\nLine three", "Wakefield", "W Yorks", ""},
            "WF1 2XX", "GB"};
}

TEST(ProfSOrderCsv, ByteExactRowsWithCommasAndLineBreaksKeptOutOfTheColumns)
{
    const QString csv = buildProfSOrderCsv(QStringLiteral("1001"), {{"PEN", 3, 0.35}, {"PAD", 2, 9.99}}, header(),
                                           delivery(), QString());
    const QString fixed = QStringLiteral(
        ",0.0,,S,PO Ref: AB - Ring then wait,Ann Buyer,Unit 7  Canal Wharf,Line two Line three,Wakefield,W Yorks,,"
        "WF1 2XX,GB,,,,,");
    EXPECT_EQ(csv,
              QStringLiteral("Order_Reference,Order_Suffix,Created_Date,Line_Item_Id,Product_Code,Quantity,Item_Price,"
                             "Line_List_Price,Shipping_charge,Total_Price,VAT,Package_weight,Carriage_Option_Code,"
                             "Despatch_Message,Contact_Name,Delivery_Address_1,Delivery_Address_2,Delivery_Address_3,"
                             "Delivery_Address_4,Delivery_Address_5,Delivery_Post_Code,Delivery_Country_Code,Phone_Day,"
                             "Phone_Evening,Email_Address,Payment_Method,Currency_Symbol\r\n")
                  + QStringLiteral("1001,1,2026-12-05,1,PEN,3,0.35,1.05,0.0,11.04") + fixed
                  + QStringLiteral("\r\n1001,1,2026-12-05,2,PAD,1,9.99,9.99,0.0,11.04") + fixed
                  + QStringLiteral("\r\n1001,2,2026-12-05,1,PAD,1,9.99,9.99,0.0,9.99") + fixed);
    for (const QString& row : csv.split(QStringLiteral("\r\n")))
        EXPECT_EQ(row.count(QLatin1Char(',')), 26) << row.toStdString();

    OrderHeader noPo = header();
    noPo.PORef.clear();
    EXPECT_TRUE(buildProfSOrderCsv(QStringLiteral("9"), {{"X", 1, 1.0}}, noPo, delivery(), QString())
                    .contains(QStringLiteral(",S,Ring then wait,Ann Buyer,")));
    // No product rows: the header row alone.
    EXPECT_FALSE(buildProfSOrderCsv(QStringLiteral("9"), {}, noPo, delivery(), QString()).contains(QLatin1Char('\n')));
}

TEST(ProfSOrderCsv, NoFeedMeansNothingToSendAndBadCodesStopTheFile)
{
    TestProgram p;
    const QList<ProfSProductLine> lines{{"PEN", 1, 1.0}};
    EXPECT_TRUE(WriteProfSOrderCsv(p.ctx, lines, QStringLiteral("5"), QStringLiteral("127.0.0.1:1"),
                                   QStringLiteral("user"), QString(), header(), delivery(), QString(), p.folder()));
    EXPECT_FALSE(QFile::exists(p.folder() + QStringLiteral("/ProfS_5.csv")));

    // Nothing is written or sent for a code that would shift the row: the
    // ProfS feed on a closed port would show a message if reached.
    QString failure;
    EXPECT_FALSE(WriteProfSOrderCsv(p.ctx, {{"PEN", 1, 1.0}, {"PEN,9", 1, 1.0}}, QStringLiteral("5"),
                                    QStringLiteral("127.0.0.1:1"), QStringLiteral("user"), QStringLiteral("pw"),
                                    header(), delivery(), QString(), p.folder(), &failure));
    EXPECT_FALSE(QFile::exists(p.folder() + QStringLiteral("/ProfS_5.csv")));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("The product code of line 2 \"PEN,9\" holds a comma")))
        << failure.toStdString();
    EXPECT_TRUE(p.person.messages.isEmpty());
}

TEST(ProfSOrderCsv, UploadsIntoOrderImportAndShowsAFailedUpload)
{
    testing::TestFtpServer ftp;
    ASSERT_TRUE(ftp.ready());
    const QString& root = ftp.root;
    const QString& server = ftp.server();
    const QString& login = ftp.login;
    const QString& password = ftp.password;
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("OrderImport")));

    TestProgram p;
    const QString id = QStringLiteral("77") + QString::number(QUuid::createUuid().data1);
    const QList<ProfSProductLine> lines{{"PEN", 2, 1.5}};
    ASSERT_TRUE(WriteProfSOrderCsv(p.ctx, lines, id, server, login, password, header(), delivery(), QString(),
                                   p.folder()))
        << p.logBytes().toStdString() << p.person.messages.join(QLatin1Char('\n')).toStdString();
    const QString name = QStringLiteral("ProfS_") + id + QStringLiteral(".csv");
    const QByteArray local = testing::readFileBytes(p.folder() + QLatin1Char('/') + name);
    EXPECT_EQ(decodeWindows1252(local), buildProfSOrderCsv(id, lines, header(), delivery(), QString()));
    // pyftpdlib stores an ASCII upload with LF line ends.
    EXPECT_EQ(testing::readFileBytes(root + QStringLiteral("/OrderImport/") + name),
              QByteArray(local).replace("\r\n", "\n"));
    EXPECT_FALSE(QFile::exists(root + QLatin1Char('/') + name));

    // A refused login: the upload's own message, in every mode, and false.
    EXPECT_FALSE(WriteProfSOrderCsv(p.ctx, lines, id, server, login, QStringLiteral("wrong-password"), header(),
                                    delivery(), QString(), p.folder()));
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages[0].startsWith(QStringLiteral("Sending to ProfS server\r\nftp failed.\r\n")));
    QFile::remove(root + QStringLiteral("/OrderImport/") + name);
}

} // namespace
} // namespace quorvel
