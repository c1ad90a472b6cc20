#pragma once
// What the settings window tells the person when start-up could not read
// some lines of tirovan.ini: which lines, what they are called and where they
// stand in the window, and that they show defaults which "Accept" will save.

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

// Where line `line` is edited, as the person finds it: "\"Default Tax Rate\"
// (tab \"...\")", "\"Channel\" (main area)", or the setting's name for a line
// that is not on the window.
QString settingPlace(int line);

// The message that names `lines` (in order) with their places and why each
// could not be read; `fileLines` are the file's lines as it holds them (none
// when it could not be read at all). Empty when `lines` is empty.
QString linesNotReadMessage(const QList<int>& lines, const QStringList& fileLines);

// The same in one short line for the window's notice: "8, 125, 101-176".
QString lineNumbersText(const QList<int>& lines);

} // namespace quorvel
