#pragma once
// tirovan.ini: 176 positional lines in the program's folder, Windows-1252,
// CR LF (LF alone is read too). The reader fills the settings model at
// start-up; the settings window writes the whole file back.

#include "core/Status.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvel {

struct Context;
struct Settings;
class SettingsWindowOpener;

inline constexpr char kSettingsFileName[] = "tirovan.ini";
inline constexpr char kSettingsProblemQuestion[] = "Problem opening parameter file. Update tirovan ini file";

QString settingsFilePath(const QString& programFolder);

// Reads the lines of a tirovan.ini text (`bytes` as the file holds them) into
// `s`, lines 1 to 176 in order, and gives line 2 (the scrambled password) in
// `passcode`. A missing line, or a line 8, 125 or 151 that is not a number of
// its kind, keeps what `s` held for it (its default) and goes into
// s.LinesNotRead; every other line is read all the same. Fails, saying which
// lines and why, when there was such a line.
Status readSettingLines(Settings& s, const QByteArray& bytes, QString& passcode);

// Fills ctx.settings from the program folder's tirovan.ini: defaults first,
// then lines 1 to 176 in order; lines 72 and 121 then both hold
// twoWaySitesToUse() of the two, the list the 2-way walk uses. A missing or short file, or a line 8, 125 or
// 151 that is not a number of its kind, leaves those lines at their defaults
// (listed in ctx.settings.LinesNotRead, every readable line read), logs why
// and asks the settings question; Yes opens the settings window through
// `window` (when given). A file that is there but cannot be opened or read
// leaves every line at its default the same way, and ctx.settings.FileFound
// and FileProblem say so and why. Never fails to its caller.
void ReadSettingsFile(Context& ctx, SettingsWindowOpener* window);

// Whether something is at `path`: a file, a folder, or a link, also one
// that leads nowhere.
bool settingsFileExists(const QString& path);

// Whether the settings window may write the tirovan.ini at `path` in place
// of what is there, given what start-up found of it (`settings`): it may
// when start-up read it, and when there is none. A file there that start-up
// could not read, or that has come since it found none, holds settings the
// window does not show: it is never replaced, and this fails saying why.
Status settingsFileReplaceable(const QString& path, const Settings& settings);

// The lines of the tirovan.ini at `path` as the file holds them (all of
// them, also past line 176); none when the file cannot be read.
QStringList storedSettingsLines(const QString& path);

// The sites of the 2-way links, from "Sites to Use" (line 72, XML 2-way tab)
// and "2-way Sites to Use" (line 121, Progress tab): field i is "1" when
// either list's field i is "1", else line 121's field, or line 72's when that
// one is empty. Two lists that agree give that list unchanged.
QString twoWaySitesToUse(const QString& xmlSites, const QString& progressSites);

// Line `line` (from 1) of the tirovan.ini at `path` as the file holds it;
// empty when the file or the line is missing.
QString storedSettingsLine(const QString& path, int line);

// The 176 lines of `settings` as the file holds them. Fails, naming the line,
// when a value holds a line break or a character Windows-1252 cannot hold.
Status settingsFileBytes(const Settings& settings, QByteArray& bytes);

// Writes `settings` to `path` through a temporary file, mode 0600.
Status writeSettingsFile(const QString& path, const Settings& settings);

// Replaces line `line` (from 1) of the tirovan.ini at `path` by `value`,
// every other byte of the file as it was, through a temporary file, mode
// 0600. For a step that has changed data outside the program and must leave
// the setting that describes it saved at once. Fails, saying why, when the
// file cannot be read or has no such line, or when `value` holds a line
// break or a character Windows-1252 cannot hold.
Status replaceSettingsLine(const QString& path, int line, const QString& value);

// The plain password of a line-2 text; an invalid text gives "" and a log line.
QString passwordFromStoredCode(Context& ctx, const QString& code);

} // namespace quorvel
