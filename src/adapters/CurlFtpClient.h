#pragma once
// The FTP client over libcurl's easy interface.

#include "adapters/FtpClient.h"

namespace quorvel {

class CurlFtpClient final : public FtpClient {
public:
    explicit CurlFtpClient(long connectTimeoutSeconds = 60, long stallTimeoutSeconds = 60);
    FtpResult upload(const FtpServer& server, const FtpUpload& upload) override;
    std::unique_ptr<FtpSession> openSession(const FtpServer& server) override;

private:
    long m_connectTimeout;
    long m_stallTimeout;
};

} // namespace quorvel
