#pragma once
// Reading platform.ini: "key=value" lines, Windows-1252, "#" starts a comment
// line, blanks around keys and values are dropped. Keys are the names of
// PlatformConfig's members.

#include "core/Status.h"

#include <QByteArray>
#include <QString>

namespace quorvel {

struct Context;
struct PlatformConfig;

inline constexpr char kPlatformFileName[] = "platform.ini";

QString platformConfigPath(const QString& programFolder);

// Fills `config` from the file at `path`. Every good line is taken; the
// result fails, listing them, when the file cannot be read or holds lines
// that are not "key=value" with a known key.
Status readPlatformConfig(const QString& path, PlatformConfig& config);
// The same for the file's bytes; the failure lists the bad lines only.
Status readPlatformConfigText(const QByteArray& bytes, PlatformConfig& config);

// Start-up: reads the program folder's platform.ini into ctx.platform and
// logs what is wrong with it (a missing file included).
void loadPlatformConfig(Context& ctx);

} // namespace quorvel
