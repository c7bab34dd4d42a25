#include "WindowListQOZ.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

#include <map>

namespace {

bool isListedKind(QWidget* w)
{
    // The application's shared menu bar is a parentless widget that is never shown, not a window.
    if (qobject_cast<QMenuBar*>(w))
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop && type != Qt::SplashScreen;
}

bool takesPlaceInOrder(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

// The windows in an ordered set: each under a stamp, the front the highest. A window that comes
// to the front takes the next stamp above all others; a window made and never shown one below
// all others, so that those follow the shown ones in the order they were made. Opening, raising
// or closing a window costs the same however many are open, and the list is read in one pass.
class WindowOrderFilter : public QObject
{
public:
    explicit WindowOrderFilter(QObject* parent)
        : QObject(parent)
    {
        // The windows made before the list was watched (the first window is made before it asks
        // for the list): known once, in the order Qt gives them.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (takesPlaceInOrder(w))
                made(w);
    }

    struct Entry {
        QPointer<QWidget> window;
        const QWidget* key = nullptr; // the window's address, also once it is gone
        bool shown = false;
    };
    std::map<qint64, Entry> byStamp;
    QHash<const QWidget*, qint64> stampOf;
    qint64 nextFront = 1;
    qint64 nextMade = 0;

    void made(QWidget* window)
    {
        if (stampOf.contains(window)) {
            // The address of a window that is gone, taken by a new one.
            const auto at = byStamp.find(stampOf.value(window));
            if (at != byStamp.end() && at->second.window == window)
                return;
            forget(window);
        }
        insert(window, nextMade--, false);
    }

    void bringToFront(QWidget* window)
    {
        forget(window);
        insert(window, nextFront++, true);
    }

    // The live windows, front first; the entries of windows that are gone are dropped on the way.
    QList<QWidget*> windows()
    {
        QList<QWidget*> result;
        result.reserve(qsizetype(byStamp.size()));
        for (auto at = byStamp.rbegin(); at != byStamp.rend();) {
            const Entry& entry = at->second;
            QWidget* w = entry.window.data();
            if (!w) {
                if (const auto known = stampOf.constFind(entry.key); known != stampOf.cend() && known.value() == at->first)
                    stampOf.erase(known);
                at = std::make_reverse_iterator(byStamp.erase(std::next(at).base()));
                continue;
            }
            if (entry.shown ? w->isWindow() && w->windowType() != Qt::Desktop : w->isWindow() && isListedKind(w))
                result.append(w);
            ++at;
        }
        return result;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Create || type == QEvent::ParentChange || type == QEvent::WindowActivate
             || type == QEvent::Show) && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (takesPlaceInOrder(widget)) {
                if (type == QEvent::WindowActivate || type == QEvent::Show)
                    bringToFront(widget);
                else
                    made(widget);
            }
        }
        return false;
    }

private:
    void insert(QWidget* window, qint64 stamp, bool shown)
    {
        byStamp.emplace(stamp, Entry{QPointer<QWidget>(window), window, shown});
        stampOf.insert(window, stamp);
    }

    void forget(const QWidget* window)
    {
        const auto known = stampOf.constFind(window);
        if (known == stampOf.cend())
            return;
        byStamp.erase(known.value());
        stampOf.erase(known);
    }
};

WindowOrderFilter* filter()
{
    static QPointer<WindowOrderFilter> instance;
    if (instance.isNull() && qApp) {
        instance = new WindowOrderFilter(qApp);
        qApp->installEventFilter(instance);
    }
    return instance.data();
}

} // namespace

namespace WindowListQOZ {

void Install()
{
    filter();
}

QList<QWidget*> Windows()
{
    WindowOrderFilter* f = filter();
    return f ? f->windows() : QList<QWidget*>();
}

int WindowCount()
{
    return static_cast<int>(Windows().size());
}

QWidget* Window(int index)
{
    const QList<QWidget*> all = Windows();
    return index >= 0 && index < all.size() ? all.at(index) : nullptr;
}

void BringToFront(QWidget* window)
{
    if (WindowOrderFilter* f = filter(); f && window)
        f->bringToFront(window);
}

} // namespace WindowListQOZ
