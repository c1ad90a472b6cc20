#pragma once
// The settings lines as data, built from the table in Settings.h, so the
// defaults, the reader and the writer walk one list.

#include "core/Settings.h"
#include "core/Status.h"

#include <QString>
#include <array>
#include <variant>

namespace quorvel {

struct PlatformConfig;

struct SettingLine {
    int line;         // 1..176
    const char* name; // the member's name
    SettingKind kind;
    const char* defaultText; // as the file would hold it
    std::variant<QString Settings::*, double Settings::*, int16_t Settings::*> member;
};

const std::array<SettingLine, kSettingsLineCount>& settingLines();

// Every line set to its default, DatabasePassword empty, GroupContractPriority
// "2". A default starting "%PROGRAM_FOLDER%" takes the program's folder in its
// place; line 3 takes the deployment's web-database host.
void applySettingDefaults(Settings& settings, const QString& programFolder, const PlatformConfig& platform);

// The value of one line as the file holds it.
QString settingText(const Settings& settings, const SettingLine& line);

// Sets one line from its file text. Fails (leaving the value as it was) when
// a number line does not hold a number of its kind.
Status setSettingText(Settings& settings, const SettingLine& line, const QString& text);

} // namespace quorvel
