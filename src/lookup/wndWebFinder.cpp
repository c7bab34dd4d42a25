#include "wndWebFinder.h"

#include "CanvasQOZ.h"
#include "CoreBasicUIPrefs.h"
#include "CorePreferences.h"
#include "CrossToolbarItemQOZ.h"
#include "CrossToolbarQOZ.h"
#include "DrawableText.h"
#include "Engine.h"
#include "ExtensionGraphics.h"
#include "ExtensionGraphicsDraw.h"
#include "FolderItemExtension.h"
#include "HTTPSocketQOZ.h"
#include "ItemFieldCatalogue.h"
#include "MenuBarMain.h"
#include "PlToolbarQOZ.h"
#include "ProgressWheel.h"
#include "ProjectImagesToolbar.h"
#include "RuntimeException.h"
#include "SidebarListbox.h"
#include "SmartHeaderBarQOZ.h"
#include "TK3Record.h"
#include "TK3WebFinderQOZ.h"
#include "ToolbandSearchBarQOZ.h"
#include "WebFinderHost.h"
#include "WindowListQOZ.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QUrl>

namespace {

std::function<void()>& finderBeepHook()
{
    static std::function<void()> hook;
    return hook;
}

// The command buttons of the lookup window, in the order of their pictures below.
enum class FinderGlyph { Create, AutoFill, AutoFillArtwork, Download, Previous, Next };

PictureQOZ finderGlyph(FinderGlyph glyph)
{
    using ProjectImages::ToolbarBase;
    static constexpr ToolbarBase pictures[] = {ToolbarBase::Add,           ToolbarBase::ApplyDownloadedData,
                                               ToolbarBase::AutoFillImage, ToolbarBase::DownloadImage,
                                               ToolbarBase::Previous,      ToolbarBase::Next};
    return ProjectImages::ToolbarPairQOZ(pictures[int(glyph)]);
}

std::shared_ptr<CrossToolbarItemQOZ> finderButton(const char* identifier, const char* caption, FinderGlyph glyph)
{
    return std::make_shared<CrossToolbarItemQOZ>(QString::fromLatin1(identifier), QString::fromLatin1(caption), QVariant(),
                                                 finderGlyph(glyph), CrossToolbarItemQOZ::PushButton, false, false);
}

std::shared_ptr<CrossToolbarItemQOZ> finderSpace(qint64 style)
{
    return std::make_shared<CrossToolbarItemQOZ>(QString(), QString(), QVariant(), PictureQOZ(), style, true, false);
}

// A numeric raw value that is 0, or a Boolean false: a field that says nothing.
bool finderSaysNothing(const QVariant& raw)
{
    switch (raw.typeId()) {
    case QMetaType::Bool:
        return !raw.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return raw.toLongLong() == 0;
    default:
        return false;
    }
}

} // namespace

// ==== Frame =====================================================================================

wndWebFinder::wndWebFinder(QWidget* parent)
    : WindowQOZ(parent, FrameDocument), mAnchors(QSize(kContentWidth, kContentHeight)), mHeaderAnchors(QSize(560, 30))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Dov Arevoz"));
    SetHasMaximizeBoxQOZ(false);
    SetHasMinimizeBoxQOZ(true);
    SetHasCloseBoxQOZ(true);
    MenuBarMain::Shared()->AttachTo(this);
    createControls();
    resize(kContentWidth, kContentHeight);
}

wndWebFinder::~wndWebFinder()
{
    // Nothing of a request may outlive the window: the download's file goes with it.
    if (mDownload)
        mDownload->CloseQOZ();
    discardDownloadFile();
}

void wndWebFinder::createControls()
{
    mContent = new CanvasQOZ(this);
    mContent->PaintHandler = [this](QPainter& g) { paintContent(g); };
    setCentralWidget(mContent);
    // The sizes of the design are those of the content area, below the menu bar and the toolbar.
    mContent->setMinimumSize(600, 476);
    mContent->setMaximumSize(32000, 32000);
    const QFont small = ExtensionGraphics::FontQOZ(QStringLiteral("SmallSystem"), 0);

    mData = mAnchors.Place(new SidebarListbox(mContent), 449, 30, 351, 421, AnchoredControlsQOZ::All);
    mData->setObjectName(QStringLiteral("lstData"));
    mData->SetColumnCount(2);
    mData->SetMultipleSelection(false);
    mData->SetSortingColumn(0);
    mData->SetSortedColumn(0);
    mData->SetColumnSortDirection(0, 1);
    mData->SetHasHeader(false);
    mData->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mData->setFrameShape(QFrame::NoFrame);
    mData->SetDefaultRowHeight(20);
    mData->setFont(small);
    mData->SetBackgroundStyle(1);
    mData->SearchOnKeydown = true;
    mData->SetColumnAlignment(0, 3);

    mFinder = new TK3WebFinderQOZ(this);
    connect(mFinder, &TK3WebFinderQOZ::StatusUpdate, this, &wndWebFinder::xWebFinder_StatusUpdate);
    connect(mFinder, &TK3WebFinderQOZ::LookupComplete, this, &wndWebFinder::xWebFinder_LookupComplete);
    connect(mFinder, &TK3WebFinderQOZ::LookupProgress, this, &wndWebFinder::xWebFinder_LookupProgress);

    mHeader = mAnchors.Place(new SmartHeaderBarQOZ(mContent), 240, 0, 560, 30,
                             AnchoredControlsQOZ::Left | AnchoredControlsQOZ::Top | AnchoredControlsQOZ::Right);
    mHeader->setObjectName(QStringLiteral("cvsHeaderBar"));
    mHeader->SetCaption(QString());
    mHeader->SetDarkTheme(true);
    mHeader->DarkHeaderBorder = false;
    // A press on the header is claimed and does nothing.
    mHeader->MouseDownHandler = [](qint64, qint64) { return true; };
    mHeader->MouseUpHandler = [](qint64, qint64) {};
    mItemIcon = mHeaderAnchors.Place(new CanvasQOZ(mHeader), 7, 7, 16, 16);
    mItemIcon->setObjectName(QStringLiteral("cvsItemIcon"));
    mItemTitle = mHeaderAnchors.Place(new QLabel(QStringLiteral("No item currently viewed."), mHeader), 31, 5, 517, 20,
                                      AnchoredControlsQOZ::Left | AnchoredControlsQOZ::Top | AnchoredControlsQOZ::Right);
    mItemTitle->setObjectName(QStringLiteral("lblItemTitle"));
    mItemTitle->setTextFormat(Qt::PlainText);
    mItemTitle->setFont(ExtensionGraphics::FontQOZ(QStringLiteral("System"), 0, true));
    mItemTitle->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    mItemTitle->setTextInteractionFlags(Qt::NoTextInteraction);

    mSearch = mAnchors.Place(new ToolbandSearchBarQOZ(mContent), 0, 451, 800, 49,
                             AnchoredControlsQOZ::Left | AnchoredControlsQOZ::Right | AnchoredControlsQOZ::Bottom);
    mSearch->setObjectName(QStringLiteral("barSearch"));
    mSearch->HasSearchMenu = true;
    mSearch->SmallVersion = false;
    mSearch->TopOfWindowToolband = true;
    mSearch->CurrentSearchProvider = QString();
    mSearch->PopulateDropDown = [this](QMenu* menu) { return barSearch_PopulateDropDown(menu); };
    connect(mSearch, &ToolbandSearchBarQOZ::SearchBegin, this, &wndWebFinder::barSearch_SearchBegin);
    mBusy = new ProgressWheel(mSearch);
    mBusy->setObjectName(QStringLiteral("arwBusy"));
    mBusy->setGeometry(12, 467 - 451, 16, 16);
    mBusy->setVisible(false);

    mStatus = mAnchors.Place(new QLabel(QStringLiteral("--"), mContent), 41, 469, 561, 14,
                             AnchoredControlsQOZ::Left | AnchoredControlsQOZ::Right | AnchoredControlsQOZ::Bottom);
    mStatus->setObjectName(QStringLiteral("lblStatus"));
    mStatus->setTextFormat(Qt::PlainText);
    mStatus->setFont(small);
    mStatus->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    mStatus->setVisible(false);

    // The toolbar controller draws nothing itself: its buttons go on the window's toolbar.
    mToolbar = new CrossToolbarQOZ(this);
    mToolbar->setObjectName(QStringLiteral("xToolbar"));
    mToolbar->setVisible(false);
    mWinToolbar = PlToolbarQOZ::AddToWindowQOZ(this);
    mWinToolbar->setObjectName(QStringLiteral("xWinToolbar"));
    connect(mToolbar, &CrossToolbarQOZ::Action, this, &wndWebFinder::xToolbar_Action);

    mItemImage = mAnchors.Place(new CanvasQOZ(mContent), 252, 42, 184, 184);
    mItemImage->setObjectName(QStringLiteral("cvsItemImage"));
    mItemImage->PaintHandler = [this](QPainter& g) { paintArtwork(g); };
    mDownloadBusy = new ProgressWheel(mItemImage);
    mDownloadBusy->setObjectName(QStringLiteral("arwDownloadImage"));
    mDownloadBusy->setGeometry(408 - 252, 198 - 42, 16, 16);
    mDownloadBusy->setVisible(false);

    mDownload = new HTTPSocketQOZ(this);
    mDownload->setObjectName(QStringLiteral("sktDownloadImage"));
    // A cover is a picture of a few megabytes at most: an address that streams without end must
    // not fill the temporary folder.
    mDownload->SetMaximumFileSize(HTTPSocketQOZ::DefaultMaximumContentSize);
    connect(mDownload, &HTTPSocketQOZ::FileReceived, this, &wndWebFinder::sktDownloadImage_FileReceived);
    connect(mDownload, &HTTPSocketQOZ::Error, this, &wndWebFinder::sktDownloadImage_Error);

    mFound = mAnchors.Place(new SidebarListbox(mContent), 0, 0, 240, 451,
                            AnchoredControlsQOZ::Left | AnchoredControlsQOZ::Top | AnchoredControlsQOZ::Bottom);
    mFound->setObjectName(QStringLiteral("lstFoundItems"));
    mFound->SetColumnCount(1);
    mFound->SetMultipleSelection(false);
    mFound->SetSortingColumn(0);
    mFound->SetSortedColumn(0);
    mFound->SetColumnSortDirection(0, 1);
    mFound->SetHasHeader(false);
    mFound->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mFound->setFrameShape(QFrame::NoFrame);
    mFound->SetDefaultRowHeight(22);
    mFound->setFont(small);
    mFound->SetBackgroundStyle(1);
    mFound->SearchOnKeydown = true;
    mFound->events.Change = [this] { lstFoundItems_Change(); };

    QWidget::setTabOrder(mData, mSearch->txtSearch());
    QWidget::setTabOrder(mSearch->txtSearch(), mFound);
    mItemIcon->SetBackdropQOZ(TK3Record::GetGenericIcon(TK3Record::KindMiscellaneous, true));
    layoutControls();
}

void wndWebFinder::layoutControls()
{
    if (!mContent)
        return;
    mAnchors.Apply(mContent->size());
    mHeaderAnchors.Apply(mHeader->size());
    fitColumns();
    // The busy wheel keeps its distance to the band's left and bottom edges.
    mBusy->move(12, mSearch->height() - (500 - 467));
}

void wndWebFinder::fitColumns()
{
    // The names take the whole width of the result list; the values take what the labels leave.
    mFound->SetColumnWidths(QStringLiteral("*"));
    mData->SetColumnWidths(QString::number(mData->ColumnWidthActual(0)) + QStringLiteral(",*"));
}

void wndWebFinder::resizeEvent(QResizeEvent* event)
{
    WindowQOZ::resizeEvent(event);
    layoutControls();
}

void wndWebFinder::paintContent(QPainter& g)
{
    // Two dividers: right of the result list and left of the field list.
    g.setPen(palette().color(QPalette::Dark));
    const QRect found = mFound->geometry();
    const int x1 = found.left() + found.width();
    g.drawLine(x1, found.top(), x1, found.top() + found.height());
    const QRect data = mData->geometry();
    g.drawLine(data.left() - 1, data.top(), data.left() - 1, data.top() + data.height());
}

// ==== Engine::WebFinderWindow ===================================================================

void wndWebFinder::ConfigureControls()
{
    ToolbarInitialize();
    if (layout())
        layout()->activate();
    resize(width() - mContent->width() + kContentWidth, height() - mContent->height() + kContentHeight);
    SetWindowCenterQOZ();
}

void wndWebFinder::SetCurrentSearchProvider(const QString& scope)
{
    mSearch->CurrentSearchProvider = scope;
}

void wndWebFinder::SetSearchText(const QString& text)
{
    mSearch->txtSearch()->setText(text);
}

// ==== The search cycle ==========================================================================

void wndWebFinder::barSearch_SearchBegin(const QString& query)
{
    Q_UNUSED(query);
    if (mFinder->CurrentlySearching)
        mFinder->StopNow();
    const QString text = mSearch->txtSearch()->text();
    if (text.isEmpty()) {
        mBusy->setVisible(false);
        mStatus->setText(QString());
        mStatus->setVisible(false);
        return;
    }
    clearFoundItems();
    mFinder->FoundItem.clear();
    mFound->SetListIndex(-1);
    lstFoundItems_Change();
    QRect status = mAnchors.DesignRect(mStatus);
    status.moveLeft(12 + 16 + 12);
    mAnchors.SetDesignRect(mStatus, status);
    layoutControls();
    mStatus->setText(QStringLiteral("Searching..."));
    mStatus->setVisible(true);
    mBusy->setVisible(true);
    mFinder->LookupItem(QStringList{mSearch->txtSearch()->text()}, QStringList{mSearch->CurrentSearchProvider});
}

bool wndWebFinder::barSearch_PopulateDropDown(QMenu* menu)
{
    static const struct {
        const char* text;
        const char* tag;
    } scopes[] = {{"Keyword", ""}, {"UPC", "UPC"}, {"EAN", "EAN"}, {"ISBN", "ISBN"}};
    for (const auto& scope : scopes) {
        QAction* action = menu->addAction(QString::fromLatin1(scope.text));
        action->setData(QString::fromLatin1(scope.tag));
        action->setCheckable(true);
        action->setChecked(mSearch->CurrentSearchProvider == QLatin1String(scope.tag));
    }
    return false;
}

void wndWebFinder::clearFoundItems()
{
    mFound->RemoveAllRows();
    mRecords.clear();
}

void wndWebFinder::xWebFinder_StatusUpdate()
{
    mStatus->setText(mFinder->StatusMessage);
}

void wndWebFinder::xWebFinder_LookupProgress()
{
    if (!mFinder->FoundItem.isEmpty()) {
        const QList<std::shared_ptr<TK3Record>> found = mFinder->FoundItem;
        mFinder->FoundItem.clear();
        for (const std::shared_ptr<TK3Record>& record : found) {
            if (!record)
                continue;
            const qint64 number = mNextRecordNumber++;
            mRecords.insert(number, record);
            mFound->AddRowSmartQOZ(record->GetItemName(), false, QVariant(number),
                                   TK3Record::GetGenericIcon(record->RecordType, true), 0);
        }
        mFound->Sort();
    }
    const qint64 rows = mFound->ListCount();
    if (rows > 0) {
        if (mFound->ListIndex() < 0)
            mFound->SetListIndex(0);
        mStatus->setText(QString::number(rows) + QStringLiteral(" result") + (rows > 1 ? QStringLiteral("s") : QString()));
    } else if (!mFinder->LastFailure.isEmpty()) {
        // Nothing found because a service failed is not an answer without hits.
        mStatus->setText(mFinder->LastFailure);
    } else {
        mStatus->setText(QStringLiteral("No results found!"));
    }
    MenuBarMain::Shared()->RequestMenuEnabling();
}

void wndWebFinder::xWebFinder_LookupComplete()
{
    mStatus->setVisible(true);
    mBusy->setVisible(false);
    QRect status = mAnchors.DesignRect(mStatus);
    status.moveLeft(12);
    mAnchors.SetDesignRect(mStatus, status);
    layoutControls();
}

// ==== The result view and artwork ===============================================================

std::shared_ptr<TK3Record> wndWebFinder::FoundRecordAt(qint64 row) const
{
    if (row < 0 || row >= mFound->ListCount())
        return nullptr;
    return mRecords.value(mFound->RowTagAt(row).toLongLong());
}

std::shared_ptr<TK3Record> wndWebFinder::CurrentViewedItem() const
{
    return FoundRecordAt(mFound->ListIndex());
}

void wndWebFinder::abortDownload()
{
    // A picture still on its way belongs to the record it was asked for, never to the next one.
    mDownload->Disconnect();
    mDownloadBusy->setVisible(false);
    mDownloadFor.reset();
    discardDownloadFile();
}

void wndWebFinder::discardDownloadFile()
{
    if (!mDownloadFile.isNull())
        QFile::remove(mDownloadFile.path());
    mDownloadFile = FolderItem();
}

void wndWebFinder::lstFoundItems_Change()
{
    abortDownload();
    mData->RemoveAllRows();
    mArtwork = PictureQOZ();
    mItemImage->update();
    const std::shared_ptr<TK3Record> hit = CurrentViewedItem();
    if (!hit) {
        mItemIcon->SetBackdropQOZ(TK3Record::GetGenericIcon(TK3Record::KindMiscellaneous, true));
        mItemTitle->setText(QStringLiteral("No item"));
    } else {
        mItemTitle->setText(DrawableText::Prefix(hit->GetItemName()));
        mItemIcon->SetBackdropQOZ(TK3Record::GetGenericIcon(hit->RecordType, true));
        const QStringList keys = ItemFieldCatalogue::GetAllDataProviders(false, hit->RecordType, false, true, true);
        for (const QString& key : keys) {
            if (key.compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0)
                continue;
            const TK3FieldValue value = hit->GetDataProviderValueAsClass(true, nullptr, key);
            if (value.DisplayValue.isEmpty() || finderSaysNothing(value.RawValue))
                continue;
            mData->AddRow(QStringList{ItemFieldCatalogue::DataProvider2English(key), value.DisplayValue});
            const qint64 row = mData->LastIndex();
            mData->SetCellBold(row, 0, true);
        }
        mData->AdjustColumnWidths();
        fitColumns();
        mData->Sort();
        if (!hit->ArtworkURL.isEmpty() && hit->ProductImage.isNull()) {
            if (CorePreferences::GetPrefsBoolValue(QStringLiteral("AutoDLImages")))
                DownloadArtwork();
        } else if (!hit->ProductImage.isNull()) {
            ShowThisArtwork();
        }
    }
    ToolbarButtonEnabler();
    MenuBarMain::Shared()->RequestMenuEnabling();
}

void wndWebFinder::ShowThisArtwork()
{
    const std::shared_ptr<TK3Record> hit = CurrentViewedItem();
    if (!hit || hit->ProductImage.isNull())
        return;
    const QImage picture = hit->ProductImage.image();
    if (picture.isNull())
        return;
    const qint64 w = mItemImage->width();
    const qint64 h = mItemImage->height();
    const QImage scaled = ExtensionGraphics::ScaleQOZ(picture, (w - 2) * 2, (h - 2) * 2, true, false, false, true);
    mArtwork = PictureQOZ(QImage(), scaled);
    mItemImage->update();
}

QPoint wndWebFinder::ArtworkOriginQOZ() const
{
    if (mArtwork.isNull())
        return QPoint();
    return QPoint(int((mItemImage->width() - mArtwork.WidthQOZ()) / 2),
                  int((mItemImage->height() - mArtwork.HeightQOZ()) / 2));
}

void wndWebFinder::paintArtwork(QPainter& g)
{
    const QRect all(0, 0, mItemImage->width(), mItemImage->height());
    g.fillRect(all, palette().color(QPalette::Base));
    g.setPen(palette().color(QPalette::Dark));
    g.drawRect(all.adjusted(0, 0, -1, -1));
    if (!mArtwork.isNull()) {
        const QPoint origin = ArtworkOriginQOZ();
        ExtensionGraphics::DrawPictureQOZ(g, mArtwork, origin.x(), origin.y(), mItemImage->ScaleFactorQOZ());
        return;
    }
    g.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QFont font = ExtensionGraphics::FontQOZ(QStringLiteral("System"), 24, true);
    g.setFont(font);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("No Image");
    const int x = (all.width() - metrics.horizontalAdvance(text)) / 2;
    const int y = metrics.ascent() + (all.height() - metrics.height()) / 2;
    g.drawText(x, y, text);
}

void wndWebFinder::DownloadArtwork()
{
    const std::shared_ptr<TK3Record> hit = CurrentViewedItem();
    if (!hit || hit->ArtworkURL.isEmpty())
        return;
    abortDownload();
    const QString address = hit->ArtworkURL.toString();
    const FolderItem file = FolderItemExtension::GetTempFolderItemQOZ(
        true, FolderItemExtension::FileExtension(QUrl(address).fileName()));
    if (file.isNull())
        return;
    mDownloadFile = file;
    mDownloadFor = hit;
    mDownloadBusy->setVisible(true);
    try {
        mDownload->Get(address, file, HTTPSocketQOZ::DefaultTimeout);
    } catch (const RuntimeException&) {
        // An address the connection refuses (not http or https): as a failed download.
        abortDownload();
    }
}

void wndWebFinder::sktDownloadImage_FileReceived(const QString& address, qint64 httpStatus, const FolderItem& file)
{
    Q_UNUSED(address);
    mDownloadBusy->setVisible(false);
    const std::shared_ptr<TK3Record> target = mDownloadFor.lock();
    mDownloadFor.reset();
    // Any failure to read means no picture: an error page, garbage, a cut-off file.
    QImage picture;
    if (httpStatus >= 200 && httpStatus < 300 && !file.isNull())
        picture = ExtensionGraphics::ReadPictureFileQOZ(file);
    if (!file.isNull())
        QFile::remove(file.path());
    discardDownloadFile();
    // A picture one pixel wide is a placeholder some stores send for "no picture".
    if (picture.isNull() || picture.width() == 1)
        return;
    const std::shared_ptr<TK3Record> hit = CurrentViewedItem();
    if (!hit || hit != target)
        return;
    // Every hit looked at keeps its cover until the next search: only the bounded copy an item
    // would store is kept, never the full download.
    hit->AssignNewImage(picture);
    ToolbarButtonEnabler();
    ShowThisArtwork();
}

void wndWebFinder::sktDownloadImage_Error(const RuntimeException& error)
{
    Q_UNUSED(error);
    mDownloadBusy->setVisible(false);
    mDownloadFor.reset();
    discardDownloadFile();
}

// ==== Toolbar, commands and menus ===============================================================

void wndWebFinder::ToolbarInitialize()
{
    if (mToolbarBuilt)
        return;
    mToolbarBuilt = true;
    const WindowPrefs saved = CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowWebFinder"));
    QList<std::shared_ptr<CrossToolbarItemQOZ>> items;
    items.append(finderButton("btnCreate", "Create", FinderGlyph::Create));
    items.append(finderButton("btnAutoFillText", "Auto-Fill", FinderGlyph::AutoFill));
    items.append(finderButton("btnAutoFillArtwork", "Auto-Fill Artwork", FinderGlyph::AutoFillArtwork));
    items.append(finderSpace(CrossToolbarItemQOZ::FixedSpace));
    items.append(finderButton("btnDownloadArtwork", "Download Artwork", FinderGlyph::Download));
    items.append(finderSpace(CrossToolbarItemQOZ::FlexibleSpace));
    items.append(finderButton("btnPrevious", "Previous", FinderGlyph::Previous));
    items.append(finderButton("btnNext", "Next", FinderGlyph::Next));
    mToolbar->CreateToolbar(mWinToolbar, QStringLiteral("wndWebFinder.R1"), true, true, saved.ToolbarViewMode,
                            saved.ToolbarViewSize, saved.ToolbarVisible, items);
}

bool wndWebFinder::ToolbarButtonEnabledQOZ(const QString& identifier) const
{
    for (QAction* action : mWinToolbar->ButtonActionsQOZ()) {
        if (action->objectName() == identifier)
            return action->isEnabled();
    }
    return false;
}

void wndWebFinder::ToolbarButtonEnabler()
{
    const std::shared_ptr<TK3Record> item = CurrentViewedItem();
    const qint64 sel = mFound->ListIndex();
    const qint64 n = mFound->ListCount();
    mToolbar->SetButtonEnabled(QStringLiteral("btnCreate"), item != nullptr);
    mToolbar->SetButtonEnabled(QStringLiteral("btnAutoFillText"), item != nullptr);
    mToolbar->SetButtonEnabled(QStringLiteral("btnNext"), sel < n - 1);
    mToolbar->SetButtonEnabled(QStringLiteral("btnPrevious"), sel > 0);
    mToolbar->SetButtonEnabled(QStringLiteral("btnDownloadArtwork"), item && !item->ArtworkURL.isEmpty());
    mToolbar->SetButtonEnabled(QStringLiteral("btnAutoFillArtwork"), item && !item->ProductImage.isNull());
}

void wndWebFinder::xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item)
{
    if (item)
        ToolbarHandleClickQOZ(item->Identifier);
}

wndWebFinder::ItemEditorHooks& wndWebFinder::EditorHooks()
{
    static ItemEditorHooks hooks;
    return hooks;
}

void wndWebFinder::SetBeepHookQOZ(std::function<void()> beep)
{
    finderBeepHook() = std::move(beep);
}

void wndWebFinder::beep()
{
    if (finderBeepHook())
        finderBeepHook()();
    else
        QApplication::beep();
}

QWidget* wndWebFinder::frontTarget(const std::function<bool(QWidget*)>& accepts) const
{
    for (QWidget* window : WindowListQOZ::Windows()) {
        if (window && window->isVisible() && accepts(window))
            return window;
    }
    return nullptr;
}

void wndWebFinder::ToolbarHandleClickQOZ(const QString& identifier)
{
    const std::shared_ptr<TK3Record> item = CurrentViewedItem();
    const ItemEditorHooks& editors = EditorHooks();
    const auto isEditor = [&editors](QWidget* window) { return editors.IsItemEditor && editors.IsItemEditor(window); };
    if (identifier == QLatin1String("btnCreate")) {
        if (!item)
            return;
        QWidget* target = frontTarget([](QWidget* window) { return dynamic_cast<WebFinderHost*>(window) != nullptr; });
        if (!target) {
            beep();
            return;
        }
        // The found record stays in the list; the editor works on a copy of its own.
        dynamic_cast<WebFinderHost*>(target)->WebFinderCreateItem(
            std::make_shared<TK3Record>(*item), CorePreferences::GetPrefsBoolValue(QStringLiteral("AutoDLImages")));
    } else if (identifier == QLatin1String("btnNext")) {
        // Past the last row there is nothing to show: the selection stays.
        if (mFound->ListIndex() + 1 < mFound->ListCount())
            mFound->SetListIndex(mFound->ListIndex() + 1);
    } else if (identifier == QLatin1String("btnPrevious")) {
        mFound->SetListIndex(mFound->ListIndex() - 1);
    } else if (identifier == QLatin1String("btnAutoFillText")) {
        if (!item)
            return;
        QWidget* target = frontTarget(isEditor);
        if (!target || !editors.AutoFillFromWeb) {
            beep();
            return;
        }
        const QString q = mSearch->LastSearchQuery;
        if (!q.isEmpty()) {
            const QString& provider = mSearch->CurrentSearchProvider;
            if (provider == QLatin1String("UPC")) {
                item->UPC = q;
            } else if (provider == QLatin1String("EAN")) {
                item->EAN = q;
            } else if (provider == QLatin1String("ISBN")) {
                // Counted in digits: "978-0-306-40615-7" is a 13-digit code, whatever its hyphens.
                if (Engine::StripAllNonNumbers(q).size() == 13)
                    item->ISBN13 = q;
                else
                    item->ISBN = q;
            }
        }
        editors.AutoFillFromWeb(target, *item);
    } else if (identifier == QLatin1String("btnAutoFillArtwork")) {
        if (!item)
            return;
        QWidget* target = frontTarget(isEditor);
        if (!target || !editors.AutoFillArtwork) {
            beep();
            return;
        }
        editors.AutoFillArtwork(target, item->ArtworkURL.toString(),
                                item->ProductImage.isNull() ? QImage() : item->ProductImage.image());
    } else if (identifier == QLatin1String("btnDownloadArtwork")) {
        DownloadArtwork();
    }
}

bool wndWebFinder::_ViewPrevious_Action()
{
    ToolbarHandleClickQOZ(QStringLiteral("btnPrevious"));
    return true;
}

bool wndWebFinder::_ViewNext_Action()
{
    ToolbarHandleClickQOZ(QStringLiteral("btnNext"));
    return true;
}

bool wndWebFinder::HandleMenuActionQOZ(const QString& itemName)
{
    // Shortcuts fire without the menu being evaluated: a command offered nowhere does nothing.
    if (itemName == QLatin1String("ViewPrevious")) {
        if (mFound->ListCount() != 0 && mFound->ListIndex() > 0)
            return _ViewPrevious_Action();
        return true;
    }
    if (itemName == QLatin1String("ViewNext")) {
        if (mFound->ListCount() != 0 && mFound->ListIndex() < mFound->ListCount() - 1)
            return _ViewNext_Action();
        return true;
    }
    return WindowQOZ::HandleMenuActionQOZ(itemName);
}

void wndWebFinder::EnableMenuItems()
{
    const qint64 n = mFound->ListCount();
    const qint64 sel = mFound->ListIndex();
    if (QAction* next = MenuBarMain::Shared()->Item(QStringLiteral("ViewNext")))
        next->setEnabled(n != 0 && sel < n - 1);
    if (QAction* previous = MenuBarMain::Shared()->Item(QStringLiteral("ViewPrevious")))
        previous->setEnabled(n != 0 && sel > 0);
}

void wndWebFinder::Close()
{
    CoreBasicUI::SetPrefsValue(this, QStringLiteral("WindowWebFinder"), 0);
    mFinder->StopNow();
    mDownload->CloseQOZ();
    mDownloadBusy->setVisible(false);
    mDownloadFor.reset();
    discardDownloadFile();
}
