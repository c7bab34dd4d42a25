#pragma once

#include "FolderItem.h"
#include "WindowDimensionsQOZ.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include <functional>

class CrossToolbarQOZ;
class QEventLoop;
class QPainter;
class QPushButton;
class TimerWindowResizeWait;
class TimerWindowWaitNotFullScreen;

// What the geometry wait needs of its window.
class TimerWindowResizeWaitInterface
{
public:
    virtual ~TimerWindowResizeWaitInterface() = default;
    virtual void Interface_PositioningComplete() = 0;
    virtual void Interface_GetWindowRect(qint64& top, qint64& left, qint64& width, qint64& height) = 0;
};

// What the wait for leaving full screen needs of its window.
class TimerWindowWaitNotFullScreenInterface
{
public:
    virtual ~TimerWindowWaitNotFullScreenInterface() = default;
    virtual void Interface_CloseAsFullScreenExited() = 0;
    virtual bool Interface_IsFullScreen() = 0;
};

// The full-screen notifications of a platform window delegate (no platform here sends them).
class WindowQOZ_NSWindowDelegate_Interface
{
public:
    virtual ~WindowQOZ_NSWindowDelegate_Interface() = default;
    virtual void Interface_FullScreenExited() = 0;
    virtual void Interface_FullScreenEntered() = 0;
};

// One screen as the placement rules see it: the whole screen and its area without task bars.
struct ScreenInfoQOZ {
    QRect Geometry;
    QRect Available;
};

// Base of every window of the program. It handles Qt's window events itself, keeps a little state
// (maximized, active, closed for sure, floating windows it hid), keeps the Window menu current and
// raises an event of the same name (a protected virtual) for the derived window last.
// Top/Left/Width/Height are those of the client area (QWidget::geometry()).
class WindowQOZ : public QMainWindow,
                  public TimerWindowResizeWaitInterface,
                  public TimerWindowWaitNotFullScreenInterface,
                  public WindowQOZ_NSWindowDelegate_Interface
{
    Q_OBJECT

public:
    // The framework's window frame kinds that the program tells apart.
    enum FrameQOZ : qint64 { FrameDocument = 0, FrameMovableModal = 1, FrameFloating = 3, FrameGlobalFloating = 7, FrameSheet = 8 };

    explicit WindowQOZ(QWidget* parent = nullptr, FrameQOZ frame = FrameDocument);
    ~WindowQOZ() override;

    // ---- state ----
    bool IsMaximizedQOZ = false;
    bool IncludeInWindowMenu = true;
    bool ClosedForSureQOZ = false;
    bool IsActive = false;
    bool HasHiddenFloaters = false;
    bool HideFloatersWhenShowWithin = true;
    // Return and keypad Enter press the window's default button, as they do in a dialog: a key
    // that no focused control took presses the focused push button, or else the default button
    // that shows (DefaultButtonQOZ) when it is enabled. Off for a window that gives no default or
    // binds Return itself. Its default button must not be an auto-default one: outside a dialog
    // Qt drops such a button's default mark when it loses the focus.
    bool ReturnPressesDefaultQOZ = false;

    FrameQOZ Frame() const { return frame; }
    // The default push button that shows in this window (of the shown page where pages are
    // switched; a sheet's buttons are the sheet's): none when none shows, and none when more than
    // one does, for Return must not pick one of them by chance.
    QPushButton* DefaultButtonQOZ() const;
    // A number that names this window for as long as the program runs (the Window menu's tag).
    qint64 HandleQOZ() const { return handle; }
    bool IsRestoringQOZ() const { return isRestoring; }
    // True while the window's close handling runs (it is still visible then).
    bool IsClosingQOZ() const { return closing; }
    // True while the window decides whether it may close (its save question may be up): it may
    // still close, or stay open with its document.
    bool CloseDecidingQOZ() const { return closeDeciding; }

    qint64 AnimationStyle() const;
    void SetAnimationStyle(qint64 style);

    // ---- closing, set-up and showing ----
    void ShowModal();
    virtual void ShowWithin(QWidget* parent, qint64 facing = -1);
    virtual void ShowModalWithin(QWidget* parent);
    virtual void Show(const QString& text = QString(), bool flag = false);
    bool FullScreen() const;
    // True while a window stands that waits for an answer: any visible modal window (a question or
    // message run by exec(), a file dialog, a window shown by ShowModal or ShowModalWithin), but not
    // a sheet shown by ShowWithin without a modal loop of its own, which keeps its own copy of what
    // it edits while the user goes on working in the other windows.
    static bool AnswerAwaitedQOZ();

    // The application is quitting (the shell sets it around its quit sequence); passed to CancelClose.
    static void SetApplicationQuittingQOZ(bool quitting);
    // Set while a quit runs that nobody may be there to watch (the system asked the program to
    // end): a close that would ask the user a question refuses instead, and the shell then ends
    // the process at once.
    static void SetUnattendedQuitQOZ(bool unattended);
    static bool UnattendedQuitQOZ();

    // ---- geometry and placement ----
    virtual void PositionWindowStrQOZ(const QString& top, const QString& left, const QString& width,
                                      const QString& height);
    virtual FolderItem GetWindowFileQOZ() const;
    virtual void SetWindowFileQOZ(const FolderItem& file);
    virtual void ResetUndo();
    virtual void SetWindowCenterQOZ();
    virtual void MinimizeQOZ();
    virtual void MaximizeQOZ();
    virtual bool IsMinimizedQOZ() const;
    virtual qint64 GetWindowFrameHeight() const;
    virtual void GetWindowRect(qint64& top, qint64& left, qint64& width, qint64& height) const;
    virtual qint64 GetWindowMenuBarHeightQOZ() const;
    virtual void Win32BringSelfForemostQOZ();
    virtual bool ResizeableQOZ() const;
    virtual void SetResizeableQOZ(bool resizable);
    virtual bool HasCloseBoxQOZ() const;
    virtual void SetHasCloseBoxQOZ(bool hasCloseBox);
    virtual bool HasMinimizeBoxQOZ() const;
    virtual void SetHasMinimizeBoxQOZ(bool hasBox);
    virtual bool HasMaximizeBoxQOZ() const;
    virtual void SetHasMaximizeBoxQOZ(bool hasBox);
    virtual CrossToolbarQOZ* GetToolbarQOZ() const;
    virtual qint64 ScreenIndexQOZ() const;

    qint64 Top() const { return geometry().top(); }
    qint64 Left() const { return geometry().left(); }
    qint64 Width() const { return geometry().width(); }
    qint64 Height() const { return geometry().height(); }
    virtual void SetTop(qint64 top);
    virtual void SetLeft(qint64 left);
    virtual void SetWidth(qint64 width);
    virtual void SetHeight(qint64 height);

    static void FixTopLeftQOZ(WindowQOZ* window, UniversalExtension::WindowDimensionsQOZ& dims);
    static void FixWidthHeightQOZ(WindowQOZ* window, UniversalExtension::WindowDimensionsQOZ& dims);
    static void AdjustControlHeightForWin32QOZ(QWidget* control);
    static void DebugCheckControlHeightsMacQOZ(QWidget* control);
    // The index of the screen that shows most of rect, -1 when none shows any of it.
    static qint64 ScreenIndexForRectQOZ(const QRect& rect, const QList<ScreenInfoQOZ>& screens);

    // The screens the placement rules use; tests install their own.
    using ScreenProvider = std::function<QList<ScreenInfoQOZ>()>;
    static void SetScreenProviderQOZ(ScreenProvider provider);
    static QList<ScreenInfoQOZ> ScreensQOZ();

    // ---- menu commands (each answers true: handled) ----
    virtual bool _WindowMinimize_Action();
    virtual bool _WindowZoom_Action();
    virtual bool _FileClose_Action();
    virtual bool _ViewHideShowToolbar_Action();
    virtual bool _ViewCustomizeToolbar_Action();
    virtual bool _ToolbarViewIcons_Action();
    virtual bool _ToolbarViewText_Action();
    virtual bool _ToolbarViewIconsText_Action();
    virtual bool _ToolbarViewSmall_Action();
    // Runs the handler bound to the menu item of that name; false when the window binds none.
    // A window with commands of its own extends it.
    virtual bool HandleMenuActionQOZ(const QString& itemName);

    // Prepares the Window and View menu items before a menu is shown (the shell calls it for the
    // front window), then raises EnableMenuItems.
    void Event_EnableMenuItems();

    // ---- the callback interfaces of the timers and of a platform window delegate ----
    void Interface_CloseAsFullScreenExited() override;
    bool Interface_IsFullScreen() override;
    void Interface_PositioningComplete() override;
    void Interface_GetWindowRect(qint64& top, qint64& left, qint64& width, qint64& height) override;
    void Interface_FullScreenExited() override;
    void Interface_FullScreenEntered() override;

    TimerWindowResizeWait* ResizeWaitTimerQOZ() const { return tmrWindowResizeWait; }
    TimerWindowWaitNotFullScreen* NotFullScreenTimerQOZ() const { return tmrWindowWaitNotFullScreen; }

signals:
    // The window's close handling has run (the close was not cancelled).
    void closedQOZ();
    // The window has decided on a close it was asked for: it closed, or it stays open.
    void closeDecidedQOZ();

protected:
    // ---- the events raised to the derived window ----
    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual void Moved() {}
    virtual void Restore() {}
    virtual void EnableMenuItems() {}
    virtual void Maximize() {}
    virtual void Close() {}
    virtual void Resized() {}
    virtual void Resizing() {}
    virtual void PositioningComplete() {}
    virtual void Paint(QPainter& painter) { Q_UNUSED(painter) }
    virtual bool CancelClose(bool appQuitting)
    {
        Q_UNUSED(appQuitting)
        return false;
    }
    virtual void Open() {}

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Redraws the controls whose look depends on the window's activation.
    void ActivateDeactivate();

private:
    void InitializeWindow();
    void Event_Open();
    void Event_Activate();
    void Event_Deactivate();
    void Event_Close();
    void hideFloatersForShowWithin();
    void attachToParent(QWidget* parent);
    void runModalLoop();
    QList<QWidget*> ownControls() const;

    FrameQOZ frame;
    qint64 handle;
    bool isRestoring = false;
    bool HasInitialized = false;
    bool opened = false;
    bool closing = false;
    bool closeDeciding = false;
    QEventLoop* modalLoop = nullptr;
    bool shownWithin = false; // last shown by ShowWithin
    bool MacFullScreen = false;
    FolderItem xAssociatedFileWin32; // null when none was set
    QList<QPointer<QWidget>> HiddenWindowHandles;
    TimerWindowResizeWait* tmrWindowResizeWait = nullptr;
    TimerWindowWaitNotFullScreen* tmrWindowWaitNotFullScreen = nullptr;
    QSize resizableMinimum;
    QSize resizableMaximum;
};
