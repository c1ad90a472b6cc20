#pragma once
// Deployment values kept out of the program and out of tirovan.ini:
// "platform.ini" in the program's folder, key=value lines, Windows-1252.
// A missing value is empty; the feature that needs it fails with a log line.

#include <QString>

namespace quorvel {

struct PlatformConfig {
    QString WebDbServer;
    QString WebDbAccountLogin;
    QString WebDbAccountPassword;
    QString FallbackDatabasePassword;
    QString GdprEncryptionKey;
    QString PriceFileFtpServer;
    QString PriceFileFtpLogin;
    QString PriceFileFtpPassword;
    QString SplitArchiveFtpServer;
    QString SplitArchiveFtpLogin;
    QString SplitArchiveFtpPassword;
    QString UploadTestEndpoint;
    QString UploadTestKey;
    // ODBC driver of the "SM" back office's SQL Server; empty means "FreeTDS".
    QString SqlServerOdbcDriver;
    // The TDS version FreeTDS speaks to that SQL Server; empty means "7.4".
    QString SqlServerTdsVersion;
    // ODBC driver of the Pulse back office's Access database; empty means
    // the Access driver's usual name (see adapters/PulseDatabase.h).
    QString PulseOdbcDriver;
    // Seconds a call to the platform's REST API may take to connect, and may
    // stand without a byte moving, before it counts as unanswered; empty
    // means 60.
    QString PlatformTimeoutSeconds;
};

} // namespace quorvel
