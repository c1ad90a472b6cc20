#pragma once
// Sizes of the message window, in twips (15 to a pixel on a 96 dpi screen),
// worked out from the text alone so they can be checked without a screen.

#include <QString>

namespace quorvel {

inline constexpr int kTwipsPerPixel = 15;

// The design: inner area 12975 x 7725, text box 12975 x 6855 at 0,0, Print at
// 240,7080 and Exit at 11880,7080, both 855 x 495.
struct MessageWindowLayout {
    int lines = 0;       // counted lines, at most 50
    int widthChars = 15; // longest piece, 15 to 128
    int windowWidth = 12975;
    int windowHeight = 7725;
    int textLeft = 0;
    int textTop = 0;
    int textWidth = 12975;
    int textHeight = 6855;
    int printLeft = 240;
    int buttonsTop = 7080;
    int exitLeft = 11880;
    int buttonWidth = 855;
    int buttonHeight = 495;
    bool printVisible = true;
};

// The layout ShowFendrelMsgBox sets before the window's own resize layout:
// sized to `message` unless `keepSize`; Exit always at width - 1185.
MessageWindowLayout sizeMessageWindow(const QString& message, bool showPrint, bool keepSize);

// The window's resize layout for an inner area of the given size: the text box
// takes the inner width when the width is above 3000, and the inner height
// less 880 with the buttons at height - 655 when the height is above 2000.
MessageWindowLayout resizeMessageWindow(MessageWindowLayout layout, int innerWidth, int innerHeight);

} // namespace quorvel
