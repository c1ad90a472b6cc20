/*
 * Reads and writes the program's positional settings file. At start-up, ReadSettingsFile puts
 * every setting at its default. readLines then opens the file and passes its bytes to
 * readSettingLines, which walks the settingLines() table in order, sets each line from its text
 * and lists in LinesNotRead the lines it could not take. After that, the two 2-way site lists are
 * merged. settingsFileReplaceable uses the FileFound state left by start-up to decide whether a
 * later write may overwrite the file. Writing either builds the whole text with settingsFileBytes
 * or patches one line's bytes, and both ways go through writeFileAtomically.
 */
#include "core/SettingsFile.h"

#include "core/AtomicWrite.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Person.h"
#include "core/PasswordScrambling.h"
#include "core/Settings.h"
#include "core/SettingsTable.h"
#include "core/SettingsWindowOpener.h"
#include "core/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace quorvel {

namespace {

// The text of this line is handed back in passcode, besides being set in the model.
constexpr int kPasscodeLine = 2;
constexpr int kOrderIntervalLine = 68; // copied into the 2-way interval
constexpr int kXmlSitesLine = 72;      // copied into the Progress 2-way sites

// Lines of a text file: CR LF or LF ends a line; a final line end does not
// start another line.
QStringList fileLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Example: "a\r\nb\r\n" splits into "a\r", "b\r" and "". The trailing empty piece is dropped
    // and each CR is chopped, which gives "a" and "b".
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    // Only a CR at the very end is removed; a CR elsewhere stays part of the line's text.
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

} // namespace

// Table line N is matched to lines[N-1], so any lines the file holds past the table's last one are
// ignored.
Status readSettingLines(Settings& s, const QByteArray& bytes, QString& passcode)
{
    const QStringList lines = fileLines(decodeWindows1252(bytes));
    // Cleared first so the list names only this reading's lines.
    s.LinesNotRead.clear();
    QStringList problems;
    for (const SettingLine& line : settingLines()) {
        if (line.line > lines.size()) {
            s.LinesNotRead << line.line;
            continue;
        }
        const QString& text = lines.at(line.line - 1);
        // The passcode is taken before setSettingText runs, so it does not depend on whether that
        // line parses.
        if (line.line == kPasscodeLine)
            passcode = text;
        // A line that is not a number of its kind keeps its default; the
        // lines after it are still read, so that one slip does not cost
        // every later setting.
        if (const Status set = setSettingText(s, line, text); !set) {
            s.LinesNotRead << line.line;
            problems << set.errorText();
        }
        if (line.line == kOrderIntervalLine)
            s.lblFTP2wayTimer = s.lblFTPTimer;
        if (line.line == kXmlSitesLine)
            s.txtProgressTwoWayToUse = s.txtXmlSitesToUse;
    }
    // A short file adds one overall message on top of listing each missing line.
    if (lines.size() < kSettingsLineCount)
        problems << QStringLiteral("the file ends after line %1 of %2").arg(lines.size()).arg(kSettingsLineCount);
    if (problems.isEmpty())
        return Status::success();
    return Status::failure(problems.join(QStringLiteral("; ")));
}

namespace {

// Why the file at `path` could not be opened or read, as the system says it;
// a link also says where it leads.
QString problemWith(const QString& path, const QFile& file)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return QStringLiteral("%1 (it is a link to %2)").arg(file.errorString(), info.symLinkTarget());
    return file.errorString();
}

// Reads the file's lines 1 to 176 into the settings; says what it could not read.
Status readLines(Settings& s, const QString& path, QString& passcode)
{
    QFile file(path);
    QByteArray bytes;
    const bool opened = file.open(QIODevice::ReadOnly);
    if (opened)
        bytes = file.readAll();
    // A read error after a successful open counts as unreadable, and the bytes already read are
    // dropped.
    if (opened && file.error() == QFileDevice::NoError) {
        // Read is set before parsing, so a file with a bad number line still counts as read, and
        // settingsFileReplaceable lets it be overwritten.
        s.FileFound = SettingsFileFound::Read;
        return readSettingLines(s, bytes, passcode);
    }
    // Nothing of a file read only in part is taken: its later lines, and
    // what the person would save over them, are unknown.
    s.LinesNotRead.clear();
    // Every line is listed, so LinesNotRead.last() is kSettingsLineCount and ReadSettingsFile
    // treats the file as not whole.
    for (int line = 1; line <= kSettingsLineCount; ++line)
        s.LinesNotRead << line;
    // A file that opened but then failed to read is never reported as Missing. A link that leads
    // nowhere exists for settingsFileExists, so it counts as Unreadable.
    if (!opened && !settingsFileExists(path)) {
        s.FileFound = SettingsFileFound::Missing;
        return Status::failure(QStringLiteral("there is no %1").arg(path));
    }
    s.FileFound = SettingsFileFound::Unreadable;
    s.FileProblem = problemWith(path, file);
    return Status::failure(QStringLiteral("%1 exists but cannot be %2: %3")
                               .arg(path, opened ? QStringLiteral("read") : QStringLiteral("opened"), s.FileProblem));
}

} // namespace

QString settingsFilePath(const QString& programFolder)
{
    return programFolder + QLatin1Char('/') + QLatin1String(kSettingsFileName);
}

// Worked example: xml "1;0;" and progress "0;;1". Field 0: x is "1", giving "1". Field 1: p is
// empty, so x gives "0". Field 2: p is "1", giving "1". The result is "1;0;1".
QString twoWaySitesToUse(const QString& xmlSites, const QString& progressSites)
{
    const QLatin1Char separator(';');
    const QStringList xml = xmlSites.isEmpty() ? QStringList() : xmlSites.split(separator);
    const QStringList progress = progressSites.isEmpty() ? QStringList() : progressSites.split(separator);
    const QString ticked = QStringLiteral("1");
    QStringList sites;
    // The longer list sets the length; QStringList::value past the end gives an empty string.
    for (qsizetype i = 0; i < std::max(xml.size(), progress.size()); ++i) {
        const QString x = xml.value(i);
        const QString p = progress.value(i);
        sites << (x == ticked || p == ticked ? ticked : p.isEmpty() ? x : p);
    }
    return sites.join(separator);
}

// Uses the same splitting as readSettingLines, so line numbers here match the ones the reader
// uses.
QStringList storedSettingsLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fileLines(decodeWindows1252(file.readAll()));
}

QString storedSettingsLine(const QString& path, int line)
{
    const QStringList lines = storedSettingsLines(path);
    return line >= 1 && line <= lines.size() ? lines.at(line - 1) : QString();
}

bool settingsFileExists(const QString& path)
{
    const QFileInfo info(path);
    // QFileInfo::exists follows links and is false for a link whose target is gone, so isSymLink
    // is checked as well.
    return info.exists() || info.isSymLink();
}

Status settingsFileReplaceable(const QString& path, const Settings& settings)
{
    // Writing is allowed when start-up read the file or when nothing is at the path now.
    if (settings.FileFound == SettingsFileFound::Read || !settingsFileExists(path))
        return Status::success();
    // Start-up found no file, but one is there now.
    if (settings.FileFound == SettingsFileFound::Missing)
        return Status::failure(
            QStringLiteral("%1 has been put there since Quorvel started, and this window does not show what it "
                           "holds: Quorvel will not replace it. Start Quorvel again to edit it.")
                .arg(QLatin1String(kSettingsFileName)));
    QFile file(path);
    // What remains is a file start-up could not read. A one-byte read tests whether reading works
    // now; the comma operator reads first and then checks the error. If the open fails, the check
    // stops early, and the message below gives the open's error.
    if (file.open(QIODevice::ReadOnly) && (file.read(1), file.error() == QFileDevice::NoError))
        return Status::failure(QStringLiteral("%1 can be read now, but it could not when Quorvel started, so this "
                                              "window shows default values in place of its settings: Quorvel will "
                                              "not replace it. Start Quorvel again to edit it.")
                                   .arg(QLatin1String(kSettingsFileName)));
    return Status::failure(QStringLiteral("%1 exists but cannot be read (%2): Quorvel will not replace it with "
                                          "the default values this window shows. Let Quorvel's account read the "
                                          "file, or move it away, and start Quorvel again.")
                               .arg(QLatin1String(kSettingsFileName), problemWith(path, file)));
}

QString passwordFromStoredCode(Context& ctx, const QString& code)
{
    const auto plain = unscramblePassword(code);
    if (plain)
        return *plain;
    logStamped(ctx, QStringLiteral(" Settings line 2 (Tirovan Code) is not a valid scrambled password;"
                                   " the web-database password is left empty"));
    return QString();
}

void ReadSettingsFile(Context& ctx, SettingsWindowOpener* window)
{
    // Defaults come first so that any line not read keeps its default.
    Settings& s = ctx.settings;
    applySettingDefaults(s, ctx.programFolder, ctx.platform);
    QString passcode;
    const Status read = readLines(s, settingsFilePath(ctx.programFolder), passcode);
    // The file held all its lines (a line that is not a number aside): the
    // last line, a text, can only be missing.
    const bool whole = s.LinesNotRead.isEmpty() || s.LinesNotRead.last() != kSettingsLineCount;
    if (whole) {
        // The comparison ignores case, so "uk" or "Uk" also becomes "GB".
        if (s.txtPulseDefaultCountryCode.toUpper() == QLatin1String("UK"))
            s.txtPulseDefaultCountryCode = QStringLiteral("GB");
        s.txtPulseLogin.clear();
        s.txtPulsePassword.clear();
    }
    s.DatabasePassword = passwordFromStoredCode(ctx, passcode);
    if (whole) {
        s.txtXmlSitesToUse = twoWaySitesToUse(s.txtXmlSitesToUse, s.txtProgressTwoWayToUse);
        s.txtProgressTwoWayToUse = s.txtXmlSitesToUse;
    }
    // Any failure, even a single bad number line, leads to a log entry and the question.
    if (read)
        return;
    logStamped(ctx, QStringLiteral(" Problem opening parameter file: ") + read.errorText());
    // The question is asked even when window is null; the answer then has no effect.
    if (ctx.person.askYesNoAs(QLatin1String(kSettingsProblemQuestion), QuestionLook::DefaultYes) && window)
        window->openSettingsWindow(ctx);
}

// Every value ends with CR LF, so the file ends with a line end, which fileLines drops on reading.
// The first bad value stops the build and leaves bytes untouched.
Status settingsFileBytes(const Settings& settings, QByteArray& bytes)
{
    QString text;
    for (const SettingLine& line : settingLines()) {
        const QString value = settingText(settings, line);
        // A break inside a value would move every later line to a different position.
        if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
            return Status::failure(QStringLiteral("Settings line %1 (%2) holds a line break")
                                       .arg(line.line)
                                       .arg(QLatin1String(line.name)));
        if (!fitsWindows1252(value))
            return Status::failure(QStringLiteral("Settings line %1 (%2) holds a character that "
                                                  "tirovan.ini cannot store")
                                       .arg(line.line)
                                       .arg(QLatin1String(line.name)));
        text += value;
        text += QStringLiteral("\r\n");
    }
    bytes = encodeWindows1252(text);
    return Status::success();
}

Status writeSettingsFile(const QString& path, const Settings& settings)
{
    QByteArray bytes;
    const Status built = settingsFileBytes(settings, bytes);
    if (!built)
        return built;
    return writeFileAtomically(path, bytes);
}

Status replaceSettingsLine(const QString& path, int line, const QString& value)
{
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        return Status::failure(QStringLiteral("the new value of line %1 holds a line break").arg(line));
    // The value is checked before the file is touched, so a bad value leaves the file as it was.
    if (!fitsWindows1252(value))
        return Status::failure(
            QStringLiteral("the new value of line %1 holds a character that tirovan.ini cannot store").arg(line));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    file.close();
    // The line's bytes, found by its line ends, are all that change.
    qsizetype start = 0;
    for (int n = 1; n < line && start >= 0; ++n) {
        start = bytes.indexOf('\n', start);
        if (start >= 0)
            ++start;
    }
    if (start < 0 || start >= bytes.size())
        return Status::failure(QStringLiteral("%1 has no line %2").arg(path).arg(line));
    // The end excludes the LF and any CR before it, so the line end stays as the file had it.
    // Example: for "bb\r\n" at 3, end is first 5 and then 4.
    qsizetype end = bytes.indexOf('\n', start);
    if (end < 0)
        end = bytes.size();
    if (end > start && bytes.at(end - 1) == '\r')
        --end;
    bytes.replace(start, end - start, encodeWindows1252(value));
    return writeFileAtomically(path, bytes);
}

} // namespace quorvel
