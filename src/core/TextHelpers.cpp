/*
 * Supplies the shared text routines. GetField splits delimited settings and also walks folder
 * levels for CreateFolderPath. The date routines try fixed forms first and fall back to ISO. The
 * escaping routines replace characters in a set order, so that entities added by one step are not
 * rewritten by a later step. None of these functions keeps state between calls.
 */
#include "core/TextHelpers.h"

#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace quorvel {

QString GetField(const QString& list, int32_t first, const QString& delimiter, int32_t last)
{
    if (first < 1 || list.isEmpty())
        return QString();
    // An empty delimiter makes the whole list a single field. Empty pieces are kept, so field
    // numbers match the positions of the delimiters.
    const QStringList pieces = delimiter.isEmpty() ? QStringList{list}
                                                   : list.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
    const int32_t n = static_cast<int32_t>(pieces.size());
    if (first > n)
        return QString();
    // With last at 1 or below, only the single field is returned.
    if (last <= 1)
        return pieces.at(first - 1);
    const int32_t end = std::min(last, n);
    if (end < first)
        return QString();
    // Example: "a;b;c;d" with first 2 and last 3 gives "b;c". With last 9, end is cut to 4, giving
    // "b;c;d".
    return pieces.mid(first - 1, end - first + 1).join(delimiter);
}

namespace {

// The date (and time) forms that reach FormatDateDMY: the database's,
// ISO with a T, and the short UK date, each with or without a time.
QDate parseDateText(const QString& text)
{
    static const char* const kForms[] = {
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",
        "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy",          "d/M/yyyy",
    };
    const QString t = text.trimmed();
    // Forms are tried in the order listed and the first valid parse wins. Forms with an hour go
    // through QDateTime, the others through QDate.
    for (const char* form : kForms) {
        const QString f = QLatin1String(form);
        if (f.contains(QLatin1Char('H'))) {
            const QDateTime dt = QDateTime::fromString(t, f);
            if (dt.isValid())
                return dt.date();
        } else {
            const QDate d = QDate::fromString(t, f);
            if (d.isValid())
                return d;
        }
    }
    // Only when no listed form matches is ISO tried; otherwise the result is an invalid date.
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    return iso.isValid() ? iso.date() : QDate();
}

QString isoFromDmy(const QString& dmy)
{
    // Takes characters 6-9, 3-4 and 0-1 of a "dd/MM/yyyy" text, so any text that is not in that
    // layout is cut at the same positions.
    return dmy.mid(6, 4) + QLatin1Char('-') + dmy.mid(3, 2) + QLatin1Char('-') + dmy.mid(0, 2);
}

} // namespace

QString FormatDateDMY(QString& date)
{
    const QDate d = parseDateText(date);
    // An unparsed date leaves the caller's text untouched before it is cut.
    if (d.isValid())
        date = d.toString(QStringLiteral("dd/MM/yyyy"));
    return isoFromDmy(date);
}

QString FormatDateDMY(const QDate& date)
{
    return isoFromDmy(date.toString(QStringLiteral("dd/MM/yyyy")));
}

bool isDigitsOnly(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool isBlankText(const QString& text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

void GetWebDbConnectionSpec(const Settings& s, QString& spec)
{
    const QChar bar = QLatin1Char('|');
    spec = bar + s.txtLogin + bar + s.txtServer + bar + s.txtPort + bar + s.txtDatabase + bar + s.DatabasePassword;
}

QString EscapeSqlValue(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}

QString EscapeSqlText(const QString& text)
{
    QString out = EscapeSqlValue(text);
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out;
}

QString EscapeXmlText(const QString& text)
{
    QString out = text;
    // The "&" is replaced first, so the "&#163;" and "&#8364;" added below keep their own "&".
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1Char(' '));
    out.replace(QLatin1Char('>'), QLatin1Char(' '));
    out.replace(QLatin1Char('`'), QLatin1Char('\''));
    out.replace(QLatin1Char('"'), QLatin1Char('\''));
    out.replace(QChar(0x00B0), QLatin1Char('\''));
    out.replace(QChar(0x00A0), QLatin1Char('\''));
    out.replace(QChar(0x00A3), QStringLiteral("&#163;"));
    out.replace(QChar(0x20AC), QStringLiteral("&#8364;"));
    return out;
}

QString PadFixedWidth(const QString& text, int32_t width, bool rightAlign)
{
    if (width <= 0)
        return QString();
    // Example: "abcdef" at width 4 gives "abcd"; "ab" at width 4, right-aligned, gives "  ab".
    const QString cut = text.left(width);
    return rightAlign ? cut.rightJustified(width, QLatin1Char(' ')) : cut.leftJustified(width, QLatin1Char(' '));
}

QString normalizeSeparators(const QString& path)
{
    QString out = path;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

namespace {

bool isControl(QChar c)
{
    // Control means below U+0020, or DEL at U+007F.
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

} // namespace

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), isControl);
}

QString controlsShown(QString text)
{
    std::replace_if(text.begin(), text.end(), isControl, QLatin1Char('?'));
    return text;
}

void CreateFolderPath(Context& ctx, const QString& path)
{
    const QString p = normalizeSeparators(path);
    const QString sep = QStringLiteral("/");
    // Starts at level 2 because level 1 is the drive or root. Example: "C:\data\out" becomes
    // "C:/data/out", then "C:/data" and "C:/data/out" are checked in turn, and level 4 is empty,
    // which stops the walk.
    for (int32_t k = 2;; ++k) {
        const QString level = GetField(p, k, sep, 0);
        if (level.isEmpty())
            return;
        const QString prefix = GetField(p, 1, sep, k);
        const QFileInfo info(prefix);
        if (info.isDir())
            continue;
        // mkdir makes only one level, which is why levels are taken outermost first. A non-folder
        // already at that path also ends the walk.
        if (info.exists() || !QDir().mkdir(prefix)) {
            logStamped(ctx, QStringLiteral(" - could not create following folder: \r\n") + path);
            return;
        }
    }
}

} // namespace quorvel
