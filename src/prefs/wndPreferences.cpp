#include "wndPreferences.h"

#include "AKCore.h"
#include "AKTask.h"
#include "CoreBasicUIPrefs.h"
#include "CrossToolbarItemQOZ.h"
#include "CrossToolbarQOZ.h"
#include "GlobalMethods.h"
#include "PlToolbarQOZ.h"
#include "ProjectImagesEditor.h"
#include "ProjectImagesPreferences.h"
#include "TimerChangePaneCheck.h"
#include "ccSoftwareUpdate.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>

namespace {

const char* const kWindowRecordKey = "WindowPreferences";

struct PaneInfo
{
    const char* title;
    const char* button;
};

const PaneInfo kPanes[] = {
    {"General", "btnGeneral"},
    {"Borrowing", "btnBorrowing"},
    {"Auto-Complete", "btnAutoComplete"},
    {"Items", "btnItems"},
    {"Dov Arevoz", "btnWebFinder"},
    {"Software Update", "btnSoftwareUpdate"},
    {"Debug", "btnDebug"},
};
constexpr qint64 kPaneCount = sizeof(kPanes) / sizeof(kPanes[0]);

std::shared_ptr<CrossToolbarItemQOZ> paneButton(const char* identifier, const QString& caption,
                                                const QImage& normal, const QImage& normal2x,
                                                const QImage& selected, const QImage& selected2x)
{
    return std::make_shared<CrossToolbarItemQOZ>(QString::fromLatin1(identifier), caption, QVariant(),
                                                 PictureQOZ(normal, normal2x), PictureQOZ(selected, selected2x),
                                                 CrossToolbarItemQOZ::PushButton, true, false);
}

std::shared_ptr<CrossToolbarItemQOZ> flexibleSpace()
{
    return std::make_shared<CrossToolbarItemQOZ>(QString(), QString(), QVariant(), PictureQOZ(),
                                                 CrossToolbarItemQOZ::FlexibleSpace, true, false);
}

} // namespace

wndPreferences::wndPreferences(PreferencesHost* host, QWidget* parent)
    : WindowQOZ(parent, FrameDocument),
      mHost(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Preferences"));
    SetHasMaximizeBoxQOZ(false);
    SetHasMinimizeBoxQOZ(true);
    SetHasCloseBoxQOZ(true);
    createFrame();
}

wndPreferences::~wndPreferences() = default;

std::function<bool()>& wndPreferences::AltKeyDownQOZ()
{
    static std::function<bool()> altDown = [] {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    };
    return altDown;
}

// ==== Controls ==================================================================================

static QString controlKey(const QString& name, qint64 index)
{
    return index < 0 ? name : name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

void wndPreferences::registerControl(QObject* control, const QString& name, qint64 index)
{
    const QString key = controlKey(name, index);
    control->setObjectName(key);
    mControls.insert(key, control);
}

QObject* wndPreferences::ControlQOZ(const QString& name, qint64 index) const
{
    return mControls.value(controlKey(name, index)).data();
}

QWidget* wndPreferences::page(int index) const
{
    return panMain()->widget(index);
}

// ==== Frame =====================================================================================

void wndPreferences::createFrame()
{
    auto* content = new QWidget(this);
    setCentralWidget(content);
    auto* pages = new QStackedWidget(content);
    pages->setGeometry(0, 0, kWidth, kLayoutHeight);
    registerControl(pages, QStringLiteral("panMain"));
    for (int i = 0; i < kPageCount; ++i) {
        auto* panel = new QWidget(pages);
        panel->setObjectName(QStringLiteral("panMainPanel%1").arg(i));
        pages->addWidget(panel);
    }
    pages->setCurrentIndex(0);

    createGeneralPane(page(0));

    // The embedded panes sit at the top of their pages and follow the width only. Each takes the
    // height it asks for when it opens.
    auto* update = new ccSoftwareUpdate(page(5));
    update->setGeometry(0, 0, kWidth, ccSoftwareUpdate::kOpenHeight);
    registerControl(update, QStringLiteral("ccSoftwareUpdate1"));
    auto* debug = new ccDebugSettings(page(6));
    debug->setGeometry(0, 0, kWidth, ccDebugSettings::kOpenHeight);
    registerControl(debug, QStringLiteral("ccDebugSettings1"));
    createWebFinderPane(page(4));

    createBorrowingPane(page(1));
    createAutoCompletePane(page(2));
    createItemsPane(page(3));

    mPaneCheck = new TimerChangePaneCheck(this);
    mPaneCheck->setInterval(50);
    mPaneCheck->setSingleShot(false);
    connect(mPaneCheck, &QTimer::timeout, this, &wndPreferences::tmrChangePaneCheck_Action);

    // The toolbar controller draws nothing itself: its buttons go on the window's toolbar.
    auto* controller = new CrossToolbarQOZ(this);
    controller->setVisible(false);
    controller->Scaling = 0;
    registerControl(controller, QStringLiteral("xToolbar"));
    auto* winToolbar = PlToolbarQOZ::AddToWindowQOZ(this);
    registerControl(winToolbar, QStringLiteral("xWinToolbar"));
    connect(controller, &CrossToolbarQOZ::Action, this, &wndPreferences::xToolbar_Action);

    // The width never changes; the height follows the pane.
    setFixedWidth(kWidth);
    setMinimumHeight(64);
    resize(kWidth, kLayoutHeight);
}

void wndPreferences::Open()
{
    IncludeInWindowMenu = false;
}

void wndPreferences::Close()
{
    // A window closed while its height moves shows the blank page: remember the pane it was moving
    // to, so the next window does not open on the Debug pane.
    CoreBasicUI::SetPrefsValue(this, QString::fromLatin1(kWindowRecordKey), PaneShownOrComing());
}

void wndPreferences::StoreWhatItsCloseStores()
{
    // Its end raises the cell's action, which stores the list's values, as when the focus leaves.
    if (SidebarListbox* list = lstAutoComplete())
        list->CommitOpenEditQOZ();
    Close();
}

// ==== Opening ===================================================================================

wndPreferences* wndPreferences::OpenWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<wndPreferences*>(widget); window && !window->ClosedForSureQOZ)
            return window;
    }
    return nullptr;
}

wndPreferences* wndPreferences::ShowPreferencesWindow(PreferencesHost* host)
{
    if (wndPreferences* open = OpenWindow()) {
        open->Show(QString(), false);
        return open;
    }
    auto* window = new wndPreferences(host);
    const WindowPrefs record = CoreBasicUI::GetPrefsWindowValue(QString::fromLatin1(kWindowRecordKey));
    window->SetAnimationStyle(1);
    window->ToolbarInitialize();
    window->ConfigureControls();
    const double last = static_cast<double>(record.LastPanel);
    const double highest = static_cast<double>(window->panMain()->count() - 2);
    const qint64 pane = static_cast<qint64>(std::max(0.0, std::min(last, highest)));
    window->ChangeTitle(pane, false, true);
    window->IncludeInWindowMenu = false;
    window->Show(QString(), false);
    return window;
}

// ==== Toolbar ===================================================================================

void wndPreferences::ToolbarInitialize()
{
    using namespace ProjectImages;
    const WindowPrefs record = CoreBasicUI::GetPrefsWindowValue(QString::fromLatin1(kWindowRecordKey));
    QList<std::shared_ptr<CrossToolbarItemQOZ>> items;
    items.append(flexibleSpace());
    items.append(paneButton("btnGeneral", QStringLiteral("General"), picToolbarGeneralNormal(),
                            picToolbarGeneralNormal2x(), picToolbarGeneralSelected(), picToolbarGeneralSelected2x()));
    items.append(paneButton("btnBorrowing", QStringLiteral("Borrowing"), picToolbarBorrowingNormal(),
                            picToolbarBorrowingNormal2x(), picToolbarBorrowingSelected(),
                            picToolbarBorrowingSelected2x()));
    items.append(paneButton("btnAutoComplete", QStringLiteral("Auto-Complete"), picToolbarAutoCompleteNormal(),
                            picToolbarAutoCompleteNormal2x(), picToolbarAutoCompleteSelected(),
                            picToolbarAutoCompleteSelected2x()));
    items.append(paneButton("btnWebFinder", QStringLiteral("Dov Arevoz"), picToolbarWebFinderNormal(),
                            picToolbarWebFinderNormal2x(), picToolbarWebFinderSelected(),
                            picToolbarWebFinderSelected2x()));
    items.append(paneButton("btnItems", QStringLiteral("Items"), picToolbarItemsNormal(), picToolbarItemsNormal2x(),
                            picToolbarItemsSelected(), picToolbarItemsSelected2x()));
    items.append(paneButton("btnSoftwareUpdate", QStringLiteral("Updates"), picToolbarUpdatesNormal(),
                            picToolbarUpdatesNormal2x(), picToolbarUpdatesSelected(), picToolbarUpdatesSelected2x()));
    if (GlobalMethods::DebuggingEnabledQOZ() || (AltKeyDownQOZ() && AltKeyDownQOZ()()))
        items.append(paneButton("btnDebug", QStringLiteral("Debug"), picToolbarDebugNormal(), picToolbarDebugNormal2x(),
                                picToolbarDebugSelected(), picToolbarDebugSelected2x()));
    items.append(flexibleSpace());
    xToolbar()->CreateToolbar(xWinToolbar(), QStringLiteral("wndPreferences.R2"), false, false,
                              record.ToolbarViewMode, record.ToolbarViewSize, true, items);
}

void wndPreferences::xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item)
{
    if (!item)
        return;
    static const std::pair<const char*, qint64> panes[] = {
        {"btnGeneral", 0}, {"btnBorrowing", 1}, {"btnAutoComplete", 2}, {"btnItems", 3},
        {"btnWebFinder", 4}, {"btnSoftwareUpdate", 5}, {"btnDebug", 6},
    };
    for (const auto& [identifier, pane] : panes) {
        if (item->Identifier == QLatin1String(identifier)) {
            ChangeTitle(pane, true, false);
            return;
        }
    }
}

// ==== Pane switching ============================================================================

QString wndPreferences::PaneTitle(qint64 pane)
{
    return pane >= 0 && pane < kPaneCount ? QString::fromLatin1(kPanes[pane].title) : QString();
}

QString wndPreferences::PaneButton(qint64 pane)
{
    return pane >= 0 && pane < kPaneCount ? QString::fromLatin1(kPanes[pane].button) : QString();
}

qint64 wndPreferences::PaneHeight(qint64 pane) const
{
    const auto bottom = [](const QWidget* control, int margin) -> qint64 {
        if (!control)
            return 0;
        // In content coordinates: a control inside a group counts from the page.
        const QPoint topLeft = control->mapTo(control->window(), QPoint(0, 0));
        const QWidget* central = control->window()->findChild<QStackedWidget*>(QStringLiteral("panMain"));
        const int pageTop = central ? central->mapTo(control->window(), QPoint(0, 0)).y() : 0;
        return topLeft.y() - pageTop + control->height() + margin;
    };
    switch (pane) {
    case 0:
        return bottom(chkOpenHomeDB(), 20);
    case 1:
        return bottom(lblGlobalDueDate(), 20);
    case 2:
        return bottom(lblAutoCompleteUsingOtherItemValues(), 20);
    case 3:
        return bottom(lblHelpSaveNewItemsCurrentCollection(), 20);
    case 4:
        return kLayoutHeight;
    case 5:
        return bottom(ccSoftwareUpdate1(), 0);
    case 6:
        return bottom(ccDebugSettings1(), 0);
    default:
        return ContentHeight();
    }
}

qint64 wndPreferences::ContentHeight() const
{
    return height() - (windowHeightFor(0));
}

qint64 wndPreferences::windowHeightFor(qint64 contentHeight) const
{
    // The toolbar sits above the content area while it shows.
    const PlToolbarQOZ* toolbar = xWinToolbar();
    const qint64 chrome = toolbar && !toolbar->isHidden() ? toolbar->sizeHint().height() : 0;
    return contentHeight + chrome;
}

void wndPreferences::setHeightNow(qint64 windowHeight)
{
    resize(kWidth, static_cast<int>(windowHeight));
}

void wndPreferences::showPane(qint64 pane)
{
    panMain()->setCurrentIndex(static_cast<int>(pane));
}

qint64 wndPreferences::PaneShownOrComing() const
{
    const qint64 shown = panMain()->currentIndex();
    if (shown == kBlankPage && mPaneCheck->isActive())
        return mPaneCheck->DestinationPanel;
    return shown;
}

void wndPreferences::ChangeTitle(qint64 pane, bool animate, bool flag)
{
    Q_UNUSED(flag)
    if (pane < 0 || pane >= kPaneCount)
        return;
    const qint64 width = this->width();
    const qint64 target = windowHeightFor(PaneHeight(pane));
    setWindowTitle(PaneTitle(pane));
    xToolbar()->SetButtonHighlighted(PaneButton(pane), true);

    if (!animate) {
        if (height() != target || this->width() != width)
            setHeightNow(target);
        showPane(pane);
        return;
    }
    if (panMain()->currentIndex() == pane)
        return;
    if (height() == target && this->width() == width) {
        showPane(pane);
        return;
    }
    showPane(kBlankPage);
    const AKCore::AKRect rect = AKCore::CreateRect(geometry().top(), geometry().left(), target, width);
    const qint64 serial = ++mSwitchSerial;
    // The window manager may refuse the exact size: the end of the newest move shows its pane then,
    // where the poll below would wait for a size that never comes. An older move's end shows
    // nothing, so a pane passed over is never shown.
    QPointer<wndPreferences> self(this);
    AKCore::Animate(this, rect, 0.25, 1, [self, serial](AKTask&) {
        if (!self || serial != self->mSwitchSerial || !self->mPaneCheck->isActive())
            return;
        self->mPaneCheck->stop();
        self->showPane(self->mPaneCheck->DestinationPanel);
    });
    mPaneCheck->FinalWidth = width;
    mPaneCheck->FinalHeight = target;
    mPaneCheck->DestinationPanel = pane;
    mPaneCheck->start();
}

void wndPreferences::tmrChangePaneCheck_Action()
{
    if (width() == mPaneCheck->FinalWidth && height() == mPaneCheck->FinalHeight) {
        mPaneCheck->stop();
        showPane(mPaneCheck->DestinationPanel);
    }
}

// ==== Loading ===================================================================================

void wndPreferences::ConfigureControls()
{
    const bool wasAssigning = assigningValues;
    assigningValues = true;
    configureAutoCompleteFields();
    configureGeneral();
    configureWebFinder();
    configureBorrowing();
    assigningValues = wasAssigning;
}
