// Opens the settings window as a new user meets it (no tirovan.ini: start-up
// asks, the answer Yes opens the window) on the X display it is given, waits
// until the window manager has framed it, and writes what the X server says
// about it, one rectangle a line, in screen coordinates:
//   screen|workarea|frame|inner|cmdAccept|cmdcancel <x> <y> <width> <height>
// The geometry comes from the X server itself (the window's place on the
// screen, the frame extents the window manager set, its work area), not from
// what Qt believes of it. Options: --panel <height> first puts a panel of that
// height at the bottom of the screen, as a task bar reserves it; --shot <file>
// saves the whole screen as it stands then. Exits 0 when it could measure.

#include "core/SettingsFile.h"
#include "settings/SettingsDialogOpener.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

// Under LeakSanitizer (the sanitizer build): libdbus, which Qt's desktop
// support loads on a real display, keeps a buffer to the end that it never
// frees. It is not this program's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

constexpr int kWaitMs = 15000;
constexpr int kSettledMs = 400; // the window stands still this long before it is measured

class XServer {
public:
    XServer() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (!xcb_connection_has_error(m_connection))
            m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    }
    ~XServer() { xcb_disconnect(m_connection); }

    bool ok() const { return m_screen != nullptr; }
    xcb_window_t root() const { return m_screen->root; }
    QRect screen() const { return {0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels}; }

    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(m_connection,
                                            xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    // The 32-bit values of a property; none when it is not set.
    std::vector<uint32_t> values(xcb_window_t window, const char* property)
    {
        auto* reply = xcb_get_property_reply(m_connection,
                                             xcb_get_property(m_connection, 0, window, atom(property),
                                                              XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                                             nullptr);
        std::vector<uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        free(reply);
        return values;
    }

    // The work area: the screen less what panels reserve.
    QRect workArea()
    {
        const std::vector<uint32_t> area = values(root(), "_NET_WORKAREA");
        if (area.size() < 4)
            return {};
        return {int(area[0]), int(area[1]), int(area[2]), int(area[3])};
    }

    // The inner area of `window` on the screen; none when it is not shown.
    std::optional<QRect> placeOf(xcb_window_t window)
    {
        auto* attributes = xcb_get_window_attributes_reply(m_connection,
                                                           xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        auto* geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        auto* origin = xcb_translate_coordinates_reply(m_connection,
                                                       xcb_translate_coordinates(m_connection, window, root(), 0, 0),
                                                       nullptr);
        std::optional<QRect> place;
        if (viewable && geometry && origin)
            place = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        free(geometry);
        free(origin);
        return place;
    }

    // A panel along the bottom of the screen that reserves `height` pixels.
    void addPanel(int height)
    {
        const QRect s = screen();
        m_panel = xcb_generate_id(m_connection);
        const uint32_t grey = 0x505050;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_panel, root(), 0, int16_t(s.height() - height),
                          uint16_t(s.width()), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          m_screen->root_visual, XCB_CW_BACK_PIXEL, &grey);
        // Its place is its own (user-given position and size), not the window manager's to choose.
        uint32_t hints[18] = {1 | 2 | 4 | 8, 0, uint32_t(s.height() - height), uint32_t(s.width()), uint32_t(height)};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_panel, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_panel, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                            32, 1, &dock);
        const uint32_t strut[12] = {0, 0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, 0, uint32_t(s.width() - 1)};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_panel, atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_panel, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32,
                            4, strut);
        showPanelAgain();
    }

    void showPanelAgain() { showAgain(m_panel); }

    // A small window of the probe's own, shown.
    xcb_window_t newWindow()
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, root(), 0, 0, 20, 20, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
        xcb_map_window(m_connection, window);
        xcb_flush(m_connection);
        return window;
    }

    // A window manager still starting up may miss a window shown meanwhile:
    // shown again, it takes it in.
    void showAgain(xcb_window_t window)
    {
        xcb_unmap_window(m_connection, window);
        xcb_map_window(m_connection, window);
        xcb_flush(m_connection);
    }

    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_connection, window);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_panel = 0;
};

// Waits, spinning the program's events, until `done` holds; false at the deadline.
template <typename Done>
bool waitFor(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kWaitMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

void print(const char* name, const QRect& r)
{
    std::printf("%s %d %d %d %d\n", name, r.x(), r.y(), r.width(), r.height());
}

int fail(const char* why)
{
    std::fprintf(stderr, "settings window probe: %s\n", why);
    return 2;
}

// Measures the settings window now open; 0 when it could.
int measure(XServer& x, const QString& shot)
{
    auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!window)
        return fail("the settings window did not open");
    const auto id = xcb_window_t(window->winId());
    std::optional<QRect> inner;
    std::vector<uint32_t> extents;
    QElapsedTimer still;
    // Framed, shown, and standing still: the window manager is done with it.
    const bool settled = waitFor([&] {
        const std::optional<QRect> now = x.placeOf(id);
        extents = x.values(id, "_NET_FRAME_EXTENTS");
        if (!now || extents.size() != 4 || now != inner) {
            inner = now;
            still.start();
            return false;
        }
        return still.elapsed() >= kSettledMs;
    });
    if (!settled)
        return fail("the window manager did not frame the window");
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    const QRect frame = inner->adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    print("screen", x.screen());
    print("workarea", x.workArea());
    print("frame", frame);
    print("inner", *inner);
    for (const char* name : {"cmdAccept", "cmdcancel"}) {
        const auto* button = window->findChild<QPushButton*>(QLatin1String(name));
        if (!button || !button->isVisible())
            return fail("a button is missing");
        print(name, QRect(inner->topLeft() + button->mapTo(window, QPoint(0, 0)), button->size()));
    }
    std::fflush(stdout);
    if (!shot.isEmpty() && !QApplication::primaryScreen()->grabWindow(0).save(shot))
        return fail("the screenshot could not be saved");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const auto option = [&args](const char* name) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };

    XServer x;
    if (!x.ok())
        return fail("no X server");
    if (!waitFor([&x] { return !x.values(x.root(), "_NET_SUPPORTING_WM_CHECK").empty(); }))
        return fail("no window manager took charge of the screen");
    // The window manager says it is there before it has finished starting,
    // and may miss a window shown meanwhile: the settings window opens only
    // once it has framed a window of the probe's own.
    const xcb_window_t first = x.newWindow();
    QElapsedTimer sinceShown;
    sinceShown.start();
    const bool framing = waitFor([&] {
        if (sinceShown.elapsed() > 1000) {
            x.showAgain(first);
            sinceShown.restart();
        }
        return x.values(first, "_NET_FRAME_EXTENTS").size() == 4;
    });
    x.destroy(first);
    if (!framing)
        return fail("the window manager frames no window");
    if (const int panel = option("--panel").toInt(); panel > 0) {
        x.addPanel(panel);
        const int height = x.screen().height() - panel;
        // The program hears of the smaller work area as the window manager sets it.
        sinceShown.restart();
        if (!waitFor([&] {
                if (x.workArea().height() != height && sinceShown.elapsed() > 1000) {
                    x.showPanelAgain();
                    sinceShown.restart();
                }
                return x.workArea().height() == height
                       && QApplication::primaryScreen()->availableGeometry().height() == height;
            }))
            return fail("the panel did not reserve its room");
    }

    // As at start-up: the main window exists, not shown yet, and a new user
    // has no tirovan.ini.
    QWidget mainWindow;
    quorvel::testing::TestProgram program;
    quorvel::SettingsDialogOpener opener(&mainWindow);
    int result = 2;
    QTimer::singleShot(0, [&] {
        result = measure(x, option("--shot"));
        if (auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            window->reject();
    });
    quorvel::ReadSettingsFile(program.ctx, &opener);
    if (program.person.questions.size() != 1)
        return fail("start-up did not ask about tirovan.ini");
    return result;
}
