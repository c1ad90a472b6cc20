#pragma once
// The HTTP client over libcurl's easy interface: one handle per exchange,
// released before send() returns.

#include "adapters/HttpClient.h"

namespace quorvel {

// The largest reply body read: a larger one fails the exchange instead of
// filling memory (the platform's replies are far smaller).
inline constexpr qsizetype kMaxHttpReplyBytes = 32 * 1024 * 1024;

class CurlHttpClient final : public HttpClient {
public:
    // Seconds allowed to connect, and to wait while no byte moves.
    explicit CurlHttpClient(long connectTimeoutSeconds = 60, long stallTimeoutSeconds = 60);
    // Fails, saying so, for a reply body above kMaxHttpReplyBytes.
    Status send(const HttpRequest& request, HttpResponse& response) override;

private:
    long m_connectTimeout;
    long m_stallTimeout;
};

} // namespace quorvel
