/*
 * Writes back-office order files so that a file appears under its final name only when complete.
 * writeOrderFile checks the name and hands the Windows-1252 bytes to writeFileAtomically.
 * StagedOrderFile needs stage() before publish(): stage writes a hidden ".staged" copy, and
 * publish links it to the final name, or renames it where links are refused, without replacing a
 * file already there. writeNewOrderFile chains these and treats an existing file holding the same
 * bytes as this order already delivered.
 */
#include "core/OrderFile.h"

#include "core/AtomicWrite.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace quorvel {

bool isSafeFileName(const QString& name)
{
    // Empty, ".", "..", either separator style and NUL are refused, so joined to a folder the name
    // cannot reach another folder.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString orderFilePath(const QString& folder, const QString& name)
{
    QString base = normalizeSeparators(folder);
    // Trailing separators go but a lone "/" stays: "/data//" and "a" give "/data/a".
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

namespace {

QString stagedName(const QString& name)
{
    // "A1.txt" is staged as ".A1.txt.staged" in the same folder.
    return QLatin1Char('.') + name + QStringLiteral(".staged");
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

StagedOrderFile::StagedOrderFile(QString folder, QString name) : m_folder(std::move(folder)), m_name(std::move(name))
{
}

StagedOrderFile::~StagedOrderFile()
{
    // m_staged is true only between a successful stage and a successful publish, so a published
    // file is never removed here.
    if (m_staged)
        QFile::remove(orderFilePath(m_folder, stagedName(m_name)));
}

QString StagedOrderFile::path() const
{
    return orderFilePath(m_folder, m_name);
}

Status StagedOrderFile::stage(const QString& text)
{
    if (!isSafeFileName(m_name))
        return Status::failure(QStringLiteral("Unsafe order file name: ") + m_name);
    // A failed write leaves m_staged false, so publish refuses and the destructor removes nothing.
    const Status written = writeOrderFile(m_folder, stagedName(m_name), text);
    m_staged = written.ok();
    // The error text names the final file, not the staged one.
    if (!written) // name the file the back office would have got
        return Status::failure(QString(written.errorText()).replace(stagedName(m_name), m_name));
    return written;
}

Status StagedOrderFile::publish()
{
    if (!m_staged)
        return Status::failure(QStringLiteral("Nothing was written for ") + path());
    const QByteArray from = QFile::encodeName(orderFilePath(m_folder, stagedName(m_name)));
    const QByteArray to = QFile::encodeName(path());
    // A hard link never replaces a file; folders that take none (some shared
    // folders) get a rename after a look for the final name.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        m_staged = false;
        return Status::success();
    }
    const int error = errno;
    if (error == EEXIST)
        return Status::failure(path() + QStringLiteral(" is already there"));
    // Only errors meaning "no hard links here" fall back to rename; any other error ends the
    // publish.
    if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS)
        return Status::failure(QStringLiteral("Cannot put %1 in place: %2").arg(path(), systemReason(error)));
    // rename would replace an existing file, so the final name is looked for first.
    if (QFileInfo::exists(path()))
        return Status::failure(path() + QStringLiteral(" is already there"));
    if (std::rename(from.constData(), to.constData()) != 0)
        return Status::failure(QStringLiteral("Cannot put %1 in place: %2").arg(path(), systemReason(errno)));
    m_staged = false;
    return Status::success();
}

Status writeNewOrderFile(const QString& folder, const QString& name, const QString& text, const QString& stillThere)
{
    // Unsafe names skip this look and fail later in stage.
    if (isSafeFileName(name) && QFileInfo::exists(orderFilePath(folder, name))) {
        // The same text is this very order, handed over by an attempt whose
        // outcome was lost: it is there, and is not written twice.
        QFile there(orderFilePath(folder, name));
        // A byte-for-byte match with the encoded text counts as this order already handed over.
        if (there.open(QIODevice::ReadOnly) && there.readAll() == encodeWindows1252(text))
            return Status::success();
        return Status::failure(stillThere);
    }
    StagedOrderFile file(folder, name);
    Status s = file.stage(text);
    if (s)
        s = file.publish();
    // A failure while a file of the name is now there (EEXIST on publish, for one) is reported as
    // the order waiting.
    if (!s && isSafeFileName(name) && QFileInfo::exists(orderFilePath(folder, name)))
        return Status::failure(stillThere);
    return s;
}

} // namespace quorvel
