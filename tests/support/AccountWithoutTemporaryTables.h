#pragma once
// A web-database account of the test server that may read and write a test
// shop and the shared product schemas but not create temporary tables (no
// CREATE TEMPORARY TABLES grant), as some shops' accounts are. Dropped again
// when the object goes.

#include "support/TestWebDatabase.h"

#include <QCoreApplication>

namespace quorvel::testing {

class AccountWithoutTemporaryTables {
public:
    explicit AccountWithoutTemporaryTables(TestWebDatabase& shop)
        : m_shop(shop), m_login(QStringLiteral("q_notemp_%1_%2").arg(QCoreApplication::applicationPid()).arg(++s_made)),
          m_password(QStringLiteral("pw-") + m_login)
    {
        m_ready = shop.exec(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'").arg(m_login, m_password));
        for (const QString& schema : {shop.name(), QStringLiteral("pelmor_gravik"), QStringLiteral("gravik_data")})
            m_ready = m_ready
                      && shop.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON `%1`.* TO '%2'@'%'")
                                       .arg(schema, m_login));
    }
    ~AccountWithoutTemporaryTables() { m_shop.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(m_login)); }
    AccountWithoutTemporaryTables(const AccountWithoutTemporaryTables&) = delete;
    AccountWithoutTemporaryTables& operator=(const AccountWithoutTemporaryTables&) = delete;

    bool ready() const { return m_ready; }
    const QString& login() const { return m_login; }
    const QString& password() const { return m_password; }
    // openTirovan's connection details for the shop with this account.
    QString details() const
    {
        const MysqlServer& s = m_shop.server();
        return QStringLiteral("|%1|%2|%3|%4|%5").arg(m_login, s.host, s.port, m_shop.name(), m_password);
    }

private:
    inline static int s_made = 0;
    TestWebDatabase& m_shop;
    QString m_login;
    QString m_password;
    bool m_ready = false;
};

} // namespace quorvel::testing
