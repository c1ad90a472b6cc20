#pragma once
// The loopback FTP server of scripts/servers/ftp.sh as a test sees it: its
// address and account, and its root folder, which the test may read and
// prepare directly. Every test works in a folder or under names of its own,
// since tests run side by side on the one server.

#include <QDir>
#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

namespace quorvel::testing {

struct TestFtpServer {
    QString host = qEnvironmentVariable("QUORVEL_TEST_FTP_HOST");
    QString port = qEnvironmentVariable("QUORVEL_TEST_FTP_PORT");
    QString login = qEnvironmentVariable("QUORVEL_TEST_FTP_USER");
    QString password = qEnvironmentVariable("QUORVEL_TEST_FTP_PASSWORD");
    QString root = qEnvironmentVariable("QUORVEL_TEST_FTP_ROOT");

    // Adds a test failure when the variables are missing.
    bool ready() const
    {
        const bool set = !host.isEmpty() && !port.isEmpty() && !root.isEmpty();
        EXPECT_TRUE(set) << "QUORVEL_TEST_FTP_* are not set: start the servers with scripts/test";
        return set;
    }
    // "host:port", as a server setting holds it.
    QString server() const { return host + QLatin1Char(':') + port; }
    // A name no other test uses, for a folder or a file prefix.
    static QString uniqueName(const QString& head)
    {
        return head + QUuid::createUuid().toString(QUuid::Id128).left(12);
    }
    // Creates `folder` under the root and gives its path.
    QString makeFolder(const QString& folder) const
    {
        QDir(root).mkpath(folder);
        return root + QLatin1Char('/') + folder;
    }
    QString path(const QString& name) const { return root + QLatin1Char('/') + name; }
};

} // namespace quorvel::testing
