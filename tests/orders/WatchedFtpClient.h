#pragma once
// The real FTP client with short time-outs, for order tests whose server
// stops, freezes or refuses on cue: it counts what the deliveries ask of the
// server, and runs a step of the test's own after each upload (as a disk or
// a peer might fail at that very moment).

#include "adapters/CurlFtpClient.h"

#include <functional>

namespace quorvel::testing {

class WatchedFtpClient final : public FtpClient {
public:
    explicit WatchedFtpClient(long timeoutSeconds = 2) : m_real(timeoutSeconds, timeoutSeconds) {}

    FtpResult upload(const FtpServer& server, const FtpUpload& upload) override
    {
        ++uploads;
        const FtpResult result = m_real.upload(server, upload);
        if (afterUpload)
            afterUpload(upload, result);
        return result;
    }
    std::unique_ptr<FtpSession> openSession(const FtpServer& server) override
    {
        ++sessions;
        return m_real.openSession(server);
    }

    int uploads = 0;
    int sessions = 0;
    std::function<void(const FtpUpload&, const FtpResult&)> afterUpload;

private:
    CurlFtpClient m_real;
};

} // namespace quorvel::testing
