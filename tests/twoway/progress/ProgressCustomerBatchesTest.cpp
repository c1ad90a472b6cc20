#include "twoway/progress/ProgressCustomers.h"

#include "core/SettingsTable.h"
#include "core/SiteValues.h"
#include "core/SiteWalk.h"
#include "support/QtPrinters.h"
#include "support/RecordingDatabase.h"
#include "support/TestFolder.h"
#include "support/TestWebDatabase.h"
#include "webdb/ShopSnapshot.h"
#include "webdb/TirovanConnection.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::firstDifference;
using testing::shopSnapshot;
using testing::withoutStamps;

QByteArray account(const QByteArray& code, const QByteArray& email, const QByteArray& company = QByteArray())
{
    return "addAccountFromProgress'" + code + "','" + (company.isEmpty() ? code + " Ltd" : company)
           + "','','','','','','','','','','GBP','Al','O''Lee " + code + "','" + email + "'\r\n";
}

QByteArray invoiceAddress(const QByteArray& code)
{
    return "addAddress'LS1 1AA','" + code + " Ltd'+CHAR(13)+CHAR(10)+'1 High St'+CHAR(13)+CHAR(10)+'Leeds','" + code
           + "','0','','','','','','UK'\r\n";
}

QByteArray delivery(const QByteArray& code, const QByteArray& reference, const QByteArray& postcode = "HU1 1AA")
{
    return "addAddress'" + postcode + "','Depot " + reference
           + "'+CHAR(13)+CHAR(10)+'2 Dock Rd'+CHAR(13)+CHAR(10)+"
             "'Hull','"
           + code + "','" + reference + "','','','','','','GB'\r\n";
}

QByteArray customer(const QByteArray& code, const QByteArray& email, const QByteArray& more = QByteArray())
{
    return account(code, email) + invoiceAddress(code) + more;
}

// What both shops hold before the file: customers of the file's accounts, a
// user whose address a customer of the file brings, an address of an
// account that has no customer, and a customer an earlier run left half
// written.
QByteArray setupFile()
{
    return customer("EXIST1", "e1@example.com", delivery("EXIST1", "D1"))
           + customer("OTHER", "other@example.com;taken@example.com") + customer("HALF", "half@example.com");
}

// The file: customers new to the shop, each with its invoice address and
// two delivery addresses, across three batches, and among them every other
// road and failure: a customer of the shop (also its account in another
// case), one of the same file again (also in another case, also in the same
// batch), e-mail addresses of another account (of the shop, of a customer of
// the same batch, one the shop's collation alone takes for it), an address
// of an account the shop has, a customer left half written, a customer and
// a delivery address the shop refuses for their data, delivery addresses
// whose references meet, lone delivery addresses, descriptions, cost
// centres and a customer without an e-mail address.
QByteArray fileLines()
{
    const QByteArray tooLong(300, 'x');
    QList<QByteArray> out;
    for (int i = 0; i < 460; ++i) {
        const QByteArray code = "N" + QByteArray::number(i);
        const QByteArray email = i % 8 == 0 ? "n" + QByteArray::number(i) + "@example.com;alt" + QByteArray::number(i)
                                                  + "@example.com"
                                            : "n" + QByteArray::number(i) + "@example.com";
        out << customer(code, email, delivery(code, "D1") + delivery(code, "D2", "HU2 2BB"));
    }
    const struct {
        int at;
        QByteArray lines;
    } special[] = {
        {3, customer("EXIST1", "e1@example.com;e1b@example.com",
                     delivery("EXIST1", "D1", "NEW") + delivery("EXIST1", "D9"))},
        {5, customer("exist1", "e1@example.com")},
        {20, customer("CONFLICT", "Taken@Example.COM", delivery("CONFLICT", "D1"))},
        {30, customer("HALF", "half@example.com", delivery("HALF", "D1"))},
        {40, customer("n12", "again12@example.com", delivery("n12", "D1", "NEW"))},
        {60, customer("SAMEBATCH", "N55@EXAMPLE.COM")},
        {70, customer("ACCENT1", "josé@example.com")},
        {71, customer("ACCENT2", "jose@example.com")},
        {80, account("NOMAIL", "NULL")},
        {100, customer("LONGMAIL", tooLong + "@example.com")},
        {110,
         customer("LONGROWS", "rows@example.com", delivery("LONGROWS", "D1", tooLong) + delivery("LONGROWS", "D2"))},
        {120, customer("TWICE", "twice@example.com;TWICE@example.com",
                       delivery("TWICE", "D1") + delivery("TWICE", "d1") + delivery("TWICE", "D2"))},
        {130, customer("ORPHAN", "orphan@example.com", delivery("ORPHAN", "D1"))},
        {140, customer("COSTED", "costed@example.com", delivery("COSTED", "D1"))
                  + "addNewAddressReference'COSTED','D1','Back door'\r\n"
                  + "addNewReferenceElementOption 'CC1','NULL','COSTED'\r\n" + delivery("COSTED", "D5")
                  + "addReferenceElementOption 'CC2','Stores','COSTED'\r\n"},
        {150, delivery("N149", "D7")},
        {250, customer("N201", "late@example.com")},
        {310, customer("LATEDUP", "n300@example.com")},
        {320, customer("N319", "n319@example.com")},
    };
    for (const auto& s : special)
        out.insert(s.at, s.lines);
    QByteArray file;
    for (const QByteArray& lines : out)
        file += lines;
    return file;
}

struct Shop {
    explicit Shop(const QString& label) : web(label)
    {
        applySettingDefaults(p.settings, p.folder(), p.platform);
        web.configure(p.settings);
    }

    bool import(const QByteArray& lines, const QString& name, int stepsPerBatch)
    {
        const QString path = p.folder() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
        file.close();
        return customers.processProgressCustomers(path, readSiteValues(p.settings, 1, 1), true, stepsPerBatch);
    }
    QString log() const { return QString::fromLatin1(p.logBytes()); }

    testing::TestProgram p;
    testing::TestWebDatabase web;
    std::shared_ptr<testing::RecordingDatabase::Script> script = std::make_shared<testing::RecordingDatabase::Script>();
    TirovanConnection connection{testing::RecordingDatabase::factory(script)};
    ProgressCustomers customers{p.ctx, connection};
};

TEST(ProgressCustomerBatches, AControlFileLeavesTheSameDatabaseResultsAndLogAsOneStepAtATime)
{
    Shop alone(QStringLiteral("progress_alone"));
    Shop batched(QStringLiteral("progress_batched"));
    if (!alone.web.ready() || !batched.web.ready())
        GTEST_SKIP() << "no MariaDB";
    for (Shop* s : {&alone, &batched}) {
        ASSERT_TRUE(s->import(setupFile(), QStringLiteral("SETUP_control.txt"), 1));
        ASSERT_TRUE(s->web.exec(QStringLiteral("UPDATE customers SET idUser = NULL WHERE VisionAccount = 'HALF'")));
        ASSERT_TRUE(s->web.exec(QStringLiteral("INSERT INTO addresses (idCustomer, description, idOP,"
                                               " BackOfficeAccount, active) VALUES (0, 'Left', 'ORPHAN', 'D1', -1)")));
        s->p.state.ErrorText.clear();
        s->p.state.counters = Counters{};
    }
    ASSERT_EQ(firstDifference(shopSnapshot(alone.web), shopSnapshot(batched.web)), "");
    const qsizetype aloneLog = alone.log().size();
    const qsizetype batchedLog = batched.log().size();
    const qsizetype aloneBefore = alone.script->statements.size();
    const qsizetype batchedBefore = batched.script->statements.size();

    EXPECT_TRUE(alone.import(fileLines(), QStringLiteral("SITE_control.txt"), 1));
    EXPECT_TRUE(batched.import(fileLines(), QStringLiteral("SITE_control.txt"), kProgressStepsPerBatch));

    // Most customers went many to a statement.
    const qsizetype aloneSent = alone.script->statements.size() - aloneBefore;
    const qsizetype batchedSent = batched.script->statements.size() - batchedBefore;
    EXPECT_LT(batchedSent * 4, aloneSent) << batchedSent << " statements in batches, " << aloneSent << " alone";
    EXPECT_EQ(firstDifference(shopSnapshot(batched.web), shopSnapshot(alone.web)), "");
    EXPECT_EQ(batched.p.state.counters.CustomersGoodCount, alone.p.state.counters.CustomersGoodCount);
    EXPECT_EQ(batched.p.state.counters.CustomersBadCount, alone.p.state.counters.CustomersBadCount);
    EXPECT_EQ(firstDifference(withoutStamps(batched.p.state.ErrorText, batched.p.folder()),
                              withoutStamps(alone.p.state.ErrorText, alone.p.folder())),
              "");
    EXPECT_EQ(firstDifference(withoutStamps(batched.log().mid(batchedLog), batched.p.folder()),
                              withoutStamps(alone.log().mid(aloneLog), alone.p.folder())),
              "");
    // The file had customers of every road and failure.
    const QString errors = alone.p.state.ErrorText;
    for (const char* code : {"CONFLICT", "N55", "N300", "LONGMAIL", "LONGROWS"})
        EXPECT_TRUE(errors.contains(QStringLiteral("Customer code: ") + QLatin1String(code))) << code << "\n"
                                                                                              << errors.toStdString();
    EXPECT_TRUE(errors.contains(QLatin1String("No email address for account: NOMAIL")));
    EXPECT_TRUE(alone.log().contains(QLatin1String("inserted delivery address D7 N149")));
    EXPECT_TRUE(alone.log().contains(QLatin1String("inserted delivery address D5 COSTED")));
    EXPECT_EQ(alone.web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE VisionAccount = 'EXIST1'")).toInt(),
              1);
    EXPECT_EQ(alone.web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE VisionAccount = 'N12'")).toInt(),
              1);
    EXPECT_EQ(alone.web.scalar(QStringLiteral("SELECT COUNT(*) FROM addresses WHERE idOP = 'ORPHAN'")).toInt(), 2);
    EXPECT_EQ(alone.web
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM customers_users u JOIN customers c"
                                         " ON c.idCustomer = u.idCustomer WHERE c.VisionAccount = 'HALF'"))
                  .toInt(),
              1);
}

// The web shop registers a customer with the e-mail address of a customer of
// the file after the batch looked its addresses up, before it is committed:
// the batch meets it as the step after it meets it one at a time, and leaves
// what one step at a time leaves when the shop's customer came just before.
TEST(ProgressCustomerBatches, ACustomerTheShopRegistersDuringABatchIsMetAsOneStepAtATimeMeetsIt)
{
    Shop alone(QStringLiteral("progress_alone"));
    Shop batched(QStringLiteral("progress_batched"));
    if (!alone.web.ready() || !batched.web.ready())
        GTEST_SKIP() << "no MariaDB";
    auto registerInShop = [](Shop& s) {
        s.web.exec(QStringLiteral("INSERT INTO customers (VisionAccount, email) VALUES ('WEBSHOP', 'N3@example.com')"));
        s.web.exec(QStringLiteral("INSERT INTO customers_users (idCustomer, email)"
                                  " SELECT idCustomer, email FROM customers WHERE VisionAccount = 'WEBSHOP'"));
    };
    QByteArray lines;
    for (int i = 0; i < 8; ++i) {
        const QByteArray n = QByteArray::number(i);
        lines += customer("N" + n, "n" + n + "@example.com");
    }
    registerInShop(alone);
    EXPECT_TRUE(alone.import(lines, QStringLiteral("SITE_control.txt"), 1));
    bool registered = false;
    batched.script->failWhen = [&](const QString& sql) {
        if (!registered && sql.startsWith(QLatin1String("INSERT INTO customers ("))) {
            registered = true;
            registerInShop(batched);
        }
        return false;
    };
    EXPECT_TRUE(batched.import(lines, QStringLiteral("SITE_control.txt"), kProgressStepsPerBatch));
    EXPECT_TRUE(registered);
    EXPECT_EQ(firstDifference(shopSnapshot(batched.web), shopSnapshot(alone.web)), "");
    EXPECT_EQ(batched.p.state.counters.CustomersBadCount, alone.p.state.counters.CustomersBadCount);
    EXPECT_EQ(firstDifference(withoutStamps(batched.p.state.ErrorText, batched.p.folder()),
                              withoutStamps(alone.p.state.ErrorText, alone.p.folder())),
              "");
    EXPECT_TRUE(alone.p.state.ErrorText.contains(QLatin1String("already exists for back office account: WEBSHOP")))
        << alone.p.state.ErrorText.toStdString();
}

} // namespace
} // namespace quorvel
