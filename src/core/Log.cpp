#include "core/Log.h"

#include "core/Clock.h"
#include "core/TextFile.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

Log::Log(QString folder, const Clock& clock) : m_folder(std::move(folder)), m_clock(clock)
{
}

QString Log::fileNameFor(const QDate& date)
{
    return QStringLiteral("Quorvel_%1_%2.log")
        .arg(QLatin1String(kMonths[date.month() - 1]))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString Log::stamp() const
{
    return stampOf(m_clock.now());
}

QString Log::stampOf(const QDateTime& now)
{
    const QDate date = now.date();
    // Every order writes three entries: the digits are put down directly
    // rather than by parsing the format each time. Years outside four digits
    // keep the general formatter's form.
    if (!date.isValid() || date.year() < 0 || date.year() > 9999)
        return now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const QTime time = now.time();
    char text[20];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", date.day(), date.month(), date.year(),
                  time.hour(), time.minute(), time.second());
    return QString::fromLatin1(text, 19);
}

void Log::writeLog(QString& text)
{
    append(m_clock.now().date(), text);
}

void Log::writeStamped(const QString& text)
{
    const QDateTime now = m_clock.now();
    QString entry = stampOf(now) + text;
    append(now.date(), entry);
}

void Log::append(const QDate& date, QString& text)
{
    text = QLatin1String(kVersionText) + QStringLiteral(" - ") + text;
    const int month = date.isValid() ? date.year() * 12 + date.month() - 1 : -1;
    if (month < 0 || month != m_pathMonth) {
        m_path = QFile::encodeName(m_folder + QLatin1Char('/') + fileNameFor(date));
        m_pathMonth = month;
    }
    const QByteArray& path = m_path;
    // A new month's file is created readable by the owner only: it holds
    // customers' names and addresses. Plain open, write and close: an entry
    // is written for every order, and a QFile asks the system twice as often.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    QString body = text;
    body += QStringLiteral("\r\n");
    // One file line per CR LF piece; a trailing CR LF gives a last, empty line.
    const QByteArray bytes = encodeWindows1252(body);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
}

} // namespace quorvel
