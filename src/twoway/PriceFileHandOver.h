#pragma once
// Handing a finished price file to the web platform: through the REST API's
// bulk-pricing upload when the site has an API key, else by FTP to the
// platform's price-file server (its address and account in platform.ini),
// into "/progress" under a temporary name that is renamed when complete.
//
// A platform that answers but does not take the file gets ten tries, seven
// seconds apart (the pauses go through the program's clock). One that does
// not answer at all (connection refused or lost, login refused, no answer
// within its time-out) is not tried again: it is dead for the rest of the
// pass (AppState::deadServers), so it costs one time-out. Either way, once
// a file was not taken, no more price files go to that server in the pass:
// each is counted as waiting, and the pass's last lines say how many.

#include <QString>

#include <cstdint>

namespace quorvel {

struct Context;
class FtpClient;

inline constexpr int kPriceFileTries = 10;
inline constexpr int64_t kPriceFilePauseMs = 7000;
inline constexpr char kPriceFileRestPath[] = "/pricing/bulk";
inline constexpr char kPriceFileRemoteFolder[] = "/progress";
inline constexpr char kPriceFileFtpContext[] = "Sending to tirovan server";

// What became of one hand-over. It converts to true when the file was taken.
struct PriceFileHandOver {
    int attempt = 0; // the try that succeeded (1 to 10); 0 when none did
    int tries = 0;   // how many were made (0 when the server was already given up)
    // The server was not tried again: it did not answer, or it was given up
    // earlier in the pass (then nothing was sent).
    bool serverDown = false;
    QString serverName; // as the log names it: "platform https://host" or "FTP server host:port"
    QString reason;     // why it was not taken; empty when it was

    explicit operator bool() const { return attempt > 0; }
};

// Sends folder/fileName (`size` bytes, as the caller measured it). The
// upload calls report each failure themselves (log when `silent`, else a
// message). On the FTP route a platform.ini without PriceFileFtpServer,
// PriceFileFtpLogin or PriceFileFtpPassword fails at once with a log line,
// without tries or pauses. The file itself is left as it is; what becomes of
// it is the caller's choice.
PriceFileHandOver HandOverPriceFile(Context& ctx, const QString& folder, const QString& fileName, double size,
                                    const QString& apiEndpoint, const QString& apiKey, bool silent);
// The same with the FTP client given (the REST route uses the platform's
// own client).
PriceFileHandOver HandOverPriceFile(Context& ctx, FtpClient& ftp, const QString& folder, const QString& fileName,
                                    double size, const QString& apiEndpoint, const QString& apiKey, bool silent);

// How the log names the server that takes the price files of a site with
// `apiEndpoint` and `apiKey` (empty key: the price-file FTP server of
// platform.ini): "platform https://host" or "FTP server host:port".
QString priceFileServer(const Context& ctx, const QString& apiEndpoint, const QString& apiKey);

// Whether the pass has given up price files for that server: it stopped
// answering, or it answered but took none of a file's tries. Such a server
// is listed in AppState::deadServers under its own name, or as "price files
// to " and its name, so that a platform that still answers its other calls
// is not given up for them.
bool priceFileServerGivenUp(const Context& ctx, const QString& apiEndpoint, const QString& apiKey);

// True when the pass has given up price files for that server; the item
// that would have gone is then counted as waiting for the next pass.
bool waitForPriceFileServer(Context& ctx, const QString& apiEndpoint, const QString& apiKey);

} // namespace quorvel
