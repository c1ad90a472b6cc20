#pragma once
// The FTP client over libcurl's easy interface.

#include "adapters/FtpClient.h"
#include "adapters/FtpListing.h"

namespace quorvel {

class CurlFtpClient final : public FtpClient {
public:
    // `listingLimit`: the most bytes of a folder listing that are read
    // (kFtpListingLimit; tests give a smaller one).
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
