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
    // Seconds allowed to connect, and to wait while no byte moves; and the
    // whole exchange's deadline (0: none), which ends a reply that creeps
    // in just fast enough never to stall.
    explicit CurlHttpClient(long connectTimeoutSeconds = 60, long stallTimeoutSeconds = 60, long deadlineSeconds = 0);
    // Fails, saying so, for a reply body above kMaxHttpReplyBytes, and for
    // an exchange not done by the deadline.
    Status send(const HttpRequest& request, HttpResponse& response) override;

private:
    long m_connectTimeout;
    long m_stallTimeout;
    long m_deadline;
};

} // namespace quorvel
