#include "twoway/SentPriceDocuments.h"

#include "core/TextHelpers.h"
#include "twoway/ContractPricesDocument.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quorvel {

namespace {

const QLatin1String kSuffix(".sent");

// Names the price file as it is now: another file of the same name differs
// in its size or time.
QString identityOf(const QString& priceFile)
{
    const QFileInfo info(priceFile);
    return QStringLiteral("price file %1 bytes, modified %2")
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch());
}

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Appends `bytes` to `path` and forces them to disk.
Status appendDurably(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, systemReason()));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const QString reason = systemReason();
            ::close(fd);
            return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, reason));
        }
        done += n;
    }
    if (::fsync(fd) != 0) {
        const QString reason = systemReason();
        ::close(fd);
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, reason));
    }
    ::close(fd);
    return Status::success();
}

} // namespace

SentPriceDocuments::SentPriceDocuments(const QString& folder, const QString& priceFile)
    : m_path(normalizeSeparators(folder) + QLatin1Char('/') + QFileInfo(priceFile).fileName() + kSuffix),
      m_identity(identityOf(priceFile))
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    file.close();
    if (lines.isEmpty() || lines.first() != m_identity) {
        // An earlier price file of the same name: its documents are not this one's.
        QFile::remove(m_path);
        return;
    }
    for (qsizetype i = 1; i < lines.size(); ++i)
        m_taken.insert(lines.at(i));
}

QString SentPriceDocuments::entry(const QString& destination, ContractPricesKind kind, const QString& account,
                                  const QByteArray& document) const
{
    const QByteArray hash = QCryptographicHash::hash(document, QCryptographicHash::Sha256).toHex();
    return destination + QLatin1Char('\t') + contractPricesKindWord(kind) + QLatin1Char('\t') + account
           + QLatin1Char('\t') + QString::fromLatin1(hash);
}

bool SentPriceDocuments::contains(const QString& destination, ContractPricesKind kind, const QString& account,
                                  const QByteArray& document) const
{
    return m_taken.contains(entry(destination, kind, account, document));
}

Status SentPriceDocuments::add(const QString& destination, ContractPricesKind kind, const QString& account,
                               const QByteArray& document)
{
    const QString line = entry(destination, kind, account, document);
    QByteArray bytes;
    if (!QFileInfo::exists(m_path))
        bytes = m_identity.toUtf8() + '\n';
    bytes += line.toUtf8() + '\n';
    if (Status s = appendDurably(m_path, bytes); !s)
        return s;
    m_taken.insert(line);
    return Status::success();
}

void SentPriceDocuments::remove(const QString& folder, const QString& priceFileName)
{
    QFile::remove(normalizeSeparators(folder) + QLatin1Char('/') + priceFileName + kSuffix);
}

void SentPriceDocuments::removeStale(const QString& folder, const QString& priceFolder)
{
    const QDir dir(folder);
    const QString prices = normalizeSeparators(priceFolder) + QLatin1Char('/');
    for (const QString& name : dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files)) {
        const QString priceFile = name.left(name.size() - kSuffix.size());
        if (!QFileInfo::exists(prices + priceFile))
            QFile::remove(dir.filePath(name));
    }
}

} // namespace quorvel
