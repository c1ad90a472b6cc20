#pragma once
// Puts this test process into a mount namespace of its own, so that what a
// test mounts (a small full tmpfs, a file mounted on itself) is seen by
// nothing outside the process and goes when the process ends. Root may make
// one directly; anyone else becomes root of a new user namespace first.
// Where neither is allowed, false, with the reason in `why`.

#include <QString>

namespace quorvel::testing {

bool enterOwnMountNamespace(QString& why);

// "<step>: <the system's reason for the last failed call>".
QString systemError(const char* step);

} // namespace quorvel::testing
