#include "settings/FramedWindowFit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace quorvel {

namespace {

// Where a stretch of `length` starts so that it lies inside the one of
// `roomLength` from `first`, as near to `at` as it can; at `first` when it is
// longer than the room.
int placed(int at, int length, int first, int roomLength)
{
    return std::max(first, std::min(at, first + roomLength - length));
}

// The frame of another window of the program now on the screen: the best
// guess of the frame this one will get before the window manager says.
QMargins frameOfAnotherWindow(const QWidget* window)
{
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible())
            if (const QMargins frame = frameOf(other); !frame.isNull())
                return frame;
    return {};
}

} // namespace

QRect framedInside(const QRect& inner, const QSize& wanted, const QSize& minimum, const QMargins& frame,
                   const QRect& available)
{
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const QSize room(available.width() - frameWidth, available.height() - frameHeight);
    const QSize size = wanted.boundedTo(room).expandedTo(minimum);
    const int x = placed(inner.x() - frame.left(), size.width() + frameWidth, available.x(), available.width());
    const int y = placed(inner.y() - frame.top(), size.height() + frameHeight, available.y(), available.height());
    return {QPoint(x + frame.left(), y + frame.top()), size};
}

QMargins frameOf(const QWidget* window)
{
    // The window's own handle asks the window manager anew once it has
    // changed the frame; the widget may still hold what it heard before.
    if (const QWindow* handle = window->windowHandle())
        return handle->frameMargins();
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

FramedWindowFit::FramedWindowFit(QWidget* window, QSize wanted) : QObject(window), m_window(window), m_wanted(wanted)
{
    m_window->installEventFilter(this);
}

bool FramedWindowFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show) {
        // The window exists by now, and its handle hears from the window
        // manager: that the window is framed, moved or shown.
        if (QWindow* handle = m_window->windowHandle(); handle && handle != m_watchedHandle) {
            handle->installEventFilter(this);
            m_watchedHandle = handle;
        }
        const QMargins own = frameOf(m_window);
        fit(own.isNull() ? frameOfAnotherWindow(m_window) : own);
    } else if (watched == m_watchedHandle && m_fittedFor
               && (event->type() == QEvent::Expose || event->type() == QEvent::Move
                   || event->type() == QEvent::Resize)) {
        // Fitted again only when the frame turns out other than it was
        // fitted for: a window the person moves or sizes afterwards is theirs.
        if (const QMargins frame = frameOf(m_window); frame != *m_fittedFor)
            fit(frame);
    }
    return QObject::eventFilter(watched, event);
}

void FramedWindowFit::fit(const QMargins& frame)
{
    m_fittedFor = frame;
    const QScreen* screen = m_window->screen();
    if (!screen)
        return;
    const QSize minimum = m_window->minimumSize().expandedTo(m_window->minimumSizeHint());
    const QRect fitted = framedInside(m_window->geometry(), m_wanted, minimum, frame, screen->availableGeometry());
    if (fitted != m_window->geometry())
        m_window->setGeometry(fitted);
}

} // namespace quorvel
