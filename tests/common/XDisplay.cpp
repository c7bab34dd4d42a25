#include "XDisplay.h"

#include "TestSupport.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QRect>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include <xcb/xcb.h>

namespace {

// A test that dies (QtTest's watchdog aborts a function that hangs) takes the display and the
// program with it: left running, they would hold the test's output open, and ctest would wait
// for them until its own time-out.
// Each also runs in a process group of its own. The test shares its group with whatever started
// it (ctest, copies of itself beside it, a shell's job): when that group loses its last member
// whose parent is outside it (the job's shell ends while the tests run on), the kernel sends
// SIGHUP and SIGCONT to the whole group if any member is stopped. A program a test had stopped
// would then quit, and the display reset; a group of one, whose parent is the test, is never
// left so while the test runs. Nor does a signal sent to the test's group reach them.
// A modifier the caller set up already runs after this.
void endWithTheTest(QProcess& process)
{
    process.setChildProcessModifier([own = process.childProcessModifier()] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::setpgid(0, 0);
        if (own)
            own();
    });
}

} // namespace

// This process's own connection to the display, and what it learnt of the screen on connecting.
struct XDisplay::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    uint8_t rootDepth = 0;
    // The screen's pixels are 32 bits of 0x00RRGGBB, least significant byte first, as a QImage's
    // RGB32: a picture of a window of the screen's depth is read as it stands.
    bool rgb32Pixels = false;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t wmProtocols = XCB_ATOM_NONE;
    xcb_atom_t wmDeleteWindow = XCB_ATOM_NONE;

    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }

    bool open(const QByteArray& display)
    {
        int screenNumber = 0;
        c = xcb_connect(display.constData(), &screenNumber);
        if (xcb_connection_has_error(c))
            return false;
        const xcb_setup_t* setup = xcb_get_setup(c);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i, ++screens.data, --screens.rem) {
        }
        if (screens.rem <= 0)
            return false;
        const xcb_screen_t* screen = screens.data;
        root = screen->root;
        screenWidth = screen->width_in_pixels;
        screenHeight = screen->height_in_pixels;
        rootDepth = screen->root_depth;
        int bitsPerPixel = 0;
        const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
        for (int i = 0; i < xcb_setup_pixmap_formats_length(setup); ++i)
            if (formats[i].depth == rootDepth)
                bitsPerPixel = formats[i].bits_per_pixel;
        bool standardMasks = false;
        for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0; xcb_depth_next(&depths)) {
            const xcb_visualtype_t* visuals = xcb_depth_visuals(depths.data);
            for (int i = 0; i < xcb_depth_visuals_length(depths.data); ++i)
                if (visuals[i].visual_id == screen->root_visual)
                    standardMasks = visuals[i]._class == XCB_VISUAL_CLASS_TRUE_COLOR && visuals[i].red_mask == 0xff0000
                                    && visuals[i].green_mask == 0xff00 && visuals[i].blue_mask == 0xff;
        }
        rgb32Pixels = rootDepth == 24 && bitsPerPixel == 32 && standardMasks && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        netWmName = atom("_NET_WM_NAME");
        utf8String = atom("UTF8_STRING");
        wmProtocols = atom("WM_PROTOCOLS");
        wmDeleteWindow = atom("WM_DELETE_WINDOW");
        return !xcb_connection_has_error(c);
    }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t answer = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return answer;
    }

    // A property's text: UTF-8 where it says so, else Latin-1 (STRING). None where the window
    // has no such property.
    std::optional<QString> text(xcb_get_property_reply_t* reply)
    {
        if (!reply || reply->type == XCB_ATOM_NONE)
            return std::nullopt;
        const char* bytes = static_cast<const char*>(xcb_get_property_value(reply));
        const int length = xcb_get_property_value_length(reply);
        return reply->type == utf8String ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length);
    }
};

XDisplay::Connection* XDisplay::connection() const
{
    // A connection the server broke (it reset, or ended) is opened anew at the next read.
    if (x && xcb_connection_has_error(x->c))
        x.reset();
    if (x || display.isEmpty())
        return x.get();
    auto made = std::make_unique<Connection>();
    if (!made->open(display.toLocal8Bit()))
        return nullptr;
    x = std::move(made);
    return x.get();
}

XDisplay::XDisplay() = default;

XDisplay::~XDisplay()
{
    stop();
}

QString XDisplay::start()
{
    // Xvfb picks a free display number and writes it to the descriptor given (here its output).
    xvfb.setProgram(QStringLiteral("Xvfb"));
    endWithTheTest(xvfb);
    xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                       // Without it the server resets when its last client leaves, and a program
                       // started in that moment cannot connect.
                       QStringLiteral("-noreset")});
    xvfb.start();
    if (!xvfb.waitForStarted())
        return QStringLiteral("Xvfb could not be started");
    if (!QTest::qWaitFor([this] { return xvfb.canReadLine() || xvfb.state() != QProcess::Running; }, 60000))
        return QStringLiteral("Xvfb named no display");
    const QString number = QString::fromLatin1(xvfb.readLine()).trimmed();
    if (number.isEmpty())
        return QStringLiteral("Xvfb did not start");
    display = QLatin1Char(':') + number;
    x.reset();
    return {};
}

void XDisplay::stop()
{
    x.reset();
    if (xvfb.state() == QProcess::Running) {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
}

QProcessEnvironment XDisplay::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}

QProcessEnvironment XDisplay::qtEnvironment() const
{
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

QProcessEnvironment XDisplay::programEnvironment(const QString& home, const QString& runtime) const
{
    for (const char* sub : {"config", "data", "cache", "tmp"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
    QProcessEnvironment env = qtEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    return env;
}

std::unique_ptr<QProcess> XDisplay::startProgram(const QString& home, const QString& runtime, const QStringList& arguments,
                                                 const QString& folder, const std::function<void(QProcess&)>& setUp) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(programEnvironment(home, runtime));
    if (!folder.isEmpty())
        process->setWorkingDirectory(folder);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    if (setUp)
        setUp(*process);
    endWithTheTest(*process);
    process->start(TestSupport::buildPath(QStringLiteral("program")), arguments);
    if (!process->waitForStarted())
        return nullptr;
    return process;
}

bool XDisplay::xdotool(const QStringList& arguments, QByteArray* output) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("xdotool"), arguments);
    const bool finished = tool.waitForFinished(kPerTry);
    if (output)
        *output = tool.readAllStandardOutput();
    if (finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
        return true;
    qInfo().noquote() << "xdotool" << arguments.join(QLatin1Char(' '))
                      << (finished ? QStringLiteral("failed (%1):").arg(tool.exitCode()) : QStringLiteral("did not end:"))
                      << QString::fromLocal8Bit(tool.readAllStandardError()).trimmed();
    if (!finished) {
        tool.kill();
        tool.waitForFinished(5000);
    }
    return false;
}

std::optional<QList<XDisplay::Window>> XDisplay::readWindows() const
{
    Connection* link = connection();
    if (!link)
        return std::nullopt;
    Connection& xcb = *link;
    xcb_connection_t* const c = xcb.c;
    // Errors of this connection's requests come with their replies; nothing else is asked for.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c))
        free(event);
    // The whole tree, a level at a time, each level's questions sent before its answers are read.
    // A window destroyed meanwhile answers an error (BadWindow): the read is cut short, as the
    // tools' walk was, and made again.
    struct Node {
        std::vector<xcb_window_t> children; // bottom to top, as X stacks them
        std::optional<QString> name;
        int width = 0;
        int height = 0;
        bool viewable = false;
    };
    std::unordered_map<xcb_window_t, Node> nodes;
    bool whole = true;
    std::vector<xcb_window_t> level{xcb.root};
    while (!level.empty()) {
        struct Asked {
            xcb_query_tree_cookie_t tree;
            xcb_get_window_attributes_cookie_t attributes;
            xcb_get_geometry_cookie_t geometry;
            xcb_get_property_cookie_t netName;
            xcb_get_property_cookie_t name;
        };
        std::vector<Asked> asked(level.size());
        for (size_t i = 0; i < level.size(); ++i) {
            const xcb_window_t w = level[i];
            asked[i].tree = xcb_query_tree(c, w);
            if (w == xcb.root)
                continue;
            asked[i].attributes = xcb_get_window_attributes(c, w);
            asked[i].geometry = xcb_get_geometry(c, w);
            asked[i].netName = xcb_get_property(c, 0, w, xcb.netWmName, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
            asked[i].name = xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
        }
        std::vector<xcb_window_t> next;
        for (size_t i = 0; i < level.size(); ++i) {
            const xcb_window_t w = level[i];
            Node& node = nodes[w];
            xcb_generic_error_t* error = nullptr;
            if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, asked[i].tree, &error)) {
                const xcb_window_t* children = xcb_query_tree_children(tree);
                node.children.assign(children, children + xcb_query_tree_children_length(tree));
                next.insert(next.end(), node.children.begin(), node.children.end());
                free(tree);
            } else {
                whole = false;
            }
            free(error);
            if (w == xcb.root)
                continue;
            error = nullptr;
            if (xcb_get_window_attributes_reply_t* attributes =
                    xcb_get_window_attributes_reply(c, asked[i].attributes, &error)) {
                node.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                free(attributes);
            } else {
                whole = false;
            }
            free(error);
            error = nullptr;
            if (xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, asked[i].geometry, &error)) {
                node.width = geometry->width;
                node.height = geometry->height;
                free(geometry);
            } else {
                whole = false;
            }
            free(error);
            // The title as the desktop shows it: the UTF-8 one where the window has it.
            for (const xcb_get_property_cookie_t cookie : {asked[i].netName, asked[i].name}) {
                error = nullptr;
                xcb_get_property_reply_t* property = xcb_get_property_reply(c, cookie, &error);
                if (!property)
                    whole = false;
                else if (!node.name)
                    node.name = xcb.text(property);
                free(property);
                free(error);
            }
        }
        level = std::move(next);
    }
    if (!whole || xcb_connection_has_error(c))
        return std::nullopt;
    // The named windows mapped and viewable, each before the windows inside it, and windows of a
    // parent from the top of its stack down, as xwininfo's tree lists them.
    QList<Window> shown;
    const std::function<void(xcb_window_t)> visit = [&](xcb_window_t parent) {
        const std::vector<xcb_window_t>& children = nodes.at(parent).children;
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            const Node& node = nodes.at(*child);
            if (node.name && node.viewable)
                shown.append({QStringLiteral("0x") + QString::number(*child, 16), *node.name, node.width, node.height});
            visit(*child);
        }
    };
    visit(xcb.root);
    return shown;
}

QList<XDisplay::Window> XDisplay::windows() const
{
    // A read cut short by a window that came or went meanwhile is read again: only a whole read
    // tells which windows are shown.
    QElapsedTimer timer;
    timer.start();
    int cutShort = 0;
    for (;;) {
        if (const std::optional<QList<Window>> read = readWindows())
            return *read;
        ++cutShort;
        if (timer.elapsed() >= kPerTry) {
            qWarning() << "the display's windows could not be read whole in" << kPerTry << "ms (" << cutShort << "tries)";
            return {};
        }
        QTest::qSleep(10);
    }
}

QSet<QString> XDisplay::shownIds() const
{
    QSet<QString> ids;
    for (const Window& w : windows())
        ids.insert(w.id);
    return ids;
}

bool XDisplay::isShown(const QString& windowId) const
{
    const QList<Window> shown = windows();
    return std::any_of(shown.begin(), shown.end(), [&windowId](const Window& w) { return w.id == windowId; });
}

QString XDisplay::focusedWindow() const
{
    if (Connection* xcb = connection()) {
        xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(xcb->c, xcb_get_input_focus(xcb->c), nullptr);
        if (!reply)
            return {};
        const QString id = QStringLiteral("0x") + QString::number(reply->focus, 16);
        free(reply);
        return id;
    }
    return {};
}

bool XDisplay::giveFocus(const QString& windowId) const
{
    // As xdotool's windowfocus sets it.
    if (Connection* xcb = connection()) {
        bool ok = false;
        const xcb_window_t window = windowId.toUInt(&ok, 16);
        if (!ok)
            return false;
        xcb_generic_error_t* error = xcb_request_check(
            xcb->c, xcb_set_input_focus_checked(xcb->c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME));
        free(error);
        return !error;
    }
    return false;
}

std::optional<QImage> XDisplay::picture(const QString& windowId) const
{
    Connection* link = connection();
    if (!link)
        return QImage();
    Connection& xcb = *link;
    xcb_connection_t* const c = xcb.c;
    bool ok = false;
    const xcb_window_t window = windowId.toUInt(&ok, 16);
    if (!ok)
        return QImage();
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geometry)
        return QImage();
    const int width = geometry->width;
    const int height = geometry->height;
    const bool screenDepth = geometry->depth == xcb.rootDepth;
    free(geometry);
    if (!screenDepth || !xcb.rgb32Pixels)
        return std::nullopt;
    // As a screenshot of a window of the screen's depth takes it: the screen's pixels where the
    // window lies, windows over it included; the part beyond the screen's edge black.
    xcb_translate_coordinates_reply_t* place =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, xcb.root, 0, 0), nullptr);
    if (!place)
        return QImage();
    const QRect onScreen(place->dst_x, place->dst_y, width, height);
    free(place);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QRect read = onScreen & QRect(0, 0, xcb.screenWidth, xcb.screenHeight);
    if (read.isEmpty())
        return image;
    xcb_get_image_reply_t* pixels = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb.root, int16_t(read.x()), int16_t(read.y()), uint16_t(read.width()),
                          uint16_t(read.height()), ~0u),
        nullptr);
    if (!pixels)
        return QImage();
    const int rowBytes = read.width() * 4;
    const bool sized = xcb_get_image_data_length(pixels) >= rowBytes * read.height();
    const uint8_t* data = xcb_get_image_data(pixels);
    for (int y = 0; sized && y < read.height(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(data + qsizetype(y) * rowBytes);
        auto* to = reinterpret_cast<quint32*>(image.scanLine(read.y() - onScreen.y() + y)) + (read.x() - onScreen.x());
        for (int i = 0; i < read.width(); ++i)
            to[i] = from[i] | 0xff000000u;
    }
    free(pixels);
    return sized ? image : QImage();
}

bool XDisplay::sendCloseRequest(const QString& windowId) const
{
    Connection* xcb = connection();
    bool ok = false;
    const xcb_window_t window = windowId.toUInt(&ok, 16);
    if (!xcb || !ok || xcb->wmProtocols == XCB_ATOM_NONE || xcb->wmDeleteWindow == XCB_ATOM_NONE)
        return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = xcb->wmProtocols;
    event.data.data32[0] = xcb->wmDeleteWindow;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_generic_error_t* error = xcb_request_check(
        xcb->c, xcb_send_event_checked(xcb->c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event)));
    free(error);
    return !error;
}

XDisplay::Window XDisplay::waitForWindow(const std::function<bool(const Window&)>& match, int timeoutMs) const
{
    // A window is resized after it is first mapped too (placed, laid out): its size counts once
    // it reads the same twice in a row. A window seen just before the time is up gets as long
    // again to settle.
    QElapsedTimer timer;
    timer.start();
    Window seen;
    while (timer.elapsed() < timeoutMs || (!seen.id.isEmpty() && timer.elapsed() < qint64(timeoutMs) * 2 + 2000)) {
        Window now;
        for (const Window& w : windows())
            if (match(w)) {
                now = w;
                break;
            }
        if (!now.id.isEmpty() && now.id == seen.id && now.width == seen.width && now.height == seen.height)
            return now;
        seen = now;
        if (!runs())
            break;
        QTest::qWait(seen.id.isEmpty() ? 200 : 100);
    }
    return {};
}

bool XDisplay::holdFocus(const QString& windowId) const
{
    // X moves the focus at once, but a window the program shows and activates takes it only once
    // the program has seen that window mapped: the focus counts once it stays put a while.
    constexpr int kSteadyReads = 4;
    QElapsedTimer timer;
    timer.start();
    int steady = 0;
    while (timer.elapsed() < kPerTry && runs()) {
        if (focusedWindow() == windowId) {
            if (++steady >= kSteadyReads)
                return true;
            QTest::qWait(100);
            continue;
        }
        steady = 0;
        if (!isShown(windowId))
            break;
        giveFocus(windowId);
        QTest::qWait(100);
    }
    qInfo() << "the window" << windowId << "did not hold the keyboard focus; it is on" << focusedWindow();
    return false;
}

bool XDisplay::gesture(const QString& intoWindowId, const std::function<bool()>& keys, const std::function<bool()>& outcome,
                       int tries) const
{
    for (int attempt = 1; attempt <= tries; ++attempt) {
        const QSet<QString> before = shownIds();
        if (holdFocus(intoWindowId) && keys() && outcome())
            return true;
        if (!runs())
            return false;
        qInfo() << "try" << attempt << "of a gesture into" << intoWindowId << "brought nothing; the focus is on"
                << focusedWindow() << "and shown are:";
        for (const Window& w : windows())
            qInfo() << "  " << w.id << w.title << w.width << w.height;
        closeWindowsBesides(before);
    }
    return false;
}

void XDisplay::closeWindowsBesides(const QSet<QString>& kept) const
{
    // A menu left open holds the keyboard wherever the focus is: Escape closes it (and the next
    // leaves the menu bar). Other windows are given the focus and closed as a user would.
    const auto strays = [&] {
        QList<Window> found;
        for (const Window& w : windows())
            if (!kept.contains(w.id))
                found.append(w);
        return found;
    };
    const auto isMenu = [](const Window& w) { return w.title == QLatin1String("Stackhaven"); };
    for (int round = 0; round < 3; ++round) {
        const QList<Window> open = strays();
        if (open.isEmpty())
            return;
        for (const Window& w : open) {
            if (!isMenu(w) && round < 2 && askToClose) {
                askToClose(w.id);
            } else if (!isMenu(w)) {
                if (holdFocus(w.id))
                    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            } else {
                xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
                xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            }
            (void)QTest::qWaitFor([&] { return !isShown(w.id); }, 5000);
        }
    }
    for (const Window& w : strays())
        qInfo() << "a window opened by stray keys stays open:" << w.id << w.title << w.width << w.height;
}
