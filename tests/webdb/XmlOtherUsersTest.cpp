/*
 * Tests InsertXmlOtherUsers, which adds a customers_users row and a customers_settings row for
 * each new email in a list of CustomerRecords. users() dumps every user with its settings, so the
 * first test can compare the whole table after two identical runs. The second checks that a given
 * delivery address is kept and how the Card type is stored. It also checks recovery after the
 * settings insert fails.
 */
#include "webdb/XmlOtherUsers.h"

#include "support/QtPrinters.h"
#include "webdb/WebDbFixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::WebDbFixture;

CustomerRecord user(const QString& name, const QString& email)
{
    CustomerRecord u;
    u.Name = name;
    u.Email = email;
    return u;
}

QString users(WebDbFixture& f)
{
    QStringList out;
    // LEFT JOIN keeps users without a settings row; rows come in idUser order and each row's
    // columns are joined with "|".
    const SqlRows r = f.web.rows(QStringLiteral(
        "SELECT u.name, u.lastName, userCompanyName, u.email, u.password, userPhone, userFax, userMobile,"
        " u.idCustomerType, idAddressDelivery, idAddressInvoice, u.active, idCostCentre, idDepartment,"
        " u.idCustomer, u.gender, newsletter, s.administrator, s.allowOrders, s.allowAddressSelection,"
        " s.authoriseAllOrders, s.idCustomer AS settingsCustomer"
        " FROM customers_users u LEFT JOIN customers_settings s ON s.idUser = u.idUser ORDER BY u.idUser"));
    for (int i = 0; i < r.size(); ++i) {
        QStringList row;
        for (const QString& column : r.columns())
            row << r.value(i, column).toString();
        out << row.join("|");
    }
    return out.join("\n");
}

TEST(InsertXmlOtherUsers, NewAddressesBecomeUsersWithTheirSettingsAndKnownOnesAreLeftAlone)
{
    WebDbFixture f(QStringLiteral("xml_other_users"));
    ASSERT_TRUE(f.ready());
    f.web.exec(QStringLiteral("INSERT INTO customers_users (name, email, idCustomer) VALUES ('Old', 'OLD@X.COM', 9)"));
    CustomerRecord ann = user("Ann Mary Jo Lee Smith", " ann @x.com");
    ann.CompanyName = "O'Neil & <Sons>";
    ann.Telephone = "0113";
    ann.Fax = "0114";
    ann.Mobile = "07700";
    ann.Password = "pa'ss";
    ann.Gender = "F";
    ann.ReceiveNewsletter = 1;
    CustomerRecord bob = user("Bob", "bob@x.com");
    bob.Gender = "M";
    CustomerRecord zoe = user(QString::fromUtf8("Zoë"), "zoe@x.com");
    zoe.Gender = "f"; // only "F" is female
    const QList<CustomerRecord> list{ann, user("Blank", "   "), user("Old Again", "old@x.com"), bob, zoe};
    QString delivery;

    ASSERT_TRUE(InsertXmlOtherUsers(f.connection, list, "41", "account", delivery, "77", "Lee Ltd"));
    // delivery came in empty and is set to the invoice address 77, which both address columns then
    // hold.
    EXPECT_EQ(delivery, "77");
    // The second identical run adds nothing, as the unchanged table below shows.
    ASSERT_TRUE(InsertXmlOtherUsers(f.connection, list, "41", "account", delivery, "77", "Lee Ltd"));

    // From the rows: the email loses its spaces and "'" becomes "&#39;". Ann keeps her first word
    // as name and "Mary Jo Lee" as lastName. Bob, with no company, takes "Lee Ltd". Genders F, M
    // and f give 2, 1 and 0, a newsletter of 1 is stored as -1, and an "account" customer gets
    // type 2.
    EXPECT_EQ(
        users(f),
        QString::fromUtf8(
            "Old|||OLD@X.COM|||||0|0|0|0|0|0|9|0|0|0|0|0|0|0\n"
            "Ann|Mary Jo Lee|O&#39;Neil & <Sons>|ann@x.com|pa&#39;ss|0113|0114|07700|2|77|77|-1|0|0|41|2|-1|0|-1|-1|-1|41\n"
            "Bob||Lee Ltd|bob@x.com|||||2|77|77|-1|0|0|41|1|0|0|-1|-1|-1|41\n"
            "Zoë||Lee Ltd|zoe@x.com|||||2|77|77|-1|0|0|41|0|0|0|-1|-1|-1|41"));
}

TEST(InsertXmlOtherUsers, AKnownDeliveryAddressAndACardCustomerAreKept)
{
    WebDbFixture f(QStringLiteral("xml_other_users_card"));
    ASSERT_TRUE(f.ready());
    QString delivery = "88";
    ASSERT_TRUE(InsertXmlOtherUsers(f.connection, {user("Ann", "ann@x.com")}, "41", "Card", delivery, "77", ""));
    // A delivery address already given is kept, and a Card customer gets type 1.
    EXPECT_EQ(delivery, "88");
    EXPECT_EQ(f.web
                  .scalar("SELECT CONCAT(idCustomerType, '|', idAddressDelivery, '|', idAddressInvoice)"
                          " FROM customers_users")
                  .toString(),
              "1|88|77");

    // Failing only the settings insert leaves Bob's user row written without settings.
    f.script->failWhen = [](const QString& sql) { return sql.startsWith("INSERT INTO customers_settings"); };
    const Status s = InsertXmlOtherUsers(f.connection, {user("Bob", "bob@x.com")}, "41", "Card", delivery, "77", "");
    EXPECT_TRUE(s.errorText().contains("Injected failure")) << s.errorText().toStdString();
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers_users WHERE email = 'bob@x.com'"), 1);

    // The next run completes the user that was left without its settings.
    f.script->failWhen = nullptr;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // The email differs in letter case, yet the user row is reused and its settings are added
        // once over both runs.
        ASSERT_TRUE(InsertXmlOtherUsers(f.connection, {user("Bob", "BOB@x.com")}, "41", "Card", delivery, "77", ""));
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers_users WHERE email = 'bob@x.com'"), 1);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers_settings s, customers_users u WHERE s.idUser = u.idUser"
                          " AND u.email = 'bob@x.com' AND s.idCustomer = 41 AND s.administrator = 0"
                          " AND s.allowOrders = -1"),
                  1);
    }
    // A user of another customer is never given settings here.
    f.web.exec("INSERT INTO customers_users (name, email, idCustomer) VALUES ('Cy', 'cy@x.com', 9)");
    ASSERT_TRUE(InsertXmlOtherUsers(f.connection, {user("Cy", "cy@x.com")}, "41", "Card", delivery, "77", ""));
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers_settings s, customers_users u WHERE s.idUser = u.idUser"
                      " AND u.email = 'cy@x.com'"),
              0);
}

} // namespace
} // namespace quorvel
