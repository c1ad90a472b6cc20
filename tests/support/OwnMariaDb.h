#pragma once
// A MariaDB server of one test's own, for tests that stop it as a network
// partition or a hung host would: started in a temporary folder on a free
// loopback port, with the grant tables skipped (any login gets in), and
// stopped with the test. freeze() stops the server's process (SIGSTOP), and
// returns once every thread of it has stopped: its port still takes
// connections and its open connections stay, but nothing answers until
// resume().

#include "support/TestWebDatabase.h"

#include <QProcess>
#include <QTemporaryDir>

namespace quorvel::testing {

class OwnMariaDb {
public:
    // Adds a test failure when the server does not start.
    OwnMariaDb();
    ~OwnMariaDb();
    OwnMariaDb(const OwnMariaDb&) = delete;
    OwnMariaDb& operator=(const OwnMariaDb&) = delete;

    bool ready() const { return m_ready; }
    const MysqlServer& server() const { return m_server; }

    void freeze();
    void resume();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    MysqlServer m_server;
    bool m_ready = false;
    bool m_frozen = false;
};

} // namespace quorvel::testing
