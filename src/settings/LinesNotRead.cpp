#include "settings/LinesNotRead.h"

#include "core/Settings.h"
#include "core/SettingsTable.h"
#include "core/TextHelpers.h"
#include "settings/ControlTable.h"

namespace quorvel {

namespace {

// A missing stretch of more lines than this is given as a range, not line by line.
constexpr int kLinesNamedOneByOne = 10;

// Runs of consecutive line numbers, as first and last.
QList<std::pair<int, int>> runsOf(const QList<int>& lines)
{
    QList<std::pair<int, int>> runs;
    for (int line : lines) {
        if (!runs.isEmpty() && runs.last().second + 1 == line)
            runs.last().second = line;
        else
            runs.append({line, line});
    }
    return runs;
}

// The caption a person reads for the control of `c`: a frame's caption for
// the arrays that have one, the captions of an option pair, the caption of
// the box beside which a caption-less box stands.
QString captionOf(const WindowControl& c)
{
    if (isArray(c))
        return c.frame ? QString::fromUtf8(c.frame) : elementCaptions(c).join(QLatin1Char('/'));
    if (c.caption)
        return QString::fromUtf8(c.caption).trimmed();
    const std::vector<WindowControl>& all = windowControls();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (&*it == &c && it != all.begin())
            return captionOf(*(it - 1)) + QStringLiteral(", second box");
    return QString::fromUtf8(c.name);
}

// Why the file's text of a line that is there could not be read.
QString whyNotRead(int line, const QString& text)
{
    const SettingLine& setting = settingLines()[static_cast<size_t>(line - 1)];
    const QString shown = QLatin1Char('"') + text + QLatin1Char('"');
    if (setting.kind == SettingKind::Double)
        return shown + QStringLiteral(" is not a number");
    return shown + QStringLiteral(" is not a whole number from -32768 to 32767");
}

} // namespace

QString settingPlace(int line)
{
    const WindowControl* c = controlForLine(line);
    if (!c)
        return QString::fromUtf8(settingLines()[static_cast<size_t>(line - 1)].name)
               + QStringLiteral(" (not on the window)");
    QString place = c->tab == 0 ? QStringLiteral("main area") : QStringLiteral("tab \"%1\"").arg(tabCaption(c->tab));
    const QString caption = captionOf(*c);
    if (c->frame && caption != QString::fromUtf8(c->frame))
        place += QStringLiteral(", frame \"%1\"").arg(QString::fromUtf8(c->frame).trimmed());
    return QStringLiteral("\"%1\" (%2)").arg(caption, place);
}

QString linesNotReadMessage(const QList<int>& lines, const QStringList& fileLines)
{
    if (lines.isEmpty())
        return QString();
    if (fileLines.isEmpty())
        return QStringLiteral("tirovan.ini is empty: every setting shows its default value, and \"Accept\" saves "
                              "what the window shows.");
    QStringList entries;
    for (const auto& [first, last] : runsOf(lines)) {
        if (first > fileLines.size() && last - first + 1 > kLinesNamedOneByOne) {
            entries << QStringLiteral("lines %1 to %2: missing, the file ends after line %3")
                           .arg(first)
                           .arg(last)
                           .arg(fileLines.size());
            continue;
        }
        for (int line = first; line <= last; ++line) {
            const QString why = line > fileLines.size()
                                    ? QStringLiteral("missing, the file ends after line %1").arg(fileLines.size())
                                    : whyNotRead(line, fileLines.at(line - 1));
            entries << QStringLiteral("line %1 %2: %3").arg(line).arg(settingPlace(line), why);
        }
    }
    return QStringLiteral("Quorvel could not read these lines of tirovan.ini. The window shows them with their "
                          "default values, and \"Accept\" saves what the window shows:")
           + kCrLf + entries.join(kCrLf) + kCrLf + QStringLiteral("Every other setting shows what the file holds.");
}

QString settingsFileNotice(const Settings& settings)
{
    switch (settings.FileFound) {
    case SettingsFileFound::Missing:
        return QStringLiteral("There is no tirovan.ini yet: every setting shows its default value.");
    case SettingsFileFound::Unreadable:
        return QStringLiteral("tirovan.ini exists but could not be read (%1): every setting shows its default "
                              "value, and \"Accept\" will not replace the file.")
            .arg(settings.FileProblem);
    case SettingsFileFound::Read:
        break;
    }
    if (settings.LinesNotRead.isEmpty())
        return QString();
    return QStringLiteral("Lines of tirovan.ini that could not be read, shown with default values: ")
           + lineNumbersText(settings.LinesNotRead);
}

QString settingsFileMessage(const Settings& settings, const QStringList& fileLines)
{
    switch (settings.FileFound) {
    case SettingsFileFound::Missing:
        return QStringLiteral("There is no tirovan.ini yet: every setting shows its default value, and \"Accept\" "
                              "creates the file with what the window shows.");
    case SettingsFileFound::Unreadable:
        return QStringLiteral("tirovan.ini exists but could not be read: %1.").arg(settings.FileProblem) + kCrLf
               + QStringLiteral("Every setting shows its default value, not what the file holds, and \"Accept\" "
                                "will not replace the file while it cannot be read. Let Quorvel's account read it, "
                                "or move it away, and start Quorvel again.");
    case SettingsFileFound::Read:
        break;
    }
    return linesNotReadMessage(settings.LinesNotRead, fileLines);
}

QString lineNumbersText(const QList<int>& lines)
{
    QStringList parts;
    for (const auto& [first, last] : runsOf(lines))
        parts << (first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last));
    return parts.join(QStringLiteral(", "));
}

} // namespace quorvel
