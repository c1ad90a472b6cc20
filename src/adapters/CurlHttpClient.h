#pragma once
// The HTTP client over libcurl's easy interface: one handle per exchange,
// released before send() returns.

#include "adapters/HttpClient.h"

namespace quorvel {

class CurlHttpClient final : public HttpClient {
public:
    // Seconds allowed to connect, and to wait while no byte moves.
    explicit CurlHttpClient(long connectTimeoutSeconds = 60, long stallTimeoutSeconds = 60);
    Status send(const HttpRequest& request, HttpResponse& response) override;

private:
    long m_connectTimeout;
    long m_stallTimeout;
};

} // namespace quorvel
