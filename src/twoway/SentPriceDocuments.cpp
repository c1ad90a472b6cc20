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
#include <sys/stat.h>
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

const char kOnItsWay = '?';
const char kTaken = '+';

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

Status cannotWrite(const QString& path)
{
    return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, systemReason()));
}

// The descriptor of the record, closed when it goes out of scope.
struct Descriptor {
    int fd;
    explicit Descriptor(const QString& path, int flags)
        : fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644))
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// Whether the record's last byte ends a line. One that does not was cut
// short: by a program killed, or a disk that filled, part way through it.
bool endsWithLineEnd(int fd, off_t size)
{
    char last = 0;
    return ::pread(fd, &last, 1, size - 1) == 1 && last == '\n';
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
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.startsWith(QLatin1Char(kTaken)))
            m_taken.insert(line.mid(1));
        else if (line.startsWith(QLatin1Char(kOnItsWay)))
            m_onItsWay.insert(line.mid(1));
        else
            m_taken.insert(line); // as earlier versions wrote a taken document
    }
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

bool SentPriceDocuments::wasOnItsWay(const QString& destination, ContractPricesKind kind, const QString& account,
                                     const QByteArray& document) const
{
    return m_onItsWay.contains(entry(destination, kind, account, document));
}

Status SentPriceDocuments::reserve(const QString& destination, ContractPricesKind kind, const QString& account,
                                   const QByteArray& document, Reservation& reservation)
{
    reservation = Reservation{entry(destination, kind, account, document), -1};
    const Descriptor record(m_path, O_RDWR | O_CREAT | O_APPEND);
    struct stat before {};
    if (record.fd < 0 || ::fstat(record.fd, &before) != 0)
        return cannotWrite(m_path);
    QByteArray bytes;
    if (before.st_size == 0)
        bytes = m_identity.toUtf8() + '\n';
    else if (!endsWithLineEnd(record.fd, before.st_size))
        bytes = "\n"; // a line cut short stays a line of its own, and counts for nothing
    const qint64 at = qint64(before.st_size) + bytes.size();
    bytes += kOnItsWay + reservation.entry.toUtf8() + '\n';
    if (!writeAll(record.fd, bytes) || ::fsync(record.fd) != 0) {
        const Status failed = cannotWrite(m_path);
        // No part of a line stays behind.
        if (::ftruncate(record.fd, before.st_size) == 0)
            ::fsync(record.fd);
        return failed;
    }
    reservation.at = at;
    return Status::success();
}

Status SentPriceDocuments::confirm(const Reservation& reservation)
{
    const Descriptor record(m_path, O_WRONLY);
    if (record.fd < 0 || ::pwrite(record.fd, &kTaken, 1, off_t(reservation.at)) != 1 || ::fsync(record.fd) != 0)
        return cannotWrite(m_path);
    m_taken.insert(reservation.entry);
    return Status::success();
}

void SentPriceDocuments::release(const Reservation& reservation)
{
    // Left behind, the line would only say the document may be on its way.
    const Descriptor record(m_path, O_WRONLY);
    if (record.fd >= 0 && ::ftruncate(record.fd, off_t(reservation.at)) == 0)
        ::fsync(record.fd);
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
