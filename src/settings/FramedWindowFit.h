#pragma once
// Keeps a window whole on the screen when it opens, the frame that the window
// manager puts around it (title bar, borders) included: the window is made no
// larger than the screen's available area (less panels and task bars) less
// that frame, and placed so that the frame lies inside that area.
//
// The window manager adds the frame only once the window is shown, and says
// how large it is only then. So the window is fitted twice: as it is shown,
// with the frame of another window of the program when one is on the screen
// (none otherwise), and again as soon as its own frame is known.

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;
class QWindow;

namespace quorvel {

// The inner geometry (what the program draws, in screen coordinates) of a
// window now at `inner` whose frame adds `frame`, so that the frame lies
// inside `available`: `wanted` where there is room for it, less where there is
// not, never less than `minimum`, moved no further than it must. A minimum
// that does not fit puts the frame at the top left of the area.
QRect framedInside(const QRect& inner, const QSize& wanted, const QSize& minimum, const QMargins& frame,
                   const QRect& available);

// The frame a shown top-level window has around its inner area; none when the
// window manager has not framed it (yet), or there is no window manager.
QMargins frameOf(const QWidget* window);

class FramedWindowFit : public QObject {
public:
    // Fits `window` (a top-level widget) each time it is shown; `wanted` is
    // the size it takes where the screen has room. The fit belongs to the
    // window.
    FramedWindowFit(QWidget* window, QSize wanted);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit(const QMargins& frame);

    QWidget* m_window;
    QSize m_wanted;
    QWindow* m_watchedHandle = nullptr;
    // The frame the window was last fitted for; none until it is shown.
    std::optional<QMargins> m_fittedFor;
};

} // namespace quorvel
