#pragma once
// A loopback port for a server of a test's own.

namespace quorvel::testing {

// A loopback port no one listens on now (0 when none could be found).
int freePort();

// Whether something accepts connections on the loopback port.
bool portAnswers(int port);

} // namespace quorvel::testing
