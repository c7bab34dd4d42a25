#include "wndLibrary.h"

#include "AppMenuBarQOZ.h"
#include "CanvasDivider.h"
#include "CorePreferences.h"
#include "FolderItemExtension.h"
#include "FreedMemory.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "MenuBarMain.h"
#include "Logging.h"
#include "ModernSidebarButtonQOZ.h"
#include "ProjectImagesWidgets.h"
#include "SidebarListbox.h"
#include "SmartFolderItemQOZ.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "ToolbarPagesWindowQOZ.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "WindowListQOZ.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>

#include <ctime>
#include <deque>
#include <vector>

Q_LOGGING_CATEGORY(lcLibraryOpening, "stackhaven.opening", QtWarningMsg)

namespace {

qint64 nextCreationCountNumber()
{
    static qint64 counter = 0;
    return ++counter;
}

// The frame's fixed measures: the bar under the sidebar, its buttons and the divider's grip.
constexpr int kBarHeight = 38;
constexpr int kButtonWidth = 39;
constexpr int kDividerWidth = 18;
constexpr int kInitialDividerLeft = 164;

wndLibrary::SaveQuestionPresenter& saveQuestionPresenter()
{
    static wndLibrary::SaveQuestionPresenter presenter;
    return presenter;
}

wndLibrary::SaveQuestionAnswer askSaveQuestion(wndLibrary* window, QPointer<QWidget>& shown)
{
    QMessageBox box(QMessageBox::Warning, window->windowTitle(),
                    QStringLiteral("Do you want to save changes to this database before closing?"), QMessageBox::NoButton,
                    window);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(QStringLiteral("If you don't save, your changes will be lost. "));
    box.setWindowModality(Qt::WindowModal);
    QAbstractButton* save = box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QAbstractButton* dontSave = box.addButton(QStringLiteral("&Don't Save"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(qobject_cast<QPushButton*>(save));
    shown = &box;
    box.exec();
    if (box.clickedButton() == save)
        return wndLibrary::SaveQuestionAnswer::Save;
    if (box.clickedButton() == dontSave)
        return wndLibrary::SaveQuestionAnswer::DontSave;
    return wndLibrary::SaveQuestionAnswer::Cancel;
}

// IDs without letter case, compared and hashed where they stand: a document's hundred thousand IDs
// are checked at every opening, and a folded copy of each would cost an allocation. One UTF-16
// unit at a time; a text with surrogates is folded whole first (see foldedIDView), so the result
// is that of QString::toCaseFolded.
char16_t foldIDUnit(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

size_t foldedIDHash(QStringView text)
{
    size_t hash = 1469598103934665603ull;
    for (const QChar c : text) {
        hash ^= foldIDUnit(c.unicode());
        hash *= 1099511628211ull;
    }
    return hash ^ (hash >> 29);
}

bool foldedIDsEqual(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldIDUnit(a[i].unicode()) != foldIDUnit(b[i].unicode()))
            return false;
    }
    return true;
}

// A set of IDs in one flat table (open addressing): no allocation per ID. The views must outlive
// the set.
class FoldedIDSet
{
public:
    explicit FoldedIDSet(size_t expected)
    {
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity <<= 1;
        mSlots.assign(capacity, 0);
        mMask = capacity - 1;
        mEntries.reserve(expected);
    }
    // False when an equal ID is held already.
    bool insert(QStringView id)
    {
        if ((mEntries.size() + 1) * 2 > mSlots.size())
            grow();
        size_t slot = foldedIDHash(id) & mMask;
        while (const quint32 held = mSlots[slot]) {
            if (foldedIDsEqual(mEntries[held - 1], id))
                return false;
            slot = (slot + 1) & mMask;
        }
        mEntries.push_back(id);
        mSlots[slot] = quint32(mEntries.size());
        return true;
    }

private:
    void grow()
    {
        std::vector<quint32> table(mSlots.size() * 2, 0);
        const size_t mask = table.size() - 1;
        for (size_t i = 0; i < mEntries.size(); ++i) {
            size_t slot = foldedIDHash(mEntries[i]) & mask;
            while (table[slot])
                slot = (slot + 1) & mask;
            table[slot] = quint32(i + 1);
        }
        mSlots.swap(table);
        mMask = mask;
    }

    std::vector<QStringView> mEntries;
    std::vector<quint32> mSlots; // entry number + 1; 0 for a free slot
    size_t mMask = 0;
};

// The ID as it stands, or folded whole into store when it holds a surrogate pair (letters outside
// the basic plane fold as pairs).
QStringView foldedIDView(const QString& uid, std::deque<QString>& store)
{
    for (const QChar c : uid) {
        if (c.isSurrogate()) {
            store.push_back(uid.toCaseFolded());
            return store.back();
        }
    }
    return uid;
}

// Registers every ID of records into the used-ID list of their kind; IDs already listed (letter
// case ignored) stay where they are.
template <typename Ptr>
bool registerIDs(const QList<Ptr>& records, QStringList& used)
{
    // IDs are listed as they are issued and records are kept in the order they were added, so the
    // records usually meet their IDs in list order, with the IDs of deleted records in between: one
    // walk along both then settles it, reading each text once, in order. A record whose ID is not
    // further down the list sends the rest through a table of every listed ID.
    qsizetype next = 0;
    qsizetype walked = 0;
    for (; walked < records.size(); ++walked) {
        const Ptr& record = records.at(walked);
        if (!record)
            continue;
        const QString& uid = record->UniqueID;
        while (next < used.size() && !(used.at(next) == uid || foldedIDsEqual(used.at(next), uid)))
            ++next;
        if (next == used.size())
            break;
        // The same text held twice would cost a library of 100,000 items some megabytes: the
        // listed ID shares the record's.
        if (used.at(next) == uid)
            used[next] = uid;
        ++next;
    }
    if (walked == records.size())
        return false;

    std::deque<QString> folded;
    FoldedIDSet listed(size_t(used.size() + records.size() - walked));
    for (const QString& uid : std::as_const(used))
        listed.insert(foldedIDView(uid, folded));
    // New entries are appended once the walk is done: the views in listed point into used.
    QStringList added;
    for (qsizetype i = walked; i < records.size(); ++i) {
        const Ptr& record = records.at(i);
        if (record && listed.insert(foldedIDView(record->UniqueID, folded)))
            added.append(record->UniqueID);
    }
    used.append(added);
    return !added.isEmpty();
}

} // namespace

wndLibrary::wndLibrary(QWidget* parent)
    : WindowQOZ(parent, FrameDocument),
      ThisDocumentCreationCountNumber(nextCreationCountNumber()),
      mDocument(std::make_unique<LibraryDocument>())
{
    // Every library window shows the one menu bar of the program.
    MenuBarMain::Shared()->AttachTo(this);
    setWindowTitle(QString());
    setMinimumSize(64, 300);
    setMaximumSize(32000, 32000);
    resize(800, 600);
    createFrame();
    InstallDragAndDrop();

    tmrFullyLoaded = new QTimer(this);
    tmrFullyLoaded->setInterval(1);
    connect(tmrFullyLoaded, &QTimer::timeout, this, &wndLibrary::tmrFullyLoaded_Action);
}

wndLibrary::~wndLibrary()
{
    // A list's viewport still hears events while the base window destroys it (its hide, its end):
    // none may reach a filter that reads this window's own members, already gone by then.
    for (const QPointer<QObject>& filter : std::as_const(mDropFilters))
        delete filter.data();
}

wndLibrary::Hooks& wndLibrary::HooksQOZ()
{
    static Hooks hooks;
    return hooks;
}

wndLibrary::SaveQuestionPresenter wndLibrary::SetSaveQuestionPresenter(SaveQuestionPresenter presenter)
{
    SaveQuestionPresenter previous = saveQuestionPresenter();
    saveQuestionPresenter() = std::move(presenter);
    return previous;
}

// ---------------------------------------------------------------------------------------------
// Frame

void wndLibrary::createFrame()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);

    auto makeButton = [central](const QString& name, bool enabled) {
        auto* button = new ModernSidebarButtonQOZ(central);
        button->setObjectName(name);
        button->SetBoxOffset(1);
        button->SetCaption(QString());
        button->setEnabled(enabled);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    cvsCollectionsAdd = makeButton(QStringLiteral("cvsCollectionsAdd"), true);
    cvsCollectionsRemove = makeButton(QStringLiteral("cvsCollectionsRemove"), false);
    cvsCollectionsSpecial = makeButton(QStringLiteral("cvsCollectionsSpecial"), true);
    cvsCollectionsSpacer = makeButton(QStringLiteral("cvsCollectionsSpacer"), true);
    connect(cvsCollectionsAdd, &ButtonCanvasQOZ::AskForIcons, this, [this] {
        cvsCollectionsAdd->Icon =
            PictureQOZ(ProjectImages::picModernSidebarAdd(), ProjectImages::picModernSidebarAdd2x());
    });
    connect(cvsCollectionsRemove, &ButtonCanvasQOZ::AskForIcons, this, [this] {
        cvsCollectionsRemove->Icon =
            PictureQOZ(ProjectImages::picModernSidebarTrash(), ProjectImages::picModernSidebarTrash2x());
    });
    connect(cvsCollectionsSpecial, &ButtonCanvasQOZ::AskForIcons, this, [this] {
        cvsCollectionsSpecial->Icon =
            PictureQOZ(ProjectImages::picModernSidebarGear(), ProjectImages::picModernSidebarGear2x());
    });
    connect(cvsCollectionsAdd, &ButtonCanvasQOZ::Action, this, &wndLibrary::cvsCollectionsAdd_Action);
    connect(cvsCollectionsRemove, &ButtonCanvasQOZ::Action, this, [this] { CollectionRemove(); });
    connect(cvsCollectionsSpecial, &ButtonCanvasQOZ::Action, this, &wndLibrary::cvsCollectionsSpecial_Action);

    cvsDividerVert = new CanvasDivider(central);
    cvsDividerVert->setObjectName(QStringLiteral("cvsDividerVert"));
    cvsDividerVert->SetDrawModern(true);
    cvsDividerVert->SetHideBorder(false);
    cvsDividerVert->setFocusPolicy(Qt::NoFocus);
    cvsDividerVert->setGeometry(kInitialDividerLeft, 600 - kBarHeight, kDividerWidth, kBarHeight);
    connect(cvsDividerVert, &CanvasDivider::RequestNewPosition, this, &wndLibrary::cvsDividerVert_RequestNewPosition);

    cvsGreyBar = new QWidget(central);
    cvsGreyBar->setObjectName(QStringLiteral("cvsGreyBar"));
    cvsGreyBar->setAutoFillBackground(true);
    QPalette grey = cvsGreyBar->palette();
    grey.setColor(QPalette::Window, QColor(0x2E, 0x2E, 0x2E));
    cvsGreyBar->setPalette(grey);
    cvsGreyBar->setFocusPolicy(Qt::NoFocus);

    panMain = new QStackedWidget(central);
    panMain->setObjectName(QStringLiteral("panMain"));
    wLibrary = new ViewLibrary(this, panMain);
    // A double-click or Return on the list edits the selection, as Item > Edit Details does.
    wLibrary->EditSelectionHook = [this] { Handle_Edit(); };
    wSummary = new QWidget(panMain);
    wSummary->setObjectName(QStringLiteral("wSummary"));
    panMain->addWidget(wLibrary);
    panMain->addWidget(wSummary);
    panMain->setCurrentIndex(0);
    connect(panMain, &QStackedWidget::currentChanged, this, &wndLibrary::panMain_Change);

    wCollections = new ViewCollections(this, central);
    wCollections->setObjectName(QStringLiteral("wCollections"));

    // Tab order: the two views, then nothing else (the bar's buttons take no focus).
    setTabOrder(wCollections, panMain);

    // Actions follow the selection: Qt shortcuts fire without a menu being opened first.
    if (QItemSelectionModel* selection = wLibrary->lstRecords()->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { UpdateMenuStatesQOZ(); });

    layoutFrame();
}

void wndLibrary::layoutFrame()
{
    QWidget* central = centralWidget();
    if (!central || !cvsDividerVert)
        return;
    const int width = central->width() > 0 ? central->width() : 800;
    const int height = central->height() > 0 ? central->height() : 600;
    const int divider = cvsDividerVert->x();
    const int barTop = height - kBarHeight;
    wCollections->setGeometry(0, 0, divider + kDividerWidth, barTop);
    cvsCollectionsAdd->setGeometry(0, barTop, kButtonWidth, kBarHeight);
    cvsCollectionsRemove->setGeometry(kButtonWidth, barTop, kButtonWidth, kBarHeight);
    cvsCollectionsSpecial->setGeometry(2 * kButtonWidth, barTop, kButtonWidth, kBarHeight);
    cvsCollectionsSpacer->setGeometry(3 * kButtonWidth, barTop, std::max(0, divider - 3 * kButtonWidth), kBarHeight);
    cvsDividerVert->setGeometry(divider, barTop, kDividerWidth, kBarHeight);
    cvsGreyBar->setGeometry(divider + kDividerWidth, 0, 1, height);
    panMain->setGeometry(divider + kDividerWidth + 1, 0, std::max(0, width - (divider + kDividerWidth) - 1), height);
}

void wndLibrary::cvsCollectionsAdd_Action(qint64 x, qint64 y)
{
    QMenu menu(this);
    QAction* newCollection = menu.addAction(QStringLiteral("New Collection"));
    QAction* newSmart = menu.addAction(QStringLiteral("New Smart Collection"));
    menu.addSeparator();
    QAction* newBorrower = menu.addAction(QStringLiteral("New Borrower"));
    QAction* importBorrowers = menu.addAction(QStringLiteral("Import Borrowers..."));
    // The button's lower-left corner on screen.
    const QPoint at = cvsCollectionsAdd->mapToGlobal(QPoint(0, cvsCollectionsAdd->height()));
    Q_UNUSED(x)
    Q_UNUSED(y)
    QAction* chosen = HooksQOZ().PopUpMenu ? HooksQOZ().PopUpMenu(&menu, at) : menu.exec(at);
    if (chosen == newCollection)
        CollectionAdd(false, false);
    else if (chosen == newSmart)
        CollectionAdd(false, true);
    else if (chosen == newBorrower)
        BorrowerAdd();
    else if (chosen == importBorrowers)
        BorrowerImport();
}

void wndLibrary::cvsCollectionsSpecial_Action(qint64 x, qint64 y)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    const QPoint at = cvsCollectionsSpecial->mapToGlobal(QPoint(0, cvsCollectionsSpecial->height()));
    wCollections->ShowCollectionsActions(at.x(), at.y(), false);
}

void wndLibrary::cvsDividerVert_RequestNewPosition(qint64 position)
{
    SetVertDivider(position);
    layoutFrame();
}

void wndLibrary::panMain_Change()
{
    if (panMain->currentIndex() == 1) {
        if (const auto& hook = ChildWindowHooks().RecreateSummary)
            hook(*this);
    }
}

void wndLibrary::Open()
{
    SetAnimationStyle(3);
}

void wndLibrary::Resized()
{
    layoutFrame();
    if (cvsDividerVert)
        SetVertDivider(cvsDividerVert->x());
    layoutFrame();
}

void wndLibrary::PositioningComplete()
{
    PositionWindow_Waiting4Resize = false;
}

void wndLibrary::Activate()
{
    UpdateMenuStatesQOZ();
}

void wndLibrary::Deactivate()
{
    MenubarReset();
}

void wndLibrary::Close()
{
    // Another program may open the document as soon as the window is closed.
    mDocumentLock.Release();
    FreshenCalendar(true);
    MenubarReset();
}

void wndLibrary::changeEvent(QEvent* event)
{
    WindowQOZ::changeEvent(event);
    if (event->type() == QEvent::ModifiedChange)
        UpdateMenuStatesQOZ();
}

// ---------------------------------------------------------------------------------------------
// Deferred set-up

wndLibrary::OpeningStepClock::OpeningStepClock(const char* step) : mStep(step)
{
    if (!lcLibraryOpening().isDebugEnabled())
        return;
    mWall.start();
    mCpuStartUs = qint64(std::clock()) * 1000000 / CLOCKS_PER_SEC;
}

wndLibrary::OpeningStepClock::~OpeningStepClock()
{
    if (mCpuStartUs < 0)
        return;
    const qint64 cpuUs = qint64(std::clock()) * 1000000 / CLOCKS_PER_SEC - mCpuStartUs;
    // The resident memory after the step, where the system tells it.
    qint64 residentMB = -1;
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly))
        residentMB = statm.readAll().split(' ').value(1).toLongLong() * 4096 / (1024 * 1024);
    qCDebug(lcLibraryOpening, "%s: %.1f ms, %.1f ms CPU, resident %lld MB", mStep, double(mWall.nsecsElapsed()) / 1e6,
            double(cpuUs) / 1e3, residentMB);
}

void wndLibrary::tmrFullyLoaded_Action()
{
    if (!FullyLoaded || PositionWindow_Waiting4Resize)
        return;
    if (!HasDoneStep1Finalization)
        runSetupStep1();
    else if (!HasDoneStep2Finalization)
        runSetupStep2();
    runSetupCompletion();
}

void wndLibrary::runSetupStep1()
{
    HasDoneStep1Finalization = true;
    PositionWindow_Waiting4Resize = true;

    {
        // IDs compare without letter case here, as they do everywhere else in a document.
        OpeningStepClock clock("used IDs registered");
        TK3DBConfiguration& config = mDocument->xConfigDatabase;
        bool changed = registerIDs(mDocument->xInventoryItems(), config.UsedItemUIDs);
        changed = registerIDs(mDocument->xBorrowers(), config.UsedBorrowerAccountUIDs) || changed;
        changed = registerIDs(mDocument->xBorrowRecords(), config.UsedBorrowRecordUIDs) || changed;
        changed = registerIDs(mDocument->xCollections(), config.UsedCollectionUIDs) || changed;
        if (changed)
            mDocument->UsedIDsChanged();
    }

    OpeningStepClock clock("window placed");
    if (xConfigWindow.Fresh) {
        SetVertDivider(cvsDividerVert->x());
        layoutFrame();
        ResetMinRect();
        PositionWindowStrQOZ(QString(), QString(), QString(), QString());
    } else {
        PositionWindowStrQOZ(QString::number(xConfigWindow.Y), QString::number(xConfigWindow.X),
                             QString::number(xConfigWindow.Width), QString::number(xConfigWindow.Height));
    }
}

void wndLibrary::runSetupStep2()
{
    HasDoneStep2Finalization = true;
    {
        // A document whose sidebar was not built by its load gets its rows now; one whose sidebar
        // stands has its counts brought up to date. The counts of the user's collections follow
        // once the window is shown.
        OpeningStepClock clock("sidebar built");
        if (wCollections->lstCollections()->ListCount() == 0)
            wCollections->SetupForOpening();
        else
            wCollections->UpdateCountsSoon();
    }
    {
        // The divider first, so that the view is filled once, at its final size.
        OpeningStepClock clock("divider placed");
        SetVertDivider(xConfigWindow.Fresh ? cvsDividerVert->x() : xConfigWindow.DivVert);
        layoutFrame();
    }
    {
        // Selecting a row reloads the library view for it; the view is reloaded here only when
        // no selection did (the collection viewed last was already selected, or none is left).
        OpeningStepClock clock("viewed collection selected and listed");
        SidebarListbox* sidebar = wCollections->lstCollections();
        const qint64 before = sidebar->SelectedRowIndex();
        wCollections->SelectCollectionWithUID(xConfigWindow.LastViewedCollectionUID);
        if (sidebar->SelectedRowIndex() == -1)
            wCollections->SelectCollectionWithUID(QStringLiteral("MASTERLIBRARY"));
        if (sidebar->SelectedRowIndex() == before)
            wLibrary->Reload(false);
    }
    {
        OpeningStepClock clock("window shown");
        Show(QString(), false);
    }
    OpeningStepClock clock("calendar");
    FreshenCalendar(false);
}

void wndLibrary::runSetupCompletion()
{
    if (!isVisible() || !HasDoneStep1Finalization || !HasDoneStep2Finalization)
        return;
    tmrFullyLoaded->stop();
    {
        OpeningStepClock clock("first-open offers and recent list");
        if (GetWindowFileQOZ().isNull() &&
            CorePreferences::GetPrefsBoolValue(QStringLiteral("AddFamilyNewDB"), QString(), false))
            LoadFile_ImportMyFamilyFromAB();
        const FolderItem file = GetWindowFileQOZ();
        if (!file.isNull())
            LocalPreferences::AddFileToRecent(SmartFolderItemQOZ::Create(file));
        LoadFile_CheckFirstImport();
    }
    UpdateMenuStatesQOZ();
    // The document read and the first fill of the list freed their working memory; it goes back
    // to the system, so that an open library does not look larger than it is, once the window
    // stands shown and counted: before, it would only delay the window.
    const auto handBack = [] {
        QElapsedTimer timer;
        timer.start();
        FreedMemory::HandBack();
        qCDebug(lcLibraryOpening, "freed memory handed back: %.1f ms", double(timer.nsecsElapsed()) / 1e6);
    };
    if (wCollections->CountsPending())
        connect(wCollections, &ViewCollections::CountsUpdated, this, handBack,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    else
        QTimer::singleShot(0, this, handBack);
    qCDebug(lcLibraryOpening, "finished");
    mOpening = false;
    emit OpeningFinished();
}

// ---------------------------------------------------------------------------------------------
// Closing

bool wndLibrary::closeDependentWindows()
{
    // The tool windows the operations opened for this window (import, export, borrower import).
    for (const QPointer<QWidget>& tool : {mImportWindow, mExportWindow, mBorrowerImportWindow}) {
        if (tool && tool->property("wParentLibraryQOZ").value<QObject*>() != this) {
            if (ToolbarPagesWindowQOZ::KeptOpenByItsRun(tool))
                return false;
            tool->close();
        }
    }
    const QList<QWidget*> windows = WindowListQOZ::Windows();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        QWidget* window = windows.at(i);
        if (!window || window == this)
            continue;
        if (window->property("wParentLibraryQOZ").value<QObject*>() != this)
            continue;
        if (!window->property("GuardedCloseQOZ").toBool()) {
            window->close();
            continue;
        }
        // An editor may keep itself open with its own question.
        if (window->property("wMsgQOZ").toBool()) {
            QApplication::beep();
            if (auto* editor = qobject_cast<WindowQOZ*>(window))
                editor->Show(QString(), false);
            else
                window->show();
            return false;
        }
        if (ToolbarPagesWindowQOZ::KeptOpenByItsRun(window))
            return false;
        window->close();
        auto* editor = qobject_cast<WindowQOZ*>(window);
        const bool closed = editor ? editor->ClosedForSureQOZ : !window->isVisible();
        if (!closed) {
            QApplication::beep();
            if (window->property("wMsgQOZ").toBool()) {
                if (editor)
                    editor->Show(QString(), false);
                else
                    window->show();
            }
            return false;
        }
    }
    return true;
}

bool wndLibrary::CancelClose(bool appQuitting)
{
    Q_UNUSED(appQuitting)
    if (IsActive) {
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
    }
    WindowPrefsUpdate();
    wLibrary->SaveColumnWidths(-2);
    const FolderItem file = GetWindowFileQOZ();
    if (IsMinimizedQOZ())
        showNormal();
    if (!closeDependentWindows())
        return true;
    // A question of this window already showing (this one, or another the window asks) refuses.
    if (wMsg || mSaveQuestionShowing)
        return true;
    if (!ContentsChanged())
        return false;
    // Unsaved changes, also those this close stored itself (the list's layout): with nobody to
    // answer, the close is refused and the quit ends the process.
    if (UnattendedQuitQOZ())
        return true;

    Show(QString(), false);
    mSaveQuestionShowing = true;
    const SaveQuestionPresenter& presenter = saveQuestionPresenter();
    const SaveQuestionAnswer answer = presenter ? presenter(this) : askSaveQuestion(this, wMsg);
    mSaveQuestionShowing = false;
    wMsg = nullptr;
    switch (answer) {
    case SaveQuestionAnswer::Save:
        if (!file.isNull())
            return !SaveDocument(file, false);
        return !saveThroughDialog(QStringLiteral("Save Database"), false);
    case SaveQuestionAnswer::DontSave:
        return false;
    case SaveQuestionAnswer::Cancel:
        break;
    }
    return true;
}
