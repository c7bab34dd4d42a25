#include "ViewCollections.h"

#include "LibraryDocument.h"
#include "ModernSidebarButtonQOZ.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "TK3RecordNaming.h"
#include "ViewLibrary.h"
#include "wndLibrary.h"

#include <QHash>
#include <QHeaderView>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

bool isOneOf(const QString& uid, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (uid.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

ViewCollections::ViewCollections(wndLibrary* owner, QWidget* parent) : QWidget(parent), mOwner(owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mList = new SidebarListbox(this);
    mList->SetColumnCount(1);
    mList->SetHasHeader(false);
    mList->SetShowGridLines(false);
    mList->SetBackgroundStyle(2);
    mList->SetDefaultRowHeight(24);
    mList->SetMultipleSelection(false);
    mList->RowPicturesAreInvertable = true;
    mList->setFrameShape(QFrame::NoFrame);
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mList->SetAllowResizableColumns(false);
    // The one column always fills the sidebar, however wide the divider makes it.
    mList->header()->setStretchLastSection(true);
    mList->events.Change = [this] { lstCollections_Change(); };
    mList->events.GetCustomRowIcon = [this](qint64 row) -> PictureQOZ {
        const LibraryContents::CollectionPtr collection = RowCollection(row);
        if (!collection)
            return PictureQOZ();
        const std::shared_ptr<PictureQOZ> icon = collection->GetIcon(mOwner->xConfigWindow.UseSmallIconsCollections);
        return icon ? *icon : PictureQOZ();
    };
    layout->addWidget(mList);
}

ViewCollections::~ViewCollections() = default;

void ViewCollections::Setup()
{
    const QList<LibraryContents::CollectionPtr>& collections = mOwner->Document().xCollections();
    mList->RemoveAllRows();
    auto addRow = [this](const LibraryContents::CollectionPtr& collection) {
        mList->AddRowSmartQOZ(collection->Name, false, QVariant::fromValue(collection), PictureQOZ(), 0);
    };
    mList->AddRowSmartQOZ(QStringLiteral("LIBRARY"), true, QVariant(), PictureQOZ(), 0);
    for (const LibraryContents::CollectionPtr& collection : collections) {
        if (collection && isOneOf(collection->UniqueID, {"SUMMARY", "MASTERLIBRARY", "TRASH"}))
            addRow(collection);
    }
    mList->AddRowSmartQOZ(QStringLiteral("COLLECTIONS"), true, QVariant(), PictureQOZ(), 0);
    for (const LibraryContents::CollectionPtr& collection : collections) {
        if (collection && !collection->Hidden
            && !isOneOf(collection->UniqueID,
                        {"BORROWERS", "BORROWED", "OVERDUE", "SUMMARY", "MASTERLIBRARY", "TRASH"}))
            addRow(collection);
    }
    mList->AddRowSmartQOZ(QStringLiteral("BORROWING"), true, QVariant(), PictureQOZ(), 0);
    for (const LibraryContents::CollectionPtr& collection : collections) {
        if (collection && !collection->Hidden && isOneOf(collection->UniqueID, {"BORROWERS", "BORROWED", "OVERDUE"}))
            addRow(collection);
    }
    {
        wndLibrary::OpeningStepClock clock("sidebar: counts");
        UpdateCounts();
    }
    wndLibrary::OpeningStepClock clock("sidebar: icons");
    UpdateIcons();
}

LibraryContents::CollectionPtr ViewCollections::RowCollection(qint64 row) const
{
    if (row < 0 || row >= mList->ListCount() || mList->RowIsHeader(row))
        return {};
    return mList->RowTagAt(row).value<LibraryContents::CollectionPtr>();
}

LibraryContents::CollectionPtr ViewCollections::SelectedCollection() const
{
    return RowCollection(mList->SelectedRowIndex());
}

void ViewCollections::SelectCollectionWithUID(const QString& uid)
{
    const qint64 count = mList->ListCount();
    for (qint64 row = 0; row < count; ++row) {
        const LibraryContents::CollectionPtr collection = RowCollection(row);
        if (!collection || collection->UniqueID.compare(uid, Qt::CaseInsensitive) != 0)
            continue;
        if (mList->SelectedRowIndex() != row)
            mList->SetSelectedRowIndex(row);
        return;
    }
}

void ViewCollections::lstCollections_Change()
{
    if (mOwner->wLibrary)
        mOwner->wLibrary->Reload(true);
    mOwner->xConfigWindow.LastViewedCollectionUID.clear();
    bool removable = false;
    qint64 page = 0;
    if (const LibraryContents::CollectionPtr collection = SelectedCollection()) {
        removable = !collection->IsStatic() || collection->CanHide();
        mOwner->xConfigWindow.LastViewedCollectionUID = collection->UniqueID;
        if (collection->UniqueID.compare(QLatin1String("SUMMARY"), Qt::CaseInsensitive) == 0)
            page = 1;
    }
    if (mOwner->panMain)
        mOwner->panMain->setCurrentIndex(static_cast<int>(page));
    if (mOwner->cvsCollectionsRemove)
        mOwner->cvsCollectionsRemove->setEnabled(removable);
    mOwner->UpdateMenuStatesQOZ();
}

void ViewCollections::UpdateCounts()
{
    const LibraryDocument& document = mOwner->Document();
    QHash<qint64, qint64> kindCounts;
    qint64 inLibrary = 0, inTrash = 0, recentlyAdded = 0, lastImport = 0;
    // One moment for every item: the local-time arithmetic behind "recent" is costly per call.
    const qint64 recentCutoff = TK3RecordNaming::RecentlyAddedCutoff(QDateTime::currentDateTime());
    for (const LibraryContents::ItemPtr& item : document.xInventoryItems()) {
        if (!item)
            continue;
        if (item->WasInTrash) {
            ++inTrash;
            continue;
        }
        if (TK3RecordNaming::WasRecentlyAdded(*item, recentCutoff))
            ++recentlyAdded;
        ++inLibrary;
        ++kindCounts[item->RecordType];
        if (item->WasLastImport)
            ++lastImport;
    }
    auto loanedItems = [&](bool overdueOnly) {
        QSet<const TK3Record*> counted;
        for (const LibraryContents::LoanPtr& loan : document.xBorrowRecords()) {
            if (!loan)
                continue;
            if (overdueOnly ? !loan->IsOverdue() : loan->DateReturned.isValid())
                continue;
            if (const LibraryContents::ItemPtr item = document.ItemWithID(loan->ParentItemUID))
                counted.insert(item.get());
        }
        return static_cast<qint64>(counted.size());
    };

    const bool show = mOwner->xConfigWindow.ShowCollectionCounts;
    const qint64 rows = mList->ListCount();
    for (qint64 row = 0; row < rows; ++row) {
        const LibraryContents::CollectionPtr collection = RowCollection(row);
        if (!collection)
            continue;
        const QString& uid = collection->UniqueID;
        if (isOneOf(uid, {"SUMMARY"})) {
            mList->SetRowShowCount(row, false);
            continue;
        }
        mList->SetRowShowCount(row, show);
        if (!show)
            continue;
        qint64 count = 0;
        if (isOneOf(uid, {"MASTERLIBRARY"}))
            count = inLibrary;
        else if (isOneOf(uid, {"BOOKS"}))
            count = kindCounts.value(TK3Record::KindBook);
        else if (isOneOf(uid, {"ELECTRONICS"}))
            count = kindCounts.value(TK3Record::KindElectronics);
        else if (isOneOf(uid, {"GENERAL"}))
            count = kindCounts.value(TK3Record::KindMiscellaneous);
        else if (isOneOf(uid, {"LASTIMPORT"}))
            count = lastImport;
        else if (isOneOf(uid, {"TRASH"}))
            count = inTrash;
        else if (isOneOf(uid, {"MOVIES"}))
            count = kindCounts.value(TK3Record::KindMovie);
        else if (isOneOf(uid, {"MUSIC"}))
            count = kindCounts.value(TK3Record::KindMusic);
        else if (isOneOf(uid, {"SOFTWARE"}))
            count = kindCounts.value(TK3Record::KindSoftware);
        else if (isOneOf(uid, {"RECENTLYADDED"}))
            count = recentlyAdded;
        else if (isOneOf(uid, {"VIDEOGAMES"}))
            count = kindCounts.value(TK3Record::KindVideoGame);
        else if (isOneOf(uid, {"BORROWERS"}))
            count = document.xBorrowers().size();
        else if (isOneOf(uid, {"BORROWED"}))
            count = loanedItems(false);
        else if (isOneOf(uid, {"OVERDUE"}))
            count = loanedItems(true);
        else if (collection->SmartCollection) {
            for (const LibraryContents::ItemPtr& item : document.xInventoryItems()) {
                if (item && !item->WasInTrash && item->ItemMatchesCriteria(&document, *collection))
                    ++count;
            }
        } else {
            // Members in the Trash keep their membership until it is emptied, but are not shown.
            for (const QString& member : collection->MemberUIDs) {
                const LibraryContents::ItemPtr item = document.ItemWithID(member);
                if (item && !item->WasInTrash)
                    ++count;
            }
        }
        mList->SetRowCountBoxValue(row, count);
    }
}

void ViewCollections::UpdateIcons()
{
    mList->SetDefaultRowHeight(mOwner->xConfigWindow.UseSmallIconsCollections ? 24 : 36);
    const qint64 rows = mList->ListCount();
    for (qint64 row = 0; row < rows; ++row)
        mList->SetRowPictureRetina(row, PictureQOZ());
}

void ViewCollections::ShowCollectionsActions(qint64 x, qint64 y, bool withNewEntries)
{
    if (const auto& hook = wndLibrary::HooksQOZ().ShowCollectionsActions)
        hook(mOwner, x, y, withNewEntries);
}
