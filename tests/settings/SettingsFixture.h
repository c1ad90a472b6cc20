#pragma once
// A program folder with a complete tirovan.ini already in the form the
// settings window writes, so that opening the window and accepting it
// without edits gives the same bytes back.

#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "core/TextFile.h"
#include "settings/ControlTable.h"
#include "support/QtPrinters.h"
#include "support/TestFolder.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace quorvel::testing {

// Every line holds a value its control shows and stores unchanged: texts
// with "£" and "€", check boxes 0, 1 and 2 where the rule keeps a 2, the
// code of "abc", line 72 equal to line 121 (the reader copies 121 into 72),
// bands with their trailing "|", the switch codes of two stores with "¬".
inline QStringList canonicalLines()
{
    QStringList lines;
    for (int n = 1; n <= kSettingsLineCount; ++n) {
        const WindowControl* c = controlForLine(n);
        if (!c) {
            lines << QStringLiteral("kept %1").arg(n);
            continue;
        }
        switch (c->shown) {
        case ShowRule::Is1:
            lines << QString::number(n % 2);
            break;
        case ShowRule::Number:
        case ShowRule::NumberOrClear:
        case ShowRule::NumberOrKept:
            lines << QString::number(n % 3);
            break;
        default:
            lines << QString::fromUtf8("text %1 \xc2\xa3\xe2\x82\xac").arg(n);
        }
    }
    auto set = [&lines](int line, const char* text) { lines[line - 1] = QString::fromUtf8(text); };
    set(2, "072747");
    set(4, "shop_1;shop_2");
    set(5, "3306");
    set(7, "Pulse");
    set(8, "17.5");
    set(11, "Yes");
    set(12, "MySQL ODBC 5.1 Driver");
    set(13, "P1;P2");
    set(22, "25");
    set(29, "S1;S2");
    set(45, "pulse login");
    set(46, "pulse password");
    set(49, "A|B|C|D|E|F|G|H|N|");
    set(50, "BLUE|BLUE|GREEN|PINK|BLACK|ORANGE|YELLOW|WHITE|");
    set(68, "7");
    set(69, "1");
    set(70, "2");
    set(71, "GB");
    set(72, "1;0;1");
    set(89, "1");
    set(90, "1");
    set(120, "45");
    set(121, "1;0;1");
    set(125, "4");
    set(135, "1");
    set(138, "3");
    set(151, "50");
    set(154, "1|0|1");
    set(160, "A100\xc2\xac"
             "B200\xc2\xac"
             "1.25|A101\xc2\xac"
             "B201\xc2\xac;C1\xc2\xac"
             "D1\xc2\xac"
             "0.99");
    set(176, "0");
    return lines;
}

inline QByteArray iniBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += encodeWindows1252(line) + "\r\n";
    return bytes;
}

inline void writeIni(const TestProgram& p, const QByteArray& bytes)
{
    QFile f(settingsFilePath(p.folder()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

inline QByteArray iniOnDisk(const TestProgram& p)
{
    return readFileBytes(settingsFilePath(p.folder()));
}

// Line `line` (from 1) of the file on disk, decoded.
inline QString lineOnDisk(const TestProgram& p, int line)
{
    return storedSettingsLine(settingsFilePath(p.folder()), line);
}

// A program whose settings were read at start-up from `lines`.
inline void startWith(TestProgram& p, const QStringList& lines)
{
    writeIni(p, iniBytes(lines));
    ReadSettingsFile(p.ctx, nullptr);
    ASSERT_TRUE(p.person.questions.isEmpty()) << "the fixture file was not read whole";
}

} // namespace quorvel::testing
