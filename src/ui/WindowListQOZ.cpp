#include "WindowListQOZ.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace {

class WindowOrderFilter : public QObject
{
public:
    explicit WindowOrderFilter(QObject* parent)
        : QObject(parent)
    {
    }

    QList<QPointer<QWidget>> order; // front first

    void bringToFront(QWidget* window)
    {
        prune();
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (order.at(i) == window) {
                order.removeAt(i);
                break;
            }
        }
        order.prepend(window);
    }

    void prune()
    {
        order.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::WindowActivate || type == QEvent::Show) {
            if (watched->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(watched);
                if (widget->isWindow() && widget->windowType() != Qt::Popup
                    && widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Desktop)
                    bringToFront(widget);
            }
        }
        return false;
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

bool isListedKind(QWidget* w)
{
    // The application's shared menu bar is a parentless widget that is never shown, not a window.
    if (qobject_cast<QMenuBar*>(w))
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop && type != Qt::SplashScreen;
}

} // namespace

namespace WindowListQOZ {

void Install()
{
    filter();
}

QList<QWidget*> Windows()
{
    QList<QWidget*> result;
    WindowOrderFilter* f = filter();
    if (!f)
        return result;
    f->prune();
    const QWidgetList all = QApplication::topLevelWidgets();
    for (const QPointer<QWidget>& w : f->order) {
        if (w && w->isWindow() && all.contains(w.data()))
            result.append(w.data());
    }
    for (QWidget* w : all) {
        if (isListedKind(w) && !result.contains(w))
            result.append(w);
    }
    return result;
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
