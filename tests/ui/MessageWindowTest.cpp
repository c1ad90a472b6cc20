/*
 * Checks how the message window is sized in twips from its text, how it resizes, and what showing
 * and printing do. A RecordingRunner logs dialogs, messages and titles instead of showing them.
 * The layout comes from two functions, sizeMessageWindow and resizeMessageWindow, and the dialog
 * tests read the widgets back through their object names.
 */
#include "support/QtPrinters.h"
#include "support/RecordingRunner.h"
#include "support/TestFolder.h"
#include "ui/MessageWindow.h"
#include "ui/MessageWindowLayout.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

namespace quorvel {
namespace {

using testing::RecordingRunner;

// Builds count lines of length 'x' characters joined by CRLF, the break the window turns into
// plain newlines; a count of 0 gives an empty string.
QString lines(int count, int length)
{
    QStringList l;
    for (int i = 0; i < count; ++i)
        l << QString(length, QLatin1Char('x'));
    return l.join(QStringLiteral("\r\n"));
}

TEST(MessageWindowLayout, SizesInTwipsFromTheText)
{
    struct Case {
        const char* name;
        QString text;
        int lines, width, windowWidth, windowHeight, textWidth, textHeight;
    };
    // Every row follows the same arithmetic: 125 twips per character and 330 per line, with the
    // window 330 wider and 2000 taller than the text box. For 300 characters at 128 per line there
    // are 3 lines, so 128 × 125 = 16000 wide (window 16330) and 3 × 330 = 990 high (window 2990).
    // Empty text still gets 15 characters (1875 wide), and 60 lines stop at 50 (16500 high).
    const Case cases[] = {
        {"one 300-character line", lines(1, 300), 3, 128, 16330, 2990, 16000, 990},
        {"98 characters", lines(1, 98), 1, 98, 98 * 125 + 330, 2330, 98 * 125, 330},
        {"97 characters", lines(1, 97), 1, 97, 97 * 125 + 330, 2330, 97 * 125, 330},
        {"empty", QString(), 0, 15, 2205, 2000, 1875, 0},
        {"60 short lines", lines(60, 5), 50, 15, 2205, 18500, 1875, 16500},
        {"two pieces, the longer counts", QStringLiteral("abc\r\n") + QString(40, QLatin1Char('y')), 2, 40, 5330, 2660,
         5000, 660},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MessageWindowLayout l = sizeMessageWindow(c.text, true, false);
        EXPECT_EQ(l.lines, c.lines);
        EXPECT_EQ(l.widthChars, c.width);
        EXPECT_EQ(l.windowWidth, c.windowWidth);
        EXPECT_EQ(l.windowHeight, c.windowHeight);
        EXPECT_EQ(l.textWidth, c.textWidth);
        EXPECT_EQ(l.textHeight, c.textHeight);
        // The buttons keep a fixed offset from the bottom and Exit from the right, whatever the
        // text.
        EXPECT_EQ(l.buttonsTop, c.windowHeight - 1125);
        EXPECT_EQ(l.exitLeft, c.windowWidth - 1185);
    }
}

TEST(MessageWindowLayout, KeepSizeKeepsTheDesignAndOnlyMovesExit)
{
    // With the last argument true, the window keeps its designed size however long the text is,
    // and the second argument no longer hides Print.
    const MessageWindowLayout l = sizeMessageWindow(lines(80, 200), false, true);
    EXPECT_EQ(l.windowWidth, 12975);
    EXPECT_EQ(l.windowHeight, 7725);
    EXPECT_EQ(l.textHeight, 6855);
    EXPECT_TRUE(l.printVisible); // its design visibility
    EXPECT_EQ(l.exitLeft, 12975 - 1185);
    EXPECT_FALSE(sizeMessageWindow(QStringLiteral("a"), false, false).printVisible);
}

TEST(MessageWindowLayout, ResizeFollowsTheInnerAreaAboveItsLimits)
{
    const MessageWindowLayout start = sizeMessageWindow(lines(3, 20), true, false);
    // An inner area smaller than the starting layout leaves every measure as it was.
    MessageWindowLayout l = resizeMessageWindow(start, 3000, 2000);
    EXPECT_EQ(l.textWidth, start.textWidth);
    EXPECT_EQ(l.textHeight, start.textHeight);
    EXPECT_EQ(l.exitLeft, start.exitLeft);
    // Above those limits, the text box fills the width and stops 880 twips short of the height.
    l = resizeMessageWindow(start, 9000, 6000);
    EXPECT_EQ(l.textWidth, 9000);
    EXPECT_EQ(l.exitLeft, 9000 - 1215);
    EXPECT_EQ(l.textHeight, 6000 - 880);
    EXPECT_EQ(l.buttonsTop, 6000 - 655);
}

TEST(MessageWindow, ShowsTheTextWithTheProgramTitleWhenNoneIsGiven)
{
    RecordingRunner runner;
    QString shownText;
    bool printVisible = true;
    QFont font;
    QSize size;
    // Runs while the runner is asked to show the dialog, so the widgets are read while they still
    // exist.
    runner.onDialog = [&](QDialog& d) {
        auto* text = d.findChild<QTextEdit*>(QStringLiteral("txtMessage"));
        shownText = text->toPlainText();
        font = text->font();
        printVisible = !d.findChild<QPushButton*>(QStringLiteral("cmdPrint"))->isHidden();
        size = d.size();
    };
    QString title;
    // An empty title is filled in with the program name, through the reference.
    ShowFendrelMsgBox(runner, nullptr, QStringLiteral("line one\r\nline two"), title, false, false);
    EXPECT_EQ(title, QStringLiteral("Quorvel"));
    EXPECT_EQ(runner.dialogs, QStringList{QStringLiteral("frmFendrelMsgBox:Quorvel")});
    EXPECT_EQ(shownText, QStringLiteral("line one\nline two"));
    EXPECT_TRUE(font.fixedPitch());
    EXPECT_FALSE(printVisible);
    // Two lines at the minimum width, at 15 twips per pixel: 2205 / 15 = 147 by 2660 / 15 = 177.
    EXPECT_EQ(size, QSize(2205 / 15, 2660 / 15));

    title = QStringLiteral("Reply");
    ShowFendrelMsgBox(runner, nullptr, QStringLiteral("x"), title, true, false);
    EXPECT_EQ(runner.dialogs.last(), QStringLiteral("frmFendrelMsgBox:Reply"));
    EXPECT_TRUE(printVisible);
}

TEST(MessageWindow, PrintSaysNothingToPrintForAnEmptyTextAndPrintsToThePrinter)
{
    RecordingRunner runner;
    MessageWindow window(runner);
    // With no text, Print only shows a message and opens no dialog.
    window.findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
    EXPECT_EQ(runner.messages, QStringList{QStringLiteral("Nothing to print")});
    EXPECT_EQ(runner.titles, QStringList{QStringLiteral("Quorvel")});
    EXPECT_TRUE(runner.dialogs.isEmpty());

    // Cancelled print dialog: nothing printed, no message.
    window.text()->setPlainText(QStringLiteral("order 1001 \u00a3 12.50"));
    // The recording runner counts the print dialog as one dialog and returns without printing, so
    // no message is added.
    window.findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
    EXPECT_EQ(runner.dialogs.size(), 1);
    EXPECT_EQ(runner.messages.size(), 1);

    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path() + QStringLiteral("/out.pdf"));
    // printText draws straight onto the given printer without a dialog; a PDF over 500 bytes shows
    // that text was drawn.
    window.printText(printer);
    EXPECT_GT(testing::readFileBytes(dir.path() + QStringLiteral("/out.pdf")).size(), 500);
}

} // namespace
} // namespace quorvel
