#pragma once
// The FTP client over libcurl's easy interface.

#include "adapters/FtpClient.h"
#include "adapters/FtpListing.h"

namespace quorvel {

// A whole FTP command (connecting and logging in when it is the first of
// its session, the transfer to its last byte, the answers after it) may
// take this many times the stall time-out, so that a server that drips a
// transfer just fast enough never to stall holds the pass no longer; it
// then counts as a server that does not answer. Twice the platform's
// multiple: archives and price files are far larger than its replies. At
// the default time-out that is ten minutes, 100 MB at about 170 KB/s.
inline constexpr long kFtpDeadlineTimes = 10;

class CurlFtpClient final : public FtpClient {
public:
    // Seconds allowed to connect, and to wait while no byte moves or for a
    // server's answer; each command's deadline is kFtpDeadlineTimes the
    // latter. `listingLimit`: the most bytes of a folder listing that are
    // read (kFtpListingLimit; tests give a smaller one).
    explicit CurlFtpClient(long connectTimeoutSeconds = 60, long stallTimeoutSeconds = 60,
                           qsizetype listingLimit = kFtpListingLimit);
    FtpResult upload(const FtpServer& server, const FtpUpload& upload) override;
    std::unique_ptr<FtpSession> openSession(const FtpServer& server) override;

private:
    long m_connectTimeout;
    long m_stallTimeout;
    qsizetype m_listingLimit;
};

} // namespace quorvel
