#pragma once
// Order ids come from outside (the shop's database, the platform's replies)
// and may be of any length. Log lines and error texts show them cut short,
// so that one order cannot flood the log or the error window; files,
// statements and URLs use the id unchanged.

#include <QString>

namespace quorvel {

inline constexpr int kLoggedOrderIdLength = 40;

// The id as a log line shows it: control and format characters as "?", at
// most 40 characters, then "..." when it was longer.
QString loggedOrderId(const QString& id);

// `text` with every occurrence of a long `id` shown as loggedOrderId(id),
// for texts that quote the id (a file's path, a reader's message).
QString withLoggedOrderId(QString text, const QString& id);

} // namespace quorvel
