#pragma once
// A stand-in of a Microsoft SQL Server of one test's own
// (tests/servers/tds_standin.py), for the "SM" back office reached through
// the real FreeTDS driver: it takes any login and answers every statement,
// or fails on cue (see the options). Its log says what reached it. It stops
// with the test.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quorvel::testing {

struct OwnTdsServerOptions {
    // Takes each connection and never answers anything.
    bool neverAnswers = false;
    // Refuses every login, as SQL Server does a wrong password (18456).
    bool refusesLogins = false;
    // While setSilent(true) holds, a request whose text holds this goes
    // unanswered: the server falls silent in the middle of a statement,
    // after the login. Null: never silent.
    QString silentOn;
    // How long a request goes unanswered before the server drops the
    // connection, so that a client without a time-out fails its test
    // rather than waiting for ever.
    int holdSeconds = 30;
};

class OwnTdsServer {
public:
    // Adds a test failure when the server does not start.
    explicit OwnTdsServer(const OwnTdsServerOptions& options = {});
    ~OwnTdsServer();
    OwnTdsServer(const OwnTdsServer&) = delete;
    OwnTdsServer& operator=(const OwnTdsServer&) = delete;

    bool ready() const { return m_ready; }
    // "127.0.0.1:port", as txtMSSQLServer holds it.
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // Whether the requests named by silentOn go unanswered from now on.
    void setSilent(bool silent);
    // What reached the server, one event a line ("login sa Orders", "rpc
    // sp_prepexec INSERT INTO ...", "tm commit", "silent ...").
    QStringList log() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_ready = false;
};

} // namespace quorvel::testing
