#include "orders/writers/OrderFile.h"

#include "core/TextFile.h"
#include "core/TextHelpers.h"

#include <QFile>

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
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/') + name;
}

Status writeOrderFile(const QString& folder, const QString& name, const QString& text)
{
    if (!isSafeFileName(name))
        return Status::failure(QStringLiteral("Unsafe order file name: ") + name);
    const QString path = orderFilePath(folder, name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Status::failure(QStringLiteral("Cannot create ") + path + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = encodeWindows1252(text);
    if (file.write(bytes) != bytes.size())
        return Status::failure(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return Status::failure(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
    return Status::success();
}

} // namespace quorvel
