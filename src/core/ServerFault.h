#pragma once
// How a server failed at connection level, which the log names: the pass's
// closing line must not say that a server "did not answer" when it refused
// the login. A refused login concerns that login alone: another account on
// the same server still has its own chance.

#include <QString>

namespace quorvel {

enum class ServerFault {
    NoAnswer,          // no answer within the time-out, or the connection broke
    ConnectionRefused, // the connection was refused, or turned away at once
    LoginRefused,      // the server answered and refused the login
};

// "did not answer", "refused the connection", "refused the login "<login>"".
QString serverFaultWords(ServerFault fault, const QString& login);

} // namespace quorvel
