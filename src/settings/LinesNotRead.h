#pragma once
// What the settings window tells the person when start-up could not read
// all of tirovan.ini: that there is none yet; that it is there but could not
// be read, and why (and that "Accept" will not replace it); or which lines
// could not be read, what they are called and where they stand in the
// window, and that they show defaults which "Accept" will save.

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

struct Settings;

// The notice above the tabs, for as long as the window is open; empty when
// start-up read every line.
QString settingsFileNotice(const Settings& settings);

// The message the window opens with; empty when start-up read every line.
// `fileLines` are the file's lines as it holds them.
QString settingsFileMessage(const Settings& settings, const QStringList& fileLines);

// Where line `line` is edited, as the person finds it: "\"Default Tax Rate\"
// (tab \"...\")", "\"Channel\" (main area)", or the setting's name for a line
// that is not on the window.
QString settingPlace(int line);

// The message that names `lines` (in order) with their places and why each
// could not be read; `fileLines` are the file's lines as it holds them (none
// when it is empty). Empty when `lines` is empty.
QString linesNotReadMessage(const QList<int>& lines, const QStringList& fileLines);

// The same in one short line for the window's notice: "8, 125, 101-176".
QString lineNumbersText(const QList<int>& lines);

} // namespace quorvel
