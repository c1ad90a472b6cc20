/*
 * Turns the settings table macro from Settings.h into an array of SettingLine rows, and reads and
 * writes one line at a time through those rows. Each row holds a pointer to a Settings member of
 * one of three types; settingText and setSettingText act on the type the variant holds.
 * applySettingDefaults sends every row's default text through setSettingText, so defaults go
 * through the same parsing as file lines.
 */
#include "core/SettingsTable.h"

#include "core/Numbers.h"
#include "core/PlatformConfig.h"

namespace quorvel {

const std::array<SettingLine, kSettingsLineCount>& settingLines()
{
// Each table row becomes one SettingLine; #name turns the member's name into text.
#define QUORVEL_SETTING_ROW(line, name, kind, def) SettingLine{line, #name, SettingKind::kind, def, &Settings::name},
    // A function-local static, built once on the first call and shared by every later call.
    static const std::array<SettingLine, kSettingsLineCount> lines{{QUORVEL_SETTINGS_LINES(QUORVEL_SETTING_ROW)}};
#undef QUORVEL_SETTING_ROW
    return lines;
}

void applySettingDefaults(Settings& settings, const QString& programFolder, const PlatformConfig& platform)
{
    static const QString kFolderMark = QStringLiteral("%PROGRAM_FOLDER%");
    // Resetting first means members that no row sets take Settings' own initial values.
    settings = Settings();
    for (const SettingLine& line : settingLines()) {
        QString text = QString::fromUtf8(line.defaultText);
        // Only a mark at the start is replaced. Example: "%PROGRAM_FOLDER%/x" with folder "/opt/q"
        // becomes "/opt/q/x".
        if (text.startsWith(kFolderMark))
            text = programFolder + text.mid(kFolderMark.size());
        // The result is ignored, so a default that does not parse leaves the value Settings()
        // gave.
        setSettingText(settings, line, text);
    }
    // Set after the loop so it overrides the table's default for this member.
    settings.txtServer = platform.WebDbServer;
    settings.DatabasePassword.clear();
    settings.GroupContractPriority = QStringLiteral("2");
}

QString settingText(const Settings& settings, const SettingLine& line)
{
    if (auto text = std::get_if<QString Settings::*>(&line.member))
        return settings.**text;
    if (auto number = std::get_if<double Settings::*>(&line.member))
        return numberToText(settings.**number);
    // By this point int16_t is the only alternative left.
    return QString::number(settings.*std::get<int16_t Settings::*>(line.member));
}

Status setSettingText(Settings& settings, const SettingLine& line, const QString& text)
{
    if (auto member = std::get_if<QString Settings::*>(&line.member)) {
        settings.*(*member) = text;
        return Status::success();
    }
    if (auto member = std::get_if<double Settings::*>(&line.member)) {
        const auto value = parseNumber(text);
        if (!value)
            return Status::failure(QStringLiteral("line %1 is not a number").arg(line.line));
        settings.*(*member) = *value;
        return Status::success();
    }
    // Unlike a double line, this text must fit a 16-bit whole number, or the line fails.
    const auto value = parseInt16(text);
    if (!value)
        return Status::failure(QStringLiteral("line %1 is not a whole number from -32768 to 32767").arg(line.line));
    settings.*std::get<int16_t Settings::*>(line.member) = *value;
    return Status::success();
}

} // namespace quorvel
