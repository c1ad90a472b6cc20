#include "core/Log.h"

#include "core/Clock.h"
#include "core/TextFile.h"

#include <QFile>
#include <QStringList>

namespace quorvel {

namespace {
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

Log::Log(QString folder, const Clock& clock) : m_folder(std::move(folder)), m_clock(clock) {}

QString Log::fileNameFor(const QDate& date)
{
    return QStringLiteral("Quorvel_%1_%2.log")
        .arg(QLatin1String(kMonths[date.month() - 1]))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString Log::stamp() const
{
    return m_clock.now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

void Log::writeLog(QString& text)
{
    text = QLatin1String(kVersionText) + QStringLiteral(" - ") + text;
    const QString path = m_folder + QLatin1Char('/') + fileNameFor(m_clock.now().date());
    QFile file(path);
    // A new month's file is created readable by the owner only: it holds
    // customers' names and addresses.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    QString body = text;
    body += QStringLiteral("\r\n");
    // One file line per CR LF piece; a trailing CR LF gives a last, empty line.
    file.write(encodeWindows1252(body));
    file.close();
}

} // namespace quorvel
