#pragma once
// Handing a finished price file to the web platform: through the REST API's
// bulk-pricing upload when the site has an API key, else by FTP to the
// platform's price-file server (its address and account in platform.ini),
// into "/progress" under a temporary name that is renamed when complete.
// A platform that is busy or away gets ten tries, seven seconds apart; the
// pauses go through the program's clock.

#include <QString>

#include <cstdint>

namespace quorvel {

struct Context;

inline constexpr int kPriceFileTries = 10;
inline constexpr int64_t kPriceFilePauseMs = 7000;
inline constexpr char kPriceFileRestPath[] = "/pricing/bulk";
inline constexpr char kPriceFileRemoteFolder[] = "/progress";
inline constexpr char kPriceFileFtpContext[] = "Sending to tirovan server";

// Sends folder/fileName (`size` bytes, as the caller measured it). Returns
// the number of the try that succeeded (1 to 10), or 0 when all ten failed;
// every failed try is followed by a pause, the tenth too. The upload calls
// report each failure themselves (log when `silent`, else a message). On the
// FTP route a platform.ini without PriceFileFtpServer, PriceFileFtpLogin or
// PriceFileFtpPassword fails at once with a log line, without tries or
// pauses. The file itself is left as it is; what becomes of it is the
// caller's choice.
int HandOverPriceFile(Context& ctx, const QString& folder, const QString& fileName, double size,
                      const QString& apiEndpoint, const QString& apiKey, bool silent);

} // namespace quorvel
