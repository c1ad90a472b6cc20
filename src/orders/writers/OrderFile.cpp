/*
 * Rejects unsafe names before any path is built, joins the name to its folder, and hands the text
 * as Windows-1252 to writeFileAtomically in shared mode.
 */
#include "orders/writers/OrderFile.h"

#include "core/AtomicWrite.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"

namespace quorvel {

bool isSafeFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QChar(0));
}

QString orderFilePath(const QString& folder, const QString& name)
{
    QString base = normalizeSeparators(folder);
    // Trailing slashes are dropped so "C:\orders\" gives "C:/orders/" + name with one separator;
    // the size guard keeps a lone "/" so a root folder still gives "/name".
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/') + name;
}

Status writeOrderFile(const QString& folder, const QString& name, const QString& text)
{
    if (!isSafeFileName(name))
        return Status::failure(QStringLiteral("Unsafe order file name: ") + name);
    return writeFileAtomically(orderFilePath(folder, name), encodeWindows1252(text), FileAccess::Shared);
}

} // namespace quorvel
