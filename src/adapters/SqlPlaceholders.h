#pragma once
// The "?" placeholders of a statement, found as the database finds them:
// outside quoted text ('...', "..." and `...`, where a backslash escapes the
// next character).

#include <QString>
#include <functional>

namespace quorvel {

// The statement with each placeholder replaced by what `replacement` gives
// for it; `index` counts the placeholders from 0.
QString replacePlaceholders(const QString& sql, const std::function<QString(qsizetype index)>& replacement);

} // namespace quorvel
