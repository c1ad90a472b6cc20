/*
 * Works out the message window's sizes in twips from the text alone, with no widget involved.
 * sizeMessageWindow gives the starting layout, and resizeMessageWindow is the rule the window
 * applies again on each resize, starting from the last layout.
 */
#include "ui/MessageWindowLayout.h"

#include <QStringList>
#include <algorithm>

namespace quorvel {

MessageWindowLayout sizeMessageWindow(const QString& message, bool showPrint, bool keepSize)
{
    MessageWindowLayout l;
    if (!keepSize) {
        // An empty message splits into no pieces.
        const QStringList pieces = message.isEmpty() ? QStringList() : message.split(QStringLiteral("\r\n"));
        int lines = 0;
        int width = 0;
        for (const QString& piece : pieces) {
            const int length = int(piece.size());
            // A piece longer than 97 characters counts length / 110 + 1 lines, so 200 characters
            // count 2 and 98 characters count 1. Shorter pieces, empty ones included, count 1.
            lines += length > 97 ? length / 110 + 1 : 1;
            width = std::max(width, length);
        }
        l.lines = std::min(lines, 50);
        l.widthChars = std::clamp(width, 15, 128);
        l.printVisible = showPrint;
        // For example, 40 characters and 3 lines give a window of 5330 x 2990, a text box of 5000
        // x 990, buttons at top 1865 and Exit at 4145.
        l.windowWidth = l.widthChars * 125 + 330;
        l.textWidth = l.widthChars * 125;
        l.textHeight = l.lines * 330;
        l.windowHeight = l.lines * 330 + 2000;
        l.buttonsTop = l.windowHeight - 1125;
    }
    // With keepSize every default stays, including printVisible true, and the design width puts
    // Exit at 11790.
    l.exitLeft = l.windowWidth - 1185;
    return l;
}

MessageWindowLayout resizeMessageWindow(MessageWindowLayout l, int innerWidth, int innerHeight)
{
    // Inner sizes at or below the thresholds leave the incoming values unchanged.
    if (innerWidth > 3000) {
        l.textWidth = innerWidth;
        l.exitLeft = innerWidth - 1215;
    }
    if (innerHeight > 2000) {
        l.textHeight = innerHeight - 880;
        l.buttonsTop = innerHeight - 655;
    }
    return l;
}

} // namespace quorvel
