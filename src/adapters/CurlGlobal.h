#pragma once
// libcurl's process-wide set-up, done once before the first handle. Only the
// curl adapters include this.

namespace quorvel {

void ensureCurlInitialised();

} // namespace quorvel
