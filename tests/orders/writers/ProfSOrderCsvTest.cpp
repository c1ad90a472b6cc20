#include "adapters/CurlFtpClient.h"
#include "core/AppState.h"
#include "core/TextFile.h"
#include "orders/writers/ProfSOrderCsv.h"
#include "support/OwnFtpServer.h"
#include "support/TestFolder.h"
#include "support/TestFtpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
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
            "WF1 2XX",
            "GB"};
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

TEST(ProfSOrderCsv, UploadsIntoOrderImportAndReportsAFailedUpload)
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
    ASSERT_TRUE(
        WriteProfSOrderCsv(p.ctx, lines, id, server, login, password, header(), delivery(), QString(), p.folder()))
        << p.logBytes().toStdString() << p.person.messages.join(QLatin1Char('\n')).toStdString();
    const QString name = QStringLiteral("ProfS_") + id + QStringLiteral(".csv");
    const QByteArray local = testing::readFileBytes(p.folder() + QLatin1Char('/') + name);
    EXPECT_EQ(decodeWindows1252(local), buildProfSOrderCsv(id, lines, header(), delivery(), QString()));
    // pyftpdlib stores an ASCII upload with LF line ends.
    EXPECT_EQ(testing::readFileBytes(root + QStringLiteral("/OrderImport/") + name),
              QByteArray(local).replace("\r\n", "\n"));
    EXPECT_FALSE(QFile::exists(root + QLatin1Char('/') + name));

    QFile::remove(root + QStringLiteral("/OrderImport/") + name);

    // A refused login on an unattended pass: logged with the server's
    // answer, never shown, and false with the reason.
    QString failure;
    EXPECT_FALSE(WriteProfSOrderCsv(p.ctx, lines, id, server, login, QStringLiteral("wrong-password"), header(),
                                    delivery(), QString(), p.folder(), &failure, true));
    EXPECT_TRUE(p.person.messages.isEmpty());
    EXPECT_TRUE(QString::fromLatin1(p.logBytes()).contains(QStringLiteral("Sending to ProfS server\r\nftp failed.")));
    EXPECT_TRUE(failure.contains(QStringLiteral("530"))) << failure.toStdString();
    EXPECT_FALSE(failure.contains(QStringLiteral("wrong-password")));

    // Run by hand with messages, in a new pass: the upload's own message.
    p.state.deadServers.clear();
    EXPECT_FALSE(WriteProfSOrderCsv(p.ctx, lines, id, server, login, QStringLiteral("wrong-password"), header(),
                                    delivery(), QString(), p.folder(), nullptr, false));
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages[0].startsWith(QStringLiteral("Sending to ProfS server\r\nftp failed.\r\n")));
}

// Sites may share a ProfS server and their order numbers repeat: a file
// ProfS has not yet taken from "/OrderImport" is not overwritten; the order
// waits for a later pass.
TEST(ProfSOrderCsv, AFileProfSHasNotTakenIsNotOverwritten)
{
    testing::OwnFtpServer server;
    ASSERT_TRUE(server.ready());
    const QString folder = server.makeFolder(QStringLiteral("OrderImport"));
    QFile earlier(folder + QStringLiteral("/ProfS_5.csv"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("the other site's order 5");
    earlier.close();

    TestProgram p;
    const QList<ProfSProductLine> lines{{"PEN", 2, 1.5}};
    QString failure;
    EXPECT_FALSE(WriteProfSOrderCsv(p.ctx, lines, QStringLiteral("5"), server.server(), server.login(),
                                    server.password(), header(), delivery(), QString(), p.folder(), &failure));
    EXPECT_EQ(failure, QStringLiteral("ProfS has not yet taken ProfS_5.csv from /OrderImport on FTP server ")
                           + server.server() + QStringLiteral("; the order waits for the next pass"));
    EXPECT_EQ(testing::readFileBytes(earlier.fileName()), QByteArray("the other site's order 5"));
    EXPECT_FALSE(QFile::exists(p.folder() + QStringLiteral("/ProfS_5.csv")));

    QFile::remove(earlier.fileName());
    EXPECT_TRUE(WriteProfSOrderCsv(p.ctx, lines, QStringLiteral("5"), server.server(), server.login(),
                                   server.password(), header(), delivery(), QString(), p.folder(), &failure))
        << failure.toStdString();
    EXPECT_TRUE(QFile::exists(earlier.fileName()));

    // The same order again, its answer lost the first time: the file there
    // is this order's, and it is not sent twice.
    const QDateTime sent = QFileInfo(earlier.fileName()).lastModified();
    QThread::msleep(1100);
    EXPECT_TRUE(WriteProfSOrderCsv(p.ctx, lines, QStringLiteral("5"), server.server(), server.login(),
                                   server.password(), header(), delivery(), QString(), p.folder(), &failure))
        << failure.toStdString();
    EXPECT_EQ(QFileInfo(earlier.fileName()).lastModified(), sent);
    EXPECT_TRUE(QString::fromLatin1(p.logBytes())
                    .contains(QStringLiteral(" ProfS_5.csv is already in /OrderImport on "
                                             "FTP server ")));
}

// A ProfS server that allows a client one connection at a time: the look
// into its folder is over before the upload connects, so every order goes,
// also one whose file was already there from an attempt whose answer was
// lost (the look then downloads it too).
TEST(ProfSOrderCsv, OrdersGoThroughAServerThatAllowsOneConnectionPerClient)
{
    testing::OwnFtpServerOptions oneConnection;
    oneConnection.connectionsPerAddress = 1;
    testing::OwnFtpServer server(oneConnection);
    ASSERT_TRUE(server.ready());
    const QString folder = server.makeFolder(QStringLiteral("OrderImport"));
    TestProgram p;
    const QList<ProfSProductLine> lines{{"PEN", 2, 1.5}};
    for (const char* id : {"7", "8", "7"}) {
        QString failure;
        EXPECT_TRUE(WriteProfSOrderCsv(p.ctx, lines, QLatin1String(id), server.server(), server.login(),
                                       server.password(), header(), delivery(), QString(), p.folder(), &failure, true))
            << id << ": " << failure.toStdString();
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("ProfS_7.csv"), QStringLiteral("ProfS_8.csv")}));
    EXPECT_TRUE(p.state.deadServers.waitingReport().isEmpty());

    // Another client holding the one connection: the server turns the
    // order's away with 421, which the pass's closing line names as such.
    CurlFtpClient other;
    const std::unique_ptr<FtpSession> holding = other.openSession(
        FtpServer::fromSetting(server.server(), server.login(), server.password()));
    QStringList names;
    ASSERT_TRUE(holding->listNames(QStringLiteral("OrderImport"), names).ok());
    for (const char* id : {"9", "10"}) {
        QString failure;
        EXPECT_FALSE(WriteProfSOrderCsv(p.ctx, lines, QLatin1String(id), server.server(), server.login(),
                                        server.password(), header(), delivery(), QString(), p.folder(), &failure,
                                        true));
    }
    EXPECT_EQ(p.state.deadServers.waitingReport(),
              QStringList{QStringLiteral(" orders left for the next pass because FTP server ") + server.server()
                          + QStringLiteral(" refused the connection (The server turned the connection away (server: "
                                           "421 Too many connections from the same IP address.)): 1")});
}

// One row per unit from 18.00 a unit: a mistyped quantity would take memory
// without bound on every pass. A line that would give more than 10,000 rows
// fails the order, naming the line, before anything is built or sent.
TEST(ProfSOrderCsv, ALineThatWouldGiveTooManyRowsStopsTheOrder)
{
    const struct {
        QList<ProfSProductLine> lines;
        const char* refused; // null: the order goes
    } cases[] = {
        {{{"PEN", 1, 1.0}, {"BIN", 10000, 20.0}}, nullptr},
        {{{"PEN", 1, 1.0}, {"BIN", 10001, 20.0}},
         "The quantity 10001 of line 2 (BIN) would give 10001 rows in the ProfS file, more than the 10000 one line "
         "may give"},
        {{{"CLIP", 2000000000, 0.01}}, "The quantity 2000000000 of line 1 (CLIP)"},
        {{{"CLIP", 2000000000, 0.0}}, nullptr},  // free units: one row
        {{{"CARR", 2000000000, 20.0}}, nullptr}, // the carriage line gives no row
    };
    for (const auto& c : cases) {
        const Status s = checkProfSOrder(c.lines, QStringLiteral("carr"));
        EXPECT_EQ(s.ok(), c.refused == nullptr) << s.errorText().toStdString();
        if (c.refused) {
            EXPECT_TRUE(s.errorText().startsWith(QLatin1String(c.refused))) << s.errorText().toStdString();
        }
    }

    testing::OwnFtpServer server;
    ASSERT_TRUE(server.ready());
    const QString folder = server.makeFolder(QStringLiteral("OrderImport"));
    TestProgram p;
    QString failure;
    EXPECT_FALSE(WriteProfSOrderCsv(p.ctx, cases[1].lines, QStringLiteral("6"), server.server(), server.login(),
                                    server.password(), header(), delivery(), QString(), p.folder(), &failure));
    EXPECT_TRUE(failure.startsWith(QLatin1String(cases[1].refused))) << failure.toStdString();
    EXPECT_FALSE(QFile::exists(p.folder() + QStringLiteral("/ProfS_6.csv")));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace quorvel
