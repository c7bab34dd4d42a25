#include "wndItemDetails.h"

#include "ItemFieldValues.h"

#include "CoreBasicUIMsgBox.h"
#include "ItemDetailsContainer.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "CrossToolbarItemQOZ.h"
#include "CrossToolbarQOZ.h"
#include "ExtensionGraphicsDraw.h"
#include "GlobalMethods.h"
#include "HTTPSocketQOZ.h"
#include "ItemEditorHost.h"
#include "Logging.h"
#include "MenuBarMain.h"
#include "PlToolbarQOZ.h"
#include "ProgressWheel.h"
#include "ProjectImagesEditor.h"
#include "SmartHeaderBarQOZ.h"
#include "TK3Record.h"
#include "TextFieldUndo.h"
#include "wndCalendar.h"
#include "WindowListQOZ.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>

#include <algorithm>

namespace {

// The editors that are open, oldest first.
QList<QPointer<wndItemDetails>>& openEditors()
{
    static QList<QPointer<wndItemDetails>> editors;
    return editors;
}

// The toolbar identifier of each page, by page index.
const char* const pageButtons[] = {"btnBasics",   "btnDetails",    "btnReviews",   "btnOwnership",
                                   "btnBorrowing", "btnAdditional", "btnInventory", "btnCustom1"};

std::shared_ptr<CrossToolbarItemQOZ> pageButton(const char* identifier, const QString& caption, qint64 page,
                                                const QImage& normal, const QImage& normal2x,
                                                const QImage& selected, const QImage& selected2x)
{
    return std::make_shared<CrossToolbarItemQOZ>(QString::fromLatin1(identifier), caption, QVariant(page),
                                                 PictureQOZ(normal, normal2x), PictureQOZ(selected, selected2x),
                                                 CrossToolbarItemQOZ::PushButton, true, false);
}

std::shared_ptr<CrossToolbarItemQOZ> flexibleSpace()
{
    return std::make_shared<CrossToolbarItemQOZ>(QString(), QString(), QVariant(), PictureQOZ(),
                                                 CrossToolbarItemQOZ::FlexibleSpace, true, false);
}

} // namespace

wndItemDetails::wndItemDetails(QWidget* parent)
    : WindowQOZ(parent, FrameDocument)
{
    setAttribute(Qt::WA_DeleteOnClose);
    SetHasMaximizeBoxQOZ(false);
    SetHasMinimizeBoxQOZ(true);
    SetHasCloseBoxQOZ(true);
    MenuBarMain::Shared()->AttachTo(this);
    // Read when the library window closes: this window belongs to it and may keep itself open
    // with its own question.
    setProperty("GuardedCloseQOZ", true);
    setProperty("wMsgQOZ", false);
    createFrame();
    openEditors().append(this);
}

wndItemDetails::~wndItemDetails()
{
    openEditors().removeAll(this);
    discardArtworkFile();
}

// ==== Registry ==================================================================================

QString wndItemDetails::controlKey(const QString& name, qint64 index)
{
    return index < 0 ? name : name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

void wndItemDetails::registerControl(QObject* control, const QString& name, qint64 index)
{
    const QString key = controlKey(name, index);
    control->setObjectName(key);
    if (!mControls.contains(key))
        mRegistrationOrder.append(key);
    mControls.insert(key, control);
}

QObject* wndItemDetails::RegisteredControlQOZ(const QString& name, qint64 index) const
{
    return mControls.value(controlKey(name, index)).data();
}

// ==== Frame =====================================================================================

void wndItemDetails::createFrame()
{
    // The content area has the fixed design size; the window takes the size of its menu bar,
    // toolbar and content, so the busy bar grows the window with the content.
    mContent = new QWidget(this);
    mContent->setFixedSize(kContentWidth, kContentHeight);
    setCentralWidget(mContent);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    auto* pages = new QStackedWidget(mContent);
    pages->setGeometry(0, 0, kContentWidth, kContentHeight);
    registerControl(pages, QStringLiteral("tabMain"));
    QList<QWidget*> page;
    for (int i = 0; i < 8; ++i) {
        auto* panel = new QWidget(pages);
        panel->setObjectName(QStringLiteral("tabMainPanel%1").arg(i));
        pages->addWidget(panel);
        page.append(panel);
    }
    pages->setCurrentIndex(0);

    createDetailsPage(page.at(1));
    createReviewsPage(page.at(2));
    createOwnershipPage(page.at(3));
    createBorrowingPage(page.at(4));
    createAdditionalPage(page.at(5));
    createInventoryPage(page.at(6));

    auto* socket = new HTTPSocketQOZ(this);
    registerControl(socket, QStringLiteral("sktDownloadImage"));
    // A cover is a picture of a few megabytes at most: an address that streams without end must
    // not fill the temporary folder.
    socket->SetMaximumFileSize(HTTPSocketQOZ::DefaultMaximumContentSize);
    connect(socket, &HTTPSocketQOZ::FileReceived, this, &wndItemDetails::sktDownloadImage_FileReceived);
    connect(socket, &HTTPSocketQOZ::Error, this, &wndItemDetails::sktDownloadImage_Error);

    // The busy bar lies below the content area until a download shows it.
    auto* bar = new SmartHeaderBarQOZ(mContent);
    bar->setGeometry(0, 520, kContentWidth, kBusyBarHeight);
    bar->SetCaption(QString());
    bar->SetTinyCaption(QString());
    bar->SetDarkTheme(false);
    bar->DarkHeaderBorder = true;
    bar->setVisible(false);
    registerControl(bar, QStringLiteral("cvsBusyProgress"));
    auto* wheel = new ProgressWheel(bar);
    wheel->setGeometry(5, 525 - 520, 16, 16);
    registerControl(wheel, QStringLiteral("ProgressWheel1"));
    auto* label = new QLabel(QStringLiteral("Downloading..."), bar);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ExtensionGraphics::FontQOZ(QStringLiteral("SmallSystem"), 0));
    label->setGeometry(27, 526 - 520, 100, 14);
    registerControl(label, QStringLiteral("Label7"));

    // The toolbar controller draws nothing itself: its buttons go on the window's toolbar, which
    // stays hidden until set-up builds the buttons of the item's kind.
    auto* controller = new CrossToolbarQOZ(this);
    controller->setVisible(false);
    controller->Scaling = 0;
    registerControl(controller, QStringLiteral("xToolbar"));
    auto* winToolbar = PlToolbarQOZ::AddToWindowQOZ(this);
    registerControl(winToolbar, QStringLiteral("xWinToolbar"));
    connect(controller, &CrossToolbarQOZ::Action, this, &wndItemDetails::xToolbar_Action);
    connectFieldHandlers();
}

void wndItemDetails::orderTabs(QList<TabStop> stops)
{
    std::stable_sort(stops.begin(), stops.end(), [](const TabStop& a, const TabStop& b) { return a.tab < b.tab; });
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1).widget, stops.at(i).widget);
}

// ==== Host ======================================================================================

ItemEditorHost* wndItemDetails::wParentLibrary() const
{
    return mHostWindow ? mHost : nullptr;
}

void wndItemDetails::SetParentLibrary(ItemEditorHost* host)
{
    mHost = host;
    mHostWindow = host ? host->ItemEditorHostWindow() : nullptr;
    setProperty("wParentLibraryQOZ", QVariant::fromValue<QObject*>(mHostWindow.data()));
}

qint64 wndItemDetails::EditedRecordType() const
{
    return item_copy ? item_copy->RecordType : -1;
}

QList<std::shared_ptr<TK3Record>> wndItemDetails::LibraryItems() const
{
    if (ItemEditorHost* host = wParentLibrary())
        return host->ItemEditorLibrary().xInventoryItems();
    return {};
}

QString wndItemDetails::DisplayValueOneLine(const TK3Record& item, const QString& dataProvider) const
{
    ItemEditorHost* host = wParentLibrary();
    return item.GetDataProviderValueAsDisplay(true, host ? &host->ItemEditorLibrary() : nullptr, dataProvider);
}

std::function<QString(const TK3Record&)> wndItemDetails::DisplayReaderOneLine(const QString& dataProvider) const
{
    ItemEditorHost* host = wParentLibrary();
    return ItemFieldValues::DisplayReaderFor(true, host ? &host->ItemEditorLibrary() : nullptr, dataProvider);
}

QHash<QString, QStringList>* wndItemDetails::OtherItemValuesCacheQOZ() const
{
    return mCachingOtherItemValues ? &mOtherItemValues : nullptr;
}

// ==== Opening, finding and closing ==============================================================

bool wndItemDetails::IsEditableKind(qint64 recordType)
{
    return recordType == TK3Record::KindMovie || recordType == TK3Record::KindBook ||
           (recordType >= TK3Record::KindMusic && recordType <= TK3Record::KindMiscellaneous);
}

wndItemDetails* wndItemDetails::OpenItemEditor(ItemEditorHost& host, const std::shared_ptr<TK3Record>& workingCopy,
                                               bool isNew, bool showBorrowing)
{
    if (!workingCopy)
        return nullptr;
    // Decided before anything is built: a document may hold an item of a kind that has no pages,
    // and such an item stays as it is rather than ending the program.
    if (!IsEditableKind(workingCopy->RecordType)) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("This item cannot be edited because its kind is not supported.\n\n"
                                              "The item is kept in the library unchanged."),
                               false, true, false, nullptr);
        return nullptr;
    }
    auto* editor = new wndItemDetails();
    editor->SetParentLibrary(&host);
    editor->item_copy = workingCopy;
    editor->Item_SetupWindow(showBorrowing);
    if (isNew)
        editor->SetChanged(true);
    editor->Show();
    return editor;
}

QList<wndItemDetails*> wndItemDetails::OpenItemEditors(const ItemEditorHost* host)
{
    QList<wndItemDetails*> editors;
    for (const QPointer<wndItemDetails>& editor : openEditors()) {
        if (editor && !editor->ClosedForSureQOZ && (!host || editor->wParentLibrary() == host))
            editors.append(editor.data());
    }
    return editors;
}

bool wndItemDetails::HasChangedEditors(const ItemEditorHost& host)
{
    const QList<wndItemDetails*> editors = OpenItemEditors(&host);
    return std::any_of(editors.cbegin(), editors.cend(), [](const wndItemDetails* editor) { return editor->Changed(); });
}

void wndItemDetails::CommitChangedEditors(ItemEditorHost& host, bool automatic)
{
    for (wndItemDetails* editor : OpenItemEditors(&host)) {
        if (editor->Changed())
            editor->Item_Save(true, automatic);
    }
}

bool wndItemDetails::BringItemEditorForward(ItemEditorHost& host, const QString& itemUID, bool showBorrowing)
{
    if (itemUID.isEmpty())
        return false;
    for (wndItemDetails* editor : OpenItemEditors(&host)) {
        if (!editor->item_copy || editor->item_copy->UniqueID.isEmpty() ||
            editor->item_copy->UniqueID.compare(itemUID, Qt::CaseInsensitive) != 0)
            continue;
        editor->Show();
        editor->raise();
        editor->activateWindow();
        if (showBorrowing)
            editor->ChangeTitle(4, true, false);
        return true;
    }
    return false;
}

void wndItemDetails::CloseItemEditors(ItemEditorHost& host, const QSet<QString>& itemKeys)
{
    for (wndItemDetails* editor : OpenItemEditors(&host)) {
        if (!editor->item_copy || editor->item_copy->UniqueID.isEmpty() ||
            !itemKeys.contains(editor->item_copy->UniqueID.toUpper()))
            continue;
        editor->discard_changes_on_close = true;
        editor->close();
    }
}

// ==== Set-up and page switching =================================================================

void wndItemDetails::Item_SetupWindow(bool startOnBorrowing)
{
    if (mSetUp || !item_copy)
        return;
    mSetUp = true;
    const bool wasAssigning = assigning_values;
    assigning_values = true;
    buildToolbar();
    // The kind's panes: made, embedded and listed, then each prepared once.
    const QFrame* separator = sepDetails();
    for (ItemDetailsContainer* pane :
         ItemDetailsContainer::CreatePanesForKind(item_copy->RecordType, tabMain(), separator->geometry().bottom() + 1))
        xContainers.append(pane);
    // The panes' suggestion lists and the first load's read the library in one pass together.
    QStringList suggestionKeys = PageSuggestionKeysQOZ();
    for (QWidget* pane : xContainers)
        suggestionKeys += static_cast<ItemDetailsContainer*>(pane)->SuggestionFieldKeysQOZ();
    const bool caching = BeginOtherValuesCacheQOZ(suggestionKeys);
    for (QWidget* pane : xContainers)
        static_cast<ItemDetailsContainer*>(pane)->PerformPrepareWindow();
    if (GlobalMethods::DebuggingEnabledQOZ())
        qCDebug(lcStackhaven) << "wndItemDetails.ItemLoad.Pre";
    Item_Load(true);
    EndOtherValuesCacheQOZ(caching);
    if (GlobalMethods::DebuggingEnabledQOZ())
        qCDebug(lcStackhaven) << "wndItemDetails.ItemLoad.Post";
    ChangeTitle(startOnBorrowing ? 4 : 0, false, true);
    assigning_values = wasAssigning;
}

void wndItemDetails::buildToolbar()
{
    using namespace ProjectImages;
    QList<std::shared_ptr<CrossToolbarItemQOZ>> items;
    items.append(flexibleSpace());
    items.append(pageButton("btnBasics", QStringLiteral("Basics"), 0, picToolbarAboutNormal(),
                            picToolbarAboutNormal2x(), picToolbarAboutSelected(), picToolbarAboutSelected2x()));
    items.append(pageButton("btnDetails", QStringLiteral("Details"), 1, picToolbarDetailsNormal(),
                            picToolbarDetailsNormal2x(), picToolbarDetailsSelected(),
                            picToolbarDetailsSelected2x()));
    if (item_copy->RecordType == TK3Record::KindMusic)
        items.append(pageButton("btnCustom1", QStringLiteral("Music"), 7, picToolbarTunoraNormal(),
                                picToolbarTunoraNormal2x(), picToolbarTunoraSelected(),
                                picToolbarTunoraSelected2x()));
    else if (item_copy->RecordType == TK3Record::KindVideoGame)
        items.append(pageButton("btnCustom1", QStringLiteral("Cheats"), 7, picToolbarCheatsNormal(),
                                picToolbarCheatsNormal2x(), picToolbarCheatsSelected(),
                                picToolbarCheatsSelected2x()));
    items.append(pageButton("btnInventory", QStringLiteral("Inventory"), 6, picToolbarInventoryNormal(),
                            picToolbarInventoryNormal2x(), picToolbarInventorySelected(),
                            picToolbarInventorySelected2x()));
    items.append(pageButton("btnReviews", QStringLiteral("Reviews"), 2, picToolbarReviewsNormal(),
                            picToolbarReviewsNormal2x(), picToolbarReviewsSelected(),
                            picToolbarReviewsSelected2x()));
    items.append(pageButton("btnOwnership", QStringLiteral("Ownership"), 3, picToolbarOwnershipNormal(),
                            picToolbarOwnershipNormal2x(), picToolbarOwnershipSelected(),
                            picToolbarOwnershipSelected2x()));
    items.append(pageButton("btnBorrowing", QStringLiteral("Borrowing"), 4, picToolbarBorrowingNormal(),
                            picToolbarBorrowingNormal2x(), picToolbarBorrowingSelected(),
                            picToolbarBorrowingSelected2x()));
    items.append(pageButton("btnAdditional", QStringLiteral("Additional"), 5, picToolbarAdditionalNormal(),
                            picToolbarAdditionalNormal2x(), picToolbarAdditionalSelected(),
                            picToolbarAdditionalSelected2x()));
    items.append(flexibleSpace());
    xToolbar()->CreateToolbar(xWinToolbar(), QStringLiteral("wndItemDetails.Type") + QString::number(item_copy->RecordType),
                              false, false, 0, 0, true, items);
}

void wndItemDetails::ChangeTitle(qint64 page, bool flag1, bool flag2)
{
    Q_UNUSED(flag1);
    Q_UNUSED(flag2);
    if (page < 0 || page > 7)
        return;
    xToolbar()->SetButtonHighlighted(QString::fromLatin1(pageButtons[page]), true);
    tabMain()->setCurrentIndex(static_cast<int>(page));
}

qint64 wndItemDetails::CurrentPageQOZ() const
{
    return tabMain()->currentIndex();
}

void wndItemDetails::xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item)
{
    if (!item)
        return;
    bool ok = false;
    const qint64 page = item->Tag.toLongLong(&ok);
    if (ok)
        ChangeTitle(page, true, false);
}

// ==== Busy bar ==================================================================================

void wndItemDetails::ShowBusyBarQOZ()
{
    // One bar however many downloads overlap: the window grows once.
    if (mBusyBarShowing)
        return;
    mBusyBarShowing = true;
    mContent->setFixedHeight(kContentHeight + kBusyBarHeight);
    cvsBusyProgress()->move(0, kContentHeight);
    cvsBusyProgress()->setVisible(true);
}

void wndItemDetails::HideBusyBarQOZ()
{
    if (!mBusyBarShowing)
        return;
    mBusyBarShowing = false;
    cvsBusyProgress()->setVisible(false);
    cvsBusyProgress()->move(0, kContentHeight);
    mContent->setFixedHeight(kContentHeight);
}

qint64 wndItemDetails::ContentHeightQOZ() const
{
    return mContent->height();
}

// ==== Borrowing page's loans list ===============================================================

wndItemDetails::BorrowRecordListHooks& wndItemDetails::BorrowRecordListHooksQOZ()
{
    static BorrowRecordListHooks hooks;
    return hooks;
}

void wndItemDetails::ReloadBorrowRecordList()
{
    ItemEditorHost* host = wParentLibrary();
    const auto& reload = BorrowRecordListHooksQOZ().Reload;
    if (!host || !reload || !item_copy || !myBorrowRecordList())
        return;
    // A never-saved item has no loans: an empty ID would match the loans that lost their item.
    // The list starts empty and the first save gives the item its ID and reloads the list.
    if (item_copy->UniqueID.isEmpty())
        return;
    reload(myBorrowRecordList(), *host, item_copy->UniqueID);
}

// ==== Menus =====================================================================================

void wndItemDetails::SetChanged(bool changed)
{
    const bool flipped = changed != Changed();
    setWindowModified(changed);
    // Shortcuts follow the state without a menu being opened: Ctrl+S must work on the very first
    // edit, so a change of the flag updates the menus at once.
    if (flipped)
        MenuBarMain::Shared()->RefreshMenuEnabling();
    else
        MenuBarMain::Shared()->RequestMenuEnabling();
}

bool wndItemDetails::HandleMenuActionQOZ(const QString& itemName)
{
    for (QWidget* pane : xContainers) {
        if (static_cast<ItemDetailsContainer*>(pane)->HandleMenuActionQOZ(itemName))
            return true;
    }
    if (itemName == QLatin1String("FileSave")) {
        Item_Save(false);
        return true;
    }
    if (itemName == QLatin1String("ItemSendItemviaEMail")) {
        // The message carries what the lists and combo boxes hold, not yet gathered.
        EnsureTempItemEqualToGUI();
        if (item_copy)
            item_copy->Send2EMail();
        return true;
    }
    if (itemName == QLatin1String("BorrowMarkAsBorrowed")) {
        AttemptToAssignBorrower();
        return true;
    }
    if (itemName == QLatin1String("ItemWebFinder")) {
        ReloadDetailsFromWeb();
        return true;
    }
    if (itemName == QLatin1String("ItemDownloadItemArtwork")) {
        LoadArtwork();
        return true;
    }
    // The store numbers are the stores' own, not the menu order.
    static const QHash<QString, qint64> stores = {{QStringLiteral("ViewItemonBestBuy"), 0},
                                                  {QStringLiteral("ViewItemonAmazon"), 1},
                                                  {QStringLiteral("ViewItemonBarnesandNobel"), 2},
                                                  {QStringLiteral("ViewItemoneBay"), 3}};
    if (const auto store = stores.constFind(itemName); store != stores.cend()) {
        if (item_copy)
            item_copy->ViewOn(store.value());
        return true;
    }
    return WindowQOZ::HandleMenuActionQOZ(itemName);
}

void wndItemDetails::EnableMenuItems()
{
    MenuBarMain* bar = MenuBarMain::Shared();
    const auto enable = [bar](const char* name) {
        if (QAction* item = bar->Item(QString::fromLatin1(name)))
            item->setEnabled(true);
    };
    if (Changed())
        enable("FileSave");
    enable("FileClose");
    enable("BorrowMarkAsBorrowed");
    // Not empty means any length: blanks count.
    if (item_copy && (!item_copy->UPC.isEmpty() || !item_copy->EAN.isEmpty() || !item_copy->ISBN13.isEmpty() ||
                      !item_copy->ISBN.isEmpty() || !item_copy->Title.isEmpty()))
        enable("ItemWebFinder");
    enable("ItemSendItemviaEMail");
    if (item_copy && !item_copy->ArtworkURL.isEmpty())
        enable("ItemDownloadItemArtwork");
    // The submenu holding the store items must be reachable for them to be.
    enable("ItemViewItemon");
    enable("ViewItemonAmazon");
    enable("ViewItemonBarnesandNobel");
    enable("ViewItemonBestBuy");
    enable("ViewItemoneBay");
    for (QWidget* pane : xContainers)
        static_cast<ItemDetailsContainer*>(pane)->Event_EnableMenuItems();
}

// ==== Closing ===================================================================================

namespace {

wndItemDetails::SaveQuestionPresenter& saveQuestionPresenter()
{
    static wndItemDetails::SaveQuestionPresenter presenter;
    return presenter;
}

wndItemDetails::SaveQuestionAnswer askSaveQuestion(wndItemDetails* editor)
{
    switch (CoreBasicUI::AskSaveChangesQOZ(editor)) {
    case 0:
        return wndItemDetails::SaveQuestionAnswer::Save;
    case 1:
        return wndItemDetails::SaveQuestionAnswer::DontSave;
    default:
        return wndItemDetails::SaveQuestionAnswer::Cancel;
    }
}

} // namespace

wndItemDetails::SaveQuestionPresenter wndItemDetails::SetSaveQuestionPresenter(SaveQuestionPresenter presenter)
{
    SaveQuestionPresenter previous = saveQuestionPresenter();
    saveQuestionPresenter() = std::move(presenter);
    return previous;
}

bool wndItemDetails::CancelClose(bool appQuitting)
{
    Q_UNUSED(appQuitting);
    EnsureTempItemEqualToGUI();
    if (isMinimized())
        showNormal();
    // The question is already showing: this close waits for its answer.
    if (property("wMsgQOZ").toBool())
        return true;
    // The date pickers opened from this editor go with every close that gets this far. (The
    // program's list of windows: Qt's list of top-level widgets walks every widget of every window,
    // which closing many editors at once would pay once per editor.)
    const QList<QWidget*> windows = WindowListQOZ::Windows();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        if (auto* calendar = qobject_cast<wndCalendar*>(windows.at(i)); calendar && calendar->wParent == this)
            calendar->close();
    }
    if (discard_changes_on_close || !Changed())
        return false;
    ItemEditorHost* host = wParentLibrary();
    if (host && host->ItemEditorDocumentHasFile() &&
        CorePreferences::GetPrefsBoolValue(QStringLiteral("AssumeItemAutoSave"))) {
        Item_Save(false);
        return false;
    }
    if (UnattendedQuitQOZ())
        return true;
    Show(QString(), false);
    setProperty("wMsgQOZ", true);
    const SaveQuestionPresenter& presenter = saveQuestionPresenter();
    const SaveQuestionAnswer answer = presenter ? presenter(this) : askSaveQuestion(this);
    setProperty("wMsgQOZ", false);
    switch (answer) {
    case SaveQuestionAnswer::Save:
        Item_Save(false);
        return false;
    case SaveQuestionAnswer::DontSave:
        return false;
    case SaveQuestionAnswer::Cancel:
        return true;
    }
    // An answer that is none of the three buttons must not drop the edits: the editor stays open.
    return true;
}

void wndItemDetails::Close()
{
    // A download still under way must not reach a closed editor.
    if (HTTPSocketQOZ* socket = sktDownloadImage())
        socket->CloseQOZ();
    HideBusyBarQOZ();
    discardArtworkFile();
    openEditors().removeAll(this);
}
