#pragma once

#include "TestSupport.h"
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// A virtual X display of a test's own (Xvfb on a free display number), on which the tests start the
// real program and see and drive its windows as a user of that display would: the windows shown,
// the keyboard focus, keys and clicks sent with xdotool.
// What the display shows (the windows, their titles, sizes and map state, the input focus, a
// window's picture) is read through one X connection of the test's own, kept open while the
// display runs: a wait polls it every few tens of milliseconds, and an X tool started for each
// read cost several milliseconds of processor time, in the tool and in the server that took its
// connection, which the waits of a class made minutes.
class XDisplay
{
public:
    // One call to a tool, and one try of a gesture: a try whose outcome did not come by then is
    // tried again from the start.
    static constexpr int kPerTry = int(TestSupport::TimeBound(20000));

    // A named window a user of the display sees: its id ("0x..."), title and size.
    struct Window {
        QString id;
        QString title;
        int width = 0;
        int height = 0;
    };

    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // Starts the server; an empty text once it runs, else what went wrong.
    QString start();
    void stop();
    // ":N", empty before start().
    QString name() const { return display; }

    // This process's environment with the display named in it: for the X tools.
    QProcessEnvironment environment() const;
    // The environment of a Qt program that connects to the display.
    QProcessEnvironment qtEnvironment() const;
    // The environment of the program run as a user of the display whose home is given: its own
    // settings, data, cache and temporary folders there (made when missing), and the runtime folder
    // given (owner-only, short enough for the program's socket: later starts hand their documents
    // over through it).
    QProcessEnvironment programEnvironment(const QString& home, const QString& runtime) const;
    // The program of this build started with that environment, in the folder given (this
    // process's folder when none), its output mixed with this one's; none when it did not start.
    // setUp, when given, sees the process just before it starts (a limit, more environment).
    std::unique_ptr<QProcess> startProgram(const QString& home, const QString& runtime, const QStringList& arguments,
                                           const QString& folder = QString(),
                                           const std::function<void(QProcess&)>& setUp = {}) const;

    // Runs xdotool on the display; says what it wrote to its error output when it fails.
    bool xdotool(const QStringList& arguments, QByteArray* output = nullptr) const;

    // The named windows shown: mapped and viewable. xwininfo's tree also lists windows not yet
    // mapped, such as a window that has its title at a default size before its layout sizes it
    // and it is shown. Read whole: a read that a window coming or going cut short is made again.
    QList<Window> windows() const;
    // The ids of the windows shown now.
    QSet<QString> shownIds() const;
    // Whether the window is mapped and viewable.
    bool isShown(const QString& windowId) const;
    // The window that holds the keyboard focus ("0x..."), as X's input focus answers it.
    QString focusedWindow() const;
    // The picture of the window's place on the screen (the window as it shows, with whatever
    // window lies over it), as a screenshot of the window takes it; a null image where the window
    // is gone. None where this process cannot read it itself (a window of another depth than the
    // screen's): a program connected to the display must take it.
    std::optional<QImage> picture(const QString& windowId) const;
    // Asks the window to close as a window manager's close button does (the WM_DELETE_WINDOW
    // message); false where the message could not be sent.
    bool sendCloseRequest(const QString& windowId) const;

    // Whether the program whose windows are waited for still runs: a wait ends early once it has
    // stopped. None: it is taken to run.
    std::function<bool()> programRuns;
    // Asks a window to close as a window manager's close button does. None: a window left open by
    // a failed gesture is given the focus and sent Escape instead.
    std::function<bool(const QString&)> askToClose;

    // The first window that matches, once its size has read the same twice in a row; none when
    // none matched within the time (a window seen by then is still given the time to settle).
    Window waitForWindow(const std::function<bool(const Window&)>& match, int timeoutMs) const;
    // Gives the window the keyboard focus and waits until it holds it: the focus reads the same
    // several times in a row, so that a window the program activates late has taken it by then.
    bool holdFocus(const QString& windowId) const;
    // A gesture of keys (and clicks) into one window of the program, until its outcome comes.
    // Before each try the window holds the keyboard focus; a try whose outcome did not come is
    // undone before the next: Escape closes what a menu left open, and the windows that opened
    // since the try began (where stray keys went) are closed, so that each try starts from the same
    // state. False when no try of those given brought the outcome.
    bool gesture(const QString& intoWindowId, const std::function<bool()>& keys, const std::function<bool()>& outcome,
                 int tries = 5) const;
    // Closes the windows shown now that are not among those given, as a window manager's close
    // button does; a menu with Escape.
    void closeWindowsBesides(const QSet<QString>& kept) const;

private:
    struct Connection;
    // The display's connection of this process, opened on first use; none where the display
    // cannot be reached.
    Connection* connection() const;
    // One read of the windows shown; none when the walk of the display was cut short.
    std::optional<QList<Window>> readWindows() const;
    // Gives the window the input focus, as xdotool's windowfocus does.
    bool giveFocus(const QString& windowId) const;
    bool runs() const { return !programRuns || programRuns(); }

    QProcess xvfb;
    QString display;
    mutable std::unique_ptr<Connection> x;
};
