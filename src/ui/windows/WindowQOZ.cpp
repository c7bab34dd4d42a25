#include "WindowQOZ.h"

#include "AppMenuBarQOZ.h"
#include "ContainerQOZ.h"
#include "CoreBasicUIWindow.h"
#include "CrossToolbarQOZ.h"
#include "GlobalMethods.h"
#include "Logging.h"
#include "TimerWindowResizeWait.h"
#include "TimerWindowWaitNotFullScreen.h"
#include "UniversalExtension.h"
#include "WindowListQOZ.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <numeric>

namespace {

std::atomic<qint64> nextHandle{1};
bool applicationQuitting = false;
bool unattendedQuit = false;

WindowQOZ::ScreenProvider& screenProvider()
{
    static WindowQOZ::ScreenProvider provider;
    return provider;
}

// The height of a system menu bar above every window, asked once per run.
qint64 globalMenuBarHeight()
{
    static const qint64 height = GlobalMethods::GetMenuBarHeight();
    return height;
}

bool applicationIsFrontmost()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool isFloatingWindow(QWidget* w)
{
    if (auto* q = qobject_cast<WindowQOZ*>(w))
        return q->Frame() == WindowQOZ::FrameFloating || q->Frame() == WindowQOZ::FrameGlobalFloating;
    return w->windowType() == Qt::Tool;
}

qint64 clampToSane(double value)
{
    // Saved texts may hold anything; keep the number within what a window coordinate can be.
    if (std::isnan(value))
        return 0;
    return static_cast<qint64>(std::trunc(std::clamp(value, -1.0e9, 1.0e9)));
}

void screenTotals(qint64& totalWidth, qint64& totalHeight)
{
    totalWidth = 0;
    totalHeight = 0;
    for (const ScreenInfoQOZ& screen : WindowQOZ::ScreensQOZ()) {
        totalWidth += screen.Geometry.width();
        totalHeight += screen.Geometry.height();
    }
}

} // namespace

WindowQOZ::WindowQOZ(QWidget* parent, FrameQOZ frame)
    : QMainWindow(parent)
    , frame(frame)
    , handle(nextHandle++)
{
    WindowListQOZ::Install();
    InitializeWindow();
    if (frame == FrameFloating || frame == FrameGlobalFloating)
        setWindowFlag(Qt::Tool, true);
}

WindowQOZ::~WindowQOZ()
{
    // What the subclass has built is gone by now, yet Qt still closes the window and takes its
    // controls down after this: a control losing the focus on the way (a field normalising its
    // text and raising its lost-focus event) would reach the subclass's handlers and with them
    // members already destroyed. The controls raise nothing from here on. A window of its own
    // among the children (a sheet) keeps its signals: whoever waits for its end must hear it, and
    // its own teardown mutes its controls.
    const std::function<void(QObject*)> mute = [&mute](QObject* object) {
        for (QObject* child : object->children()) {
            if (child->isWidgetType() && static_cast<QWidget*>(child)->isWindow())
                continue;
            child->blockSignals(true);
            mute(child);
        }
    };
    mute(this);
    if (tmrWindowResizeWait) {
        tmrWindowResizeWait->stop();
        tmrWindowResizeWait->xInterface = nullptr;
    }
    if (tmrWindowWaitNotFullScreen) {
        tmrWindowWaitNotFullScreen->stop();
        tmrWindowWaitNotFullScreen->xInterface = nullptr;
    }
}

void WindowQOZ::SetApplicationQuittingQOZ(bool quitting)
{
    applicationQuitting = quitting;
}

void WindowQOZ::SetUnattendedQuitQOZ(bool unattended)
{
    unattendedQuit = unattended;
}

bool WindowQOZ::UnattendedQuitQOZ()
{
    return unattendedQuit;
}

void WindowQOZ::InitializeWindow()
{
    if (HasInitialized)
        return;
    HasInitialized = true;
    tmrWindowResizeWait = new TimerWindowResizeWait(this);
    tmrWindowResizeWait->xInterface = this;
    tmrWindowWaitNotFullScreen = new TimerWindowWaitNotFullScreen(this);
    tmrWindowWaitNotFullScreen->xInterface = this;
    tmrWindowWaitNotFullScreen->setInterval(1);
    tmrWindowWaitNotFullScreen->stop();
}

qint64 WindowQOZ::AnimationStyle() const
{
    return 0;
}

void WindowQOZ::SetAnimationStyle(qint64)
{
    // Window animations are a macOS feature; nothing to do here.
}

bool WindowQOZ::FullScreen() const
{
    return isFullScreen();
}

// ---------------------------------------------------------------------------------------------
// Events

bool WindowQOZ::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        Event_Activate();
        break;
    case QEvent::WindowDeactivate:
        Event_Deactivate();
        break;
    case QEvent::Hide:
        // A modal window hidden without closing must not leave its caller waiting.
        if (modalLoop && !e->spontaneous())
            modalLoop->quit();
        break;
    default:
        break;
    }
    return QMainWindow::event(e);
}

QPushButton* WindowQOZ::DefaultButtonQOZ() const
{
    QPushButton* found = nullptr;
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->window() != this || !button->isDefault() || !button->isVisible())
            continue;
        if (found)
            return nullptr;
        found = button;
    }
    return found;
}

void WindowQOZ::keyPressEvent(QKeyEvent* e)
{
    // Keys reach the window only when the focused control leaves them: a text area takes Return
    // for a new line, a cell being edited to commit it, a field that begins a search to begin it.
    const bool returnKey =
        (e->modifiers() == Qt::NoModifier && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))
        || (e->modifiers() == Qt::KeypadModifier && e->key() == Qt::Key_Enter);
    if (ReturnPressesDefaultQOZ && returnKey) {
        // A focused push button is pressed in the default button's place.
        auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (!button || button->window() != this || !button->isVisible())
            button = DefaultButtonQOZ();
        if (button) {
            // A default button that is disabled takes the key and does nothing.
            if (button->isEnabled())
                button->click();
            e->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(e);
}

void WindowQOZ::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!opened) {
        opened = true;
        Event_Open();
    }
}

QList<QWidget*> WindowQOZ::ownControls() const
{
    QList<QWidget*> controls;
    CoreBasicUI::CollectControlsQOZ(const_cast<WindowQOZ*>(this), controls);
    return controls;
}

void WindowQOZ::Event_Open()
{
    for (QWidget* control : ownControls()) {
        AdjustControlHeightForWin32QOZ(control);
        DebugCheckControlHeightsMacQOZ(control);
    }
    CoreBasicUI::WindowMenuChanged();
    Open();
}

void WindowQOZ::Event_Activate()
{
    CoreBasicUI::WindowMenuChanged();
    IsActive = true;
    ActivateDeactivate();
    Activate();
}

void WindowQOZ::Event_Deactivate()
{
    CoreBasicUI::WindowMenuChanged();
    IsActive = false;
    ActivateDeactivate();
    Deactivate();
}

void WindowQOZ::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    Resized();
    InitializeWindow();
}

void WindowQOZ::moveEvent(QMoveEvent* e)
{
    QMainWindow::moveEvent(e);
    if (isRestoring)
        isRestoring = false;
    Moved();
}

void WindowQOZ::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange)
        return;
    const Qt::WindowStates oldState = static_cast<QWindowStateChangeEvent*>(e)->oldState();
    const Qt::WindowStates newState = windowState();
    if (newState.testFlag(Qt::WindowMaximized) && !oldState.testFlag(Qt::WindowMaximized)) {
        IsMaximizedQOZ = true;
        Maximize();
    } else if (!(newState & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
               && (oldState & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        isRestoring = true;
        IsMaximizedQOZ = false;
        Restore();
    }
}

void WindowQOZ::paintEvent(QPaintEvent* e)
{
    QMainWindow::paintEvent(e);
    QPainter painter(this);
    if (GetToolbarQOZ()) {
        const QPen remembered = painter.pen();
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, 0, width(), 0);
        painter.setPen(remembered);
    }
    Paint(painter);
}

void WindowQOZ::closeEvent(QCloseEvent* e)
{
    const bool nested = closeDeciding;
    closeDeciding = true;
    const bool refused = CancelClose(applicationQuitting);
    closeDeciding = nested;
    if (refused) {
        e->ignore();
    } else {
        e->accept();
        Event_Close();
    }
    if (!closeDeciding)
        emit closeDecidedQOZ();
}

void WindowQOZ::Event_Close()
{
    // Bring back the floating windows that showing this window within another one hid (only those
    // that still exist and are still hidden).
    for (const QPointer<QWidget>& w : HiddenWindowHandles) {
        if (w && !w->isVisible())
            w->show();
    }
    ClosedForSureQOZ = true;
    closing = true;
    InitializeWindow();
    tmrWindowResizeWait->stop();
    tmrWindowResizeWait->xInterface = nullptr;
    tmrWindowWaitNotFullScreen->stop();
    tmrWindowWaitNotFullScreen->xInterface = nullptr;
    CoreBasicUI::WindowMenuChanged();
    closing = false;
    Close();
    emit closedQOZ();
}

void WindowQOZ::Event_EnableMenuItems()
{
    using namespace AppMenuBarQOZ;
    if (QAction* item = FindMenuItem(QStringLiteral("WindowMinimize")); item && HasMinimizeBoxQOZ())
        item->setEnabled(true);
    if (QAction* item = FindMenuItem(QStringLiteral("WindowZoom")); item && HasMaximizeBoxQOZ())
        item->setEnabled(true);
    if (QAction* item = FindMenuItem(QStringLiteral("FileClose")); item && HasCloseBoxQOZ())
        item->setEnabled(true);
    if (QAction* item = FindMenuItem(QStringLiteral("WindowZoom")))
        item->setText(IsMaximizedQOZ ? QStringLiteral("Restore") : QStringLiteral("Maximize"));

    // Customising the toolbar and its display modes are not offered on this platform.
    QMenu* viewMenu = FindMenu(QStringLiteral("ViewMenu"));
    if (QAction* item = FindMenuItem(QStringLiteral("ViewCustomizeToolbar")); item && viewMenu)
        viewMenu->removeAction(item);
    if (QAction* item = FindMenuItem(QStringLiteral("ViewToolbarView")); item && viewMenu)
        viewMenu->removeAction(item);

    for (const char* name : {"ToolbarViewIcons", "ToolbarViewIconsText", "ToolbarViewText", "ToolbarViewSmall"}) {
        if (QAction* item = FindMenuItem(QString::fromLatin1(name)))
            item->setChecked(false);
    }
    if (CrossToolbarQOZ* toolbar = GetToolbarQOZ()) {
        if (QAction* item = FindMenuItem(QStringLiteral("ViewHideShowToolbar"))) {
            item->setText(toolbar->Visible() ? QStringLiteral("Hide Toolbar") : QStringLiteral("Show Toolbar"));
            item->setEnabled(true);
        }
    }
    EnableMenuItems();
}

void WindowQOZ::ActivateDeactivate()
{
    CoreBasicUI::RepaintForActivationQOZ(ownControls());
}

// ---------------------------------------------------------------------------------------------
// Showing

void WindowQOZ::runModalLoop()
{
    QEventLoop loop;
    QPointer<WindowQOZ> self(this);
    connect(this, &WindowQOZ::closedQOZ, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (!isVisible())
        return;
    QEventLoop* outer = modalLoop;
    modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (self)
        self->modalLoop = outer;
}

bool WindowQOZ::AnswerAwaitedQOZ()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isModal())
            continue;
        if (auto* window = qobject_cast<WindowQOZ*>(w); window && window->shownWithin && !window->modalLoop)
            continue;
        return true;
    }
    return false;
}

void WindowQOZ::ShowModal()
{
    shownWithin = false;
    setWindowModality(Qt::ApplicationModal);
    if (!applicationIsFrontmost())
        Win32BringSelfForemostQOZ();
    else
        show();
    runModalLoop();
}

void WindowQOZ::Show(const QString& text, bool flag)
{
    Q_UNUSED(text)
    show();
    if (!applicationIsFrontmost() && !flag)
        Win32BringSelfForemostQOZ();
}

void WindowQOZ::hideFloatersForShowWithin()
{
    const QList<QWidget*> windows = WindowListQOZ::Windows();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        QWidget* w = windows.at(i);
        // Only floating windows that are showing: one that was already hidden must stay hidden
        // when this window closes.
        if (w == this || !w->isVisible() || !isFloatingWindow(w))
            continue;
        HiddenWindowHandles.append(w);
        w->hide();
    }
    HasHiddenFloaters = true;
}

void WindowQOZ::attachToParent(QWidget* parent)
{
    QWidget* top = parent ? parent->window() : nullptr;
    if (!top || top == this || parentWidget() == top)
        return;
    const Qt::WindowFlags hints = windowFlags() & ~Qt::WindowType_Mask;
    setParent(top, hints | Qt::Dialog);
}

void WindowQOZ::ShowWithin(QWidget* parent, qint64 facing)
{
    Q_UNUSED(facing)
    if (HideFloatersWhenShowWithin)
        hideFloatersForShowWithin();
    attachToParent(parent);
    setWindowModality(Qt::WindowModal);
    shownWithin = true;
    show();
}

void WindowQOZ::ShowModalWithin(QWidget* parent)
{
    hideFloatersForShowWithin();
    attachToParent(parent);
    setWindowModality(Qt::WindowModal);
    shownWithin = false;
    show();
    runModalLoop();
}

void WindowQOZ::Win32BringSelfForemostQOZ()
{
    if (!isVisible())
        show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    WindowListQOZ::BringToFront(this);
    CoreBasicUI::WindowMenuChanged();
}

// ---------------------------------------------------------------------------------------------
// Geometry

void WindowQOZ::SetScreenProviderQOZ(ScreenProvider provider)
{
    screenProvider() = std::move(provider);
}

QList<ScreenInfoQOZ> WindowQOZ::ScreensQOZ()
{
    if (screenProvider())
        return screenProvider()();
    QList<ScreenInfoQOZ> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.append({screen->geometry(), screen->availableGeometry()});
    return screens;
}

void WindowQOZ::GetWindowRect(qint64& top, qint64& left, qint64& width, qint64& height) const
{
    top = Top();
    left = Left();
    width = Width();
    height = Height();
}

void WindowQOZ::SetTop(qint64 top)
{
    const QRect g = geometry();
    setGeometry(QRect(g.left(), static_cast<int>(top), g.width(), g.height()));
}

void WindowQOZ::SetLeft(qint64 left)
{
    const QRect g = geometry();
    setGeometry(QRect(static_cast<int>(left), g.top(), g.width(), g.height()));
}

void WindowQOZ::SetWidth(qint64 width)
{
    resize(static_cast<int>(width), geometry().height());
}

void WindowQOZ::SetHeight(qint64 height)
{
    resize(geometry().width(), static_cast<int>(height));
}

qint64 WindowQOZ::GetWindowFrameHeight() const
{
    // The native title bar and border above the client area, as the window system reports it;
    // before the window has a frame, the style's estimate. The menu bar lies inside the client area.
    const qint64 margin = geometry().top() - frameGeometry().top();
    if (margin > 0)
        return margin;
    return style()->pixelMetric(QStyle::PM_TitleBarHeight) + style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
}

qint64 WindowQOZ::GetWindowMenuBarHeightQOZ() const
{
    QWidget* bar = menuWidget();
    return bar ? bar->sizeHint().height() : 0;
}

void WindowQOZ::FixTopLeftQOZ(WindowQOZ* window, UniversalExtension::WindowDimensionsQOZ& dims)
{
    if (!window)
        return;
    qint64 totalWidth = 0, totalHeight = 0;
    screenTotals(totalWidth, totalHeight);
    const qint64 frameHeight = window->GetWindowFrameHeight();
    const qint64 menuBarHeight = globalMenuBarHeight();
    if (dims.Top < menuBarHeight + frameHeight + 1)
        dims.Top = -1;
    if (dims.Left < 20 - window->Width())
        dims.Left = -1;
    if (totalHeight - 20 < dims.Top)
        dims.Top = -1;
    if (totalWidth - 20 < dims.Left)
        dims.Left = -1;
}

void WindowQOZ::FixWidthHeightQOZ(WindowQOZ* window, UniversalExtension::WindowDimensionsQOZ& dims)
{
    if (!window)
        return;
    qint64 totalWidth = 0, totalHeight = 0;
    screenTotals(totalWidth, totalHeight);
    if (totalHeight < dims.Height)
        dims.Height = totalHeight - window->GetWindowFrameHeight() - GlobalMethods::GetMenuBarHeight() - 1;
    if (totalWidth < dims.Width)
        dims.Width = totalWidth;
    if (dims.Width != -1) {
        const double w = std::min(std::max(static_cast<double>(dims.Width), static_cast<double>(window->minimumWidth())),
                                  static_cast<double>(window->maximumWidth()));
        dims.Width = static_cast<qint64>(w);
    }
    if (dims.Height != -1) {
        const double h = std::min(std::max(static_cast<double>(dims.Height), static_cast<double>(window->minimumHeight())),
                                  static_cast<double>(window->maximumHeight()));
        dims.Height = static_cast<qint64>(h);
    }
}

void WindowQOZ::PositionWindowStrQOZ(const QString& top, const QString& left, const QString& width,
                                     const QString& height)
{
    UniversalExtension::WindowDimensionsQOZ dims;
    if (!top.isEmpty())
        dims.Top = clampToSane(UniversalExtension::ValQOZ(top));
    if (!left.isEmpty())
        dims.Left = clampToSane(UniversalExtension::ValQOZ(left));
    if (!width.isEmpty())
        dims.Width = clampToSane(UniversalExtension::ValQOZ(width));
    if (!height.isEmpty())
        dims.Height = clampToSane(UniversalExtension::ValQOZ(height));
    FixTopLeftQOZ(this, dims);
    FixWidthHeightQOZ(this, dims);
    InitializeWindow();
    tmrWindowResizeWait->xInterface = this;
    tmrWindowResizeWait->BeginWaitForSize(this, dims);
}

void WindowQOZ::SetWindowCenterQOZ()
{
    const QList<ScreenInfoQOZ> screens = ScreensQOZ();
    if (screens.isEmpty())
        return;
    const ScreenInfoQOZ& screen = screens.first();
    const qint64 menuBarHeight = globalMenuBarHeight();
    qint64 top = static_cast<qint64>(std::trunc(
        (static_cast<double>(screen.Available.height()) - Height() - GetWindowFrameHeight()) / 3.0 + menuBarHeight
        + GetWindowFrameHeight()));
    if (top < screen.Available.top() + GetWindowFrameHeight())
        top = screen.Available.top() + GetWindowFrameHeight();
    SetTop(top);
    const qint64 left = static_cast<qint64>(std::trunc(screen.Geometry.width() / 2.0 - Width() / 2.0));
    SetLeft(left);
}

qint64 WindowQOZ::ScreenIndexForRectQOZ(const QRect& rect, const QList<ScreenInfoQOZ>& screens)
{
    const qint64 h = rect.height();
    const qint64 w = rect.width();
    const qint64 area = h * w;
    const qsizetype n = screens.size();
    QList<qint64> indexes(n);
    std::iota(indexes.begin(), indexes.end(), 0);
    QList<double> shares(n, 0.0);
    for (qsizetype i = 0; i < n; ++i) {
        const QRect& s = screens.at(i).Geometry;
        const qint64 dx = rect.left() - s.left();
        const qint64 dy = rect.top() - s.top();
        const qint64 x1 = std::max<qint64>(dx, 0);
        const qint64 x2 = std::min<qint64>(dx + w, s.width());
        const qint64 y1 = std::max<qint64>(dy, 0);
        const qint64 y2 = std::min<qint64>(dy + h, s.height());
        const qint64 overlap = (x2 < x1 || y2 < y1) ? 0 : (x2 - x1) * (y2 - y1);
        if (overlap == area)
            return i;
        shares[i] = static_cast<double>(overlap) / static_cast<double>(area);
    }
    if (n == 0)
        return -1;
    std::stable_sort(indexes.begin(), indexes.end(), [&](qint64 a, qint64 b) { return shares[a] < shares[b]; });
    if (shares[indexes.last()] == 0)
        return -1;
    return indexes.last();
}

qint64 WindowQOZ::ScreenIndexQOZ() const
{
    return ScreenIndexForRectQOZ(geometry(), ScreensQOZ());
}

// ---------------------------------------------------------------------------------------------
// Controls, file, frame style

FolderItem WindowQOZ::GetWindowFileQOZ() const
{
    return xAssociatedFileWin32;
}

void WindowQOZ::SetWindowFileQOZ(const FolderItem& file)
{
    xAssociatedFileWin32 = file;
}

void WindowQOZ::ResetUndo()
{
    // The undo-keeping input controls offer ResetHistory (and the combo box ForceCheckTextChanged)
    // as invokable methods.
    for (QWidget* control : ownControls()) {
        if (control->inherits("TextFieldUndo") || control->inherits("TextAreaUndo")) {
            QMetaObject::invokeMethod(control, "ResetHistory");
        } else if (control->inherits("ComboBoxUndo")) {
            QMetaObject::invokeMethod(control, "ResetHistory");
            QMetaObject::invokeMethod(control, "ForceCheckTextChanged");
        }
    }
}

void WindowQOZ::AdjustControlHeightForWin32QOZ(QWidget* control)
{
    if (!control)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->resize(combo->width(), combo->height() + 1);
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QFont font = label->font();
        const QString name = font.family();
        const qint64 size = font.pointSizeF() > 0 ? static_cast<qint64>(std::trunc(font.pointSizeF())) : 0;
        // The small system font at its default size is 11 points; any other size loses its fraction.
        const qint64 fixed = GlobalMethods::Win32FixFontSize(name, size);
        if (fixed > 0 && fixed != font.pointSizeF()) {
            font.setPointSize(static_cast<int>(fixed));
            label->setFont(font);
        }
    }
}

void WindowQOZ::DebugCheckControlHeightsMacQOZ(QWidget*) {}

void WindowQOZ::MinimizeQOZ()
{
    showMinimized();
}

void WindowQOZ::MaximizeQOZ()
{
    showMaximized();
}

bool WindowQOZ::IsMinimizedQOZ() const
{
    return isMinimized();
}

bool WindowQOZ::ResizeableQOZ() const
{
    return minimumSize() != maximumSize();
}

void WindowQOZ::SetResizeableQOZ(bool resizable)
{
    if (resizable == ResizeableQOZ())
        return;
    if (!resizable) {
        resizableMinimum = minimumSize();
        resizableMaximum = maximumSize();
        setFixedSize(size());
    } else {
        setMinimumSize(resizableMinimum);
        setMaximumSize(resizableMaximum.isValid() && !resizableMaximum.isEmpty()
                           ? resizableMaximum
                           : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }
}

namespace {

// Without CustomizeWindowHint the window system shows every title-bar button.
bool hasHint(const QWidget* w, Qt::WindowType hint)
{
    const Qt::WindowFlags flags = w->windowFlags();
    return !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(hint);
}

void setHint(QWidget* w, Qt::WindowType hint, bool on, bool (*has)(const QWidget*, Qt::WindowType))
{
    Qt::WindowFlags flags = w->windowFlags();
    if (!flags.testFlag(Qt::CustomizeWindowHint)) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        for (Qt::WindowType t : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
            if (has(w, t))
                flags |= t;
    }
    flags.setFlag(hint, on);
    if (flags == w->windowFlags())
        return;
    const bool wasVisible = w->isVisible();
    w->setWindowFlags(flags);
    if (wasVisible)
        w->show();
}

} // namespace

bool WindowQOZ::HasCloseBoxQOZ() const
{
    return hasHint(this, Qt::WindowCloseButtonHint);
}

void WindowQOZ::SetHasCloseBoxQOZ(bool)
{
    // The close box is part of the window's design and cannot be changed at run time.
}

bool WindowQOZ::HasMinimizeBoxQOZ() const
{
    return hasHint(this, Qt::WindowMinimizeButtonHint);
}

void WindowQOZ::SetHasMinimizeBoxQOZ(bool hasBox)
{
    setHint(this, Qt::WindowMinimizeButtonHint, hasBox, hasHint);
}

bool WindowQOZ::HasMaximizeBoxQOZ() const
{
    return hasHint(this, Qt::WindowMaximizeButtonHint);
}

void WindowQOZ::SetHasMaximizeBoxQOZ(bool hasBox)
{
    setHint(this, Qt::WindowMaximizeButtonHint, hasBox, hasHint);
}

CrossToolbarQOZ* WindowQOZ::GetToolbarQOZ() const
{
    const QList<CrossToolbarQOZ*> toolbars = findChildren<CrossToolbarQOZ*>();
    for (CrossToolbarQOZ* toolbar : toolbars) {
        if (toolbar->window() == this)
            return toolbar;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Menu commands

bool WindowQOZ::_WindowMinimize_Action()
{
    MinimizeQOZ();
    return true;
}

bool WindowQOZ::_WindowZoom_Action()
{
    if (IsMaximizedQOZ)
        showNormal();
    else
        MaximizeQOZ();
    return true;
}

bool WindowQOZ::_FileClose_Action()
{
    close();
    return true;
}

bool WindowQOZ::_ViewHideShowToolbar_Action()
{
    if (CrossToolbarQOZ* toolbar = GetToolbarQOZ())
        toolbar->SetVisible(!toolbar->Visible());
    return true;
}

bool WindowQOZ::_ViewCustomizeToolbar_Action()
{
    if (CrossToolbarQOZ* toolbar = GetToolbarQOZ())
        toolbar->ShowCustomizationSheet();
    return true;
}

bool WindowQOZ::_ToolbarViewIcons_Action()
{
    if (CrossToolbarQOZ* toolbar = GetToolbarQOZ())
        toolbar->SetViewMode(2);
    return true;
}

bool WindowQOZ::_ToolbarViewText_Action()
{
    if (CrossToolbarQOZ* toolbar = GetToolbarQOZ())
        toolbar->SetViewMode(3);
    return true;
}

bool WindowQOZ::_ToolbarViewIconsText_Action()
{
    if (CrossToolbarQOZ* toolbar = GetToolbarQOZ())
        toolbar->SetViewMode(1);
    return true;
}

bool WindowQOZ::_ToolbarViewSmall_Action()
{
    if (CrossToolbarQOZ* toolbar = GetToolbarQOZ())
        toolbar->SetViewSize(toolbar->ViewSize() == 2 ? 1 : 2);
    return true;
}

bool WindowQOZ::HandleMenuActionQOZ(const QString& itemName)
{
    static const QList<QPair<QString, bool (WindowQOZ::*)()>> handlers = {
        {QStringLiteral("WindowMinimize"), &WindowQOZ::_WindowMinimize_Action},
        {QStringLiteral("WindowZoom"), &WindowQOZ::_WindowZoom_Action},
        {QStringLiteral("FileClose"), &WindowQOZ::_FileClose_Action},
        {QStringLiteral("ViewHideShowToolbar"), &WindowQOZ::_ViewHideShowToolbar_Action},
        {QStringLiteral("ViewCustomizeToolbar"), &WindowQOZ::_ViewCustomizeToolbar_Action},
        {QStringLiteral("ToolbarViewIcons"), &WindowQOZ::_ToolbarViewIcons_Action},
        {QStringLiteral("ToolbarViewText"), &WindowQOZ::_ToolbarViewText_Action},
        {QStringLiteral("ToolbarViewIconsText"), &WindowQOZ::_ToolbarViewIconsText_Action},
        {QStringLiteral("ToolbarViewSmall"), &WindowQOZ::_ToolbarViewSmall_Action},
    };
    for (const auto& [name, handler] : handlers) {
        if (name == itemName)
            return (this->*handler)();
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Callback interfaces

void WindowQOZ::Interface_CloseAsFullScreenExited()
{
    close();
}

bool WindowQOZ::Interface_IsFullScreen()
{
    return MacFullScreen;
}

void WindowQOZ::Interface_PositioningComplete()
{
    if (GlobalMethods::DebuggingEnabledQOZ())
        qCDebug(lcStackhaven) << "WindowQOZ.PositioningComplete";
    PositioningComplete();
}

void WindowQOZ::Interface_GetWindowRect(qint64& top, qint64& left, qint64& width, qint64& height)
{
    GetWindowRect(top, left, width, height);
}

void WindowQOZ::Interface_FullScreenExited()
{
    MacFullScreen = false;
}

void WindowQOZ::Interface_FullScreenEntered()
{
    MacFullScreen = true;
}
