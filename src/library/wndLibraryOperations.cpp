#include "wndLibrary.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "DrawableText.h"
#include "GlobalMethods.h"
#include "ItemSmartMatch.h"
#include "LibraryDocument.h"
#include "Logging.h"
#include "ModernSidebarButtonQOZ.h"
#include "CanvasDivider.h"
#include "SidebarListbox.h"
#include "SmartFolderItemQOZ.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3DragItemData.h"
#include "TK3Record.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "ViewLibraryDisplays.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>

namespace {

const QString kMasterLibrary = QStringLiteral("MASTERLIBRARY");
const QString kTrash = QStringLiteral("TRASH");
const QString kBorrowers = QStringLiteral("BORROWERS");

// IDs compare without letter case throughout the document (the collections' member lists too).
// Upper case, because issued IDs already are: their key is then the same string, not a new one.
QString keyOf(const QString& uid)
{
    return uid.toUpper();
}

QSet<QString> keysOf(const QStringList& uids)
{
    QSet<QString> keys;
    keys.reserve(uids.size());
    for (const QString& uid : uids)
        keys.insert(keyOf(uid));
    return keys;
}

bool sameID(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void debugLine(const char* text)
{
    if (GlobalMethods::DebuggingEnabledQOZ())
        qCDebug(lcStackhaven) << text;
}

// Takes every member whose ID is in keys out of the collection; true when one was removed.
bool removeMembers(TK3Collection& collection, const QSet<QString>& keys)
{
    const qsizetype before = collection.MemberUIDs.size();
    collection.MemberUIDs.removeIf([&keys](const QString& uid) { return keys.contains(keyOf(uid)); });
    return collection.MemberUIDs.size() != before;
}

std::function<bool(const QString&)>& questionAnswerer()
{
    static std::function<bool(const QString&)> answerer;
    return answerer;
}

QPointer<QWidget>& inventoryWindow()
{
    static QPointer<QWidget> window;
    return window;
}

// --- Field-wise comparison of two items, for the editor's save ------------------------------------

bool sameFile(const std::shared_ptr<SmartFolderItemQOZ>& a, const std::shared_ptr<SmartFolderItemQOZ>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->GetXML() == b->GetXML();
}

bool sameTrack(const TK3RecordMusicTrack& a, const TK3RecordMusicTrack& b)
{
    return a.Artist == b.Artist && a.Extras().Comments == b.Extras().Comments && a.Disc == b.Disc &&
           a.Duration == b.Duration && a.Name == b.Name && a.Number == b.Number &&
           a.Extras().LinkComments == b.Extras().LinkComments && sameFile(a.Extras().Link, b.Extras().Link);
}

bool sameTracks(const QList<TK3RecordMusicTrack>& a, const QList<TK3RecordMusicTrack>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameTrack(a[i], b[i]))
            return false;
    }
    return true;
}

struct SameMember {
    const TK3Record& a;
    const TK3Record& b;
    template <typename T>
    bool operator()(TK3Record::FieldRef<T> ref) const
    {
        return a.Get(ref) == b.Get(ref);
    }
    bool operator()(TK3Record::FieldRef<EncodedPicture> ref) const { return a.Get(ref).isSameAs(b.Get(ref)); }
    bool operator()(TK3Record::FieldRef<std::shared_ptr<SmartFolderItemQOZ>> ref) const
    {
        return sameFile(a.Get(ref), b.Get(ref));
    }
    bool operator()(TK3Record::FieldRef<QList<TK3RecordMusicTrack>> ref) const { return sameTracks(a.Get(ref), b.Get(ref)); }
};

struct CopyMember {
    TK3Record& to;
    const TK3Record& from;
    template <typename T>
    void operator()(TK3Record::FieldRef<T> ref) const
    {
        to.Edit(ref) = from.Get(ref);
    }
    void operator()(TK3Record::FieldRef<std::shared_ptr<SmartFolderItemQOZ>> ref) const
    {
        const auto& source = from.Get(ref);
        to.Edit(ref) = source ? SmartFolderItemQOZ::Create(source->GetXML()) : nullptr;
    }
};

// Takes the program's own drags on a list of a main window: the library list (the viewed
// collection is the target) or the sidebar (the collection of the row under the mouse).
class LibraryDropFilter : public QObject
{
public:
    LibraryDropFilter(wndLibrary* window, SidebarListbox* list, bool sidebar)
        : QObject(list), mWindow(window), mList(list), mSidebar(sidebar)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(watched)
        if (mSidebar)
            return sidebarFilter(event);
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (!mSidebar && mWindow->wLibrary) {
                // The library list answers by the viewed collection (pointer and refusal).
                const bool refused = mWindow->wLibrary->lstRecords_DragOver(drag->mimeData());
                if (!TK3DragItemData::CarriesPayload(drag->mimeData()))
                    return false;
                if (refused)
                    drag->ignore();
                else
                    drag->acceptProposedAction();
                return true;
            }
            if (!TK3DragItemData::CarriesPayload(drag->mimeData()))
                return false;
            const LibraryContents::CollectionPtr target = targetAt(drag->position().toPoint());
            if (mSidebar)
                mList->SetHighlightRow(target ? mList->RowFromXY(drag->position().x(), drag->position().y()) : -1);
            if (target)
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::DragLeave:
            if (mSidebar)
                mList->SetHighlightRow(-1);
            else if (mWindow->wLibrary)
                mWindow->wLibrary->lstRecords_DragExit();
            return false;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!TK3DragItemData::CarriesPayload(drop->mimeData()))
                return false;
            if (mSidebar)
                mList->SetHighlightRow(-1);
            const LibraryContents::CollectionPtr target = targetAt(drop->position().toPoint());
            drop->acceptProposedAction();
            if (!mSidebar && mWindow->wLibrary)
                mWindow->wLibrary->lstRecords_DragExit();
            mWindow->Handle_LibraryDrop(drop->mimeData(), target);
            return true;
        }
        default:
            return false;
        }
    }

private:
    // The sidebar decides row by row which collection takes the drop and how the drag looks.
    bool sidebarFilter(QEvent* event)
    {
        ViewCollections* pane = mWindow->wCollections;
        if (!pane)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (!TK3DragItemData::CarriesPayload(drag->mimeData()))
                return false; // a move of the list's own rows, say
            const QPoint at = drag->position().toPoint();
            if (pane->lstCollections_DragOver(at.x(), at.y(), drag->mimeData())) {
                // The entry is taken all the same: a list that refuses it hears no later moves,
                // and the drop only ever goes to a highlighted row.
                if (event->type() == QEvent::DragEnter)
                    drag->accept();
                else
                    drag->ignore();
                return true;
            }
            // The closed hand of a move within the document, or the copy cursor.
            const Qt::DropAction action =
                pane->DragCursorQOZ() == ViewCollections::DragCursor::ClosedHand ? Qt::MoveAction : Qt::CopyAction;
            if (drag->possibleActions() & action) {
                drag->setDropAction(action);
                drag->accept();
            } else {
                drag->acceptProposedAction();
            }
            return true;
        }
        case QEvent::DragLeave:
            pane->lstCollections_DragExit();
            return false;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!TK3DragItemData::CarriesPayload(drop->mimeData()))
                return false;
            drop->acceptProposedAction();
            pane->lstCollections_DropObject(drop->mimeData());
            return true;
        }
        default:
            return false;
        }
    }

    LibraryContents::CollectionPtr targetAt(const QPoint& at) const
    {
        if (!mSidebar)
            return mWindow->wLibrary ? mWindow->wLibrary->xCurrentlyViewedCollectionRef : nullptr;
        const qint64 row = mList->RowFromXY(at.x(), at.y());
        if (row < 0 || mList->RowIsHeader(row))
            return nullptr;
        return mList->RowTagAt(row).value<LibraryContents::CollectionPtr>();
    }

    wndLibrary* mWindow;
    SidebarListbox* mList;
    bool mSidebar;
};

} // namespace

// ==== Hooks ======================================================================================

wndLibrary::OperationWindowHooks& wndLibrary::ChildWindowHooks()
{
    static OperationWindowHooks hooks;
    return hooks;
}

void wndLibrary::SetQuestionAnswererForTests(std::function<bool(const QString& message)> answerer)
{
    questionAnswerer() = std::move(answerer);
}

bool wndLibrary::AskCautionQuestion(const QString& message, const QString& explanation, const QString& actionCaption)
{
    if (isMinimized())
        showNormal();
    if (wMsg)
        return false;
    Show(QString(), false);
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(explanation);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* action = box->addButton(actionCaption, QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(action);
    wMsg = box;
    bool agreed = false;
    if (const auto& answer = questionAnswerer())
        agreed = answer(message);
    else {
        box->exec();
        agreed = box->clickedButton() == action;
    }
    wMsg = nullptr;
    box->deleteLater();
    return agreed;
}

// ==== The current selection =====================================================================

QList<LibraryRecordRef> wndLibrary::GetCurrentItemRefs(bool selectedOnly) const
{
    const qint64 stored = xConfigWindow.LibraryViewMode;
    if (stored < 0 || stored > 2 || !wLibrary)
        return {};
    // The list, the gallery and the cover flow each keep their own selection.
    return wLibrary->CurrentRecordRefs(selectedOnly);
}

void wndLibrary::SelectMatchingRecords(const QStringList& itemUIDs, const QStringList& borrowerUIDs)
{
    // The gallery selects its covers; the list its rows; the cover flow takes no selection.
    if (wLibrary && wLibrary->DisplayMode() == 1) {
        if (auto* displays = wLibrary->findChild<ViewLibraryDisplays*>(QString(), Qt::FindDirectChildrenOnly))
            displays->SelectRecords(keysOf(itemUIDs), keysOf(borrowerUIDs), keyOf);
        return;
    }
    if (wLibrary)
        wLibrary->SelectMatchingRows(itemUIDs, borrowerUIDs);
}

// ==== Adding and editing items ==================================================================

void wndLibrary::ItemAdd(qint64 kind)
{
    auto item = std::make_shared<TK3Record>(kind);
    if (const auto& open = ChildWindowHooks().OpenItemEditor)
        open(*this, item, true, false);
    debugLine("wndLibrary.Changed.Post");
    debugLine("wndLibrary.Show.Post");
}

void wndLibrary::WebFinderCreateItem(const std::shared_ptr<TK3Record>& copy, bool loadArtwork)
{
    if (!copy)
        return;
    const auto& hooks = ChildWindowHooks();
    if (hooks.OpenFoundItemEditor)
        hooks.OpenFoundItemEditor(*this, copy, loadArtwork);
    else if (hooks.OpenItemEditor)
        hooks.OpenItemEditor(*this, copy, true, false);
}

void wndLibrary::ItemEdit(const LibraryContents::ItemPtr& item, bool flag)
{
    if (!item)
        return;
    const auto& hooks = ChildWindowHooks();
    if (!item->UniqueID.isEmpty() && hooks.BringItemEditorForward &&
        hooks.BringItemEditorForward(*this, item->UniqueID, flag))
        return;
    if (hooks.OpenItemEditor)
        hooks.OpenItemEditor(*this, std::make_shared<TK3Record>(*item), false, flag);
}

void wndLibrary::Handle_Edit()
{
    for (const LibraryRecordRef& ref : GetCurrentItemRefs(true)) {
        if (ref.item)
            ItemEdit(ref.item, false);
        else if (ref.borrower)
            BorrowerEdit(ref.borrower);
    }
}

LibraryContents::ItemPtr wndLibrary::Item_Save(const TK3Record& loaded, const TK3Record& edited)
{
    LibraryDocument& doc = Document();
    LibraryContents::ItemPtr stored;
    if (!edited.UniqueID.isEmpty())
        stored = doc.ItemWithID(edited.UniqueID);
    if (!stored) {
        // A new item, or one removed from the document while its editor was open: the editor's
        // whole copy is added, so nothing typed there is lost.
        stored = std::make_shared<TK3Record>(edited);
        if (stored->UniqueID.isEmpty() || doc.ItemWithID(stored->UniqueID))
            stored->UniqueID = doc.GenerateNewUIDItem();
        doc.AddItem(stored);
        const LibraryContents::CollectionPtr viewed = wLibrary ? wLibrary->xCurrentlyViewedCollectionRef : nullptr;
        if (edited.UniqueID.isEmpty() && viewed && !viewed->IsStatic() && !viewed->SmartCollection &&
            CorePreferences::GetPrefsBoolValue(QStringLiteral("SaveNewItemsToViewedCollection")))
            viewed->AddNewMember(stored->UniqueID);
    } else {
        // Only the fields the editor changed: what another command changed meanwhile stays.
        for (const TK3Record::Property& property : TK3Record::Properties()) {
            if (property.name == QLatin1String("UniqueID"))
                continue;
            if (!std::visit(SameMember{loaded, edited}, property.member))
                std::visit(CopyMember{*stored, edited}, property.member);
        }
    }
    SetContentsChanged(true);
    MassiveUpdate(false, true, false);
    return stored;
}

const LibraryContents& wndLibrary::ItemEditorLibrary() const
{
    return Document();
}

const LibraryContents& wndLibrary::ExportHostLibrary() const
{
    return Document();
}

QList<std::shared_ptr<TK3Record>> wndLibrary::ExportHostSelectedItems() const
{
    QList<std::shared_ptr<TK3Record>> items;
    for (const LibraryRecordRef& ref : GetCurrentItemRefs(true)) {
        if (ref.IsItem())
            items.append(ref.item);
    }
    return items;
}

bool wndLibrary::ItemEditorDocumentHasFile() const
{
    return !GetWindowFileQOZ().isNull();
}

std::shared_ptr<TK3Record> wndLibrary::ItemEditorSave(const TK3Record& loaded, const TK3Record& edited)
{
    return Item_Save(loaded, edited);
}

void wndLibrary::ItemEditorLend(const QString& itemUID)
{
    BorrowRecord_CreateForItems(QStringList{itemUID}, QString());
}

// ==== Delete command ============================================================================

void wndLibrary::Handle_Delete()
{
    debugLine("wndLibrary.Handle_Delete");
    const LibraryContents::CollectionPtr viewed = wLibrary ? wLibrary->xCurrentlyViewedCollectionRef : nullptr;
    if (!viewed)
        return; // nothing is shown yet, so nothing can be pointed at
    if (sameID(viewed->UniqueID, kTrash)) {
        DeleteQuestion question;
        question.headline = QStringLiteral(
            "Items in the Trash cannot be individually deleted, would you like to empty the Trash instead?");
        question.detail = QStringLiteral("This action cannot be undone.");
        question.showRemoveFromCollectionOnly = false;
        question.deleteCaption = QStringLiteral("Empty Trash");
        const auto& ask = ChildWindowHooks().AskDeleteItems;
        if (ask && ask(*this, question) == 2)
            EmptyTrash(true);
        return;
    }
    QList<LibraryContents::ItemPtr> items;
    QList<LibraryContents::BorrowerPtr> borrowers;
    for (const LibraryRecordRef& ref : GetCurrentItemRefs(true)) {
        if (ref.item)
            items.append(ref.item);
        else if (ref.borrower)
            borrowers.append(ref.borrower);
    }
    if (sameID(viewed->UniqueID, kBorrowers))
        DeleteBorrowers(borrowers);
    else
        DeleteItems(items, viewed);
}

void wndLibrary::DeleteBorrowers(const QList<LibraryContents::BorrowerPtr>& borrowers)
{
    if (borrowers.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("There were no borrowers selected to delete!\n\n"
                                              "Please select at least one borrower for deletion."),
                               false, true, false, nullptr);
        return;
    }
    const QString message =
        borrowers.size() == 1
            ? QStringLiteral("Are you sure you wish to remove the borrower \"%1\"?").arg(borrowers.first()->GetFullName())
            : QStringLiteral("Are you sure you wish to remove the selected borrowers?");
    if (!AskCautionQuestion(message, QStringLiteral("This action cannot be undone."), QStringLiteral("&Delete")))
        return;
    QSet<QString> keys;
    for (const auto& borrower : borrowers)
        keys.insert(keyOf(borrower->UniqueID));
    if (const auto& close = ChildWindowHooks().CloseBorrowerEditors)
        close(*this, keys);
    LibraryDocument& doc = Document();
    for (const auto& borrower : borrowers) {
        // The position is looked up again for each: an ID no longer held is skipped.
        const qint64 pos = doc.ReturnBorrowerArrayPosFromUID(borrower->UniqueID);
        if (pos < 0 || pos >= doc.xBorrowers().size())
            continue;
        doc.RemoveBorrower(doc.xBorrowers().at(pos));
    }
    MassiveUpdate(true, false, false);
    SetContentsChanged(true);
}

void wndLibrary::DeleteItems(const QList<LibraryContents::ItemPtr>& items, const LibraryContents::CollectionPtr& viewed)
{
    if (items.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("There were no items selected to delete!\n\n"
                                              "Please select at least one item for deletion."),
                               false, true, false, nullptr);
        return;
    }
    DeleteQuestion question;
    question.headline =
        items.size() == 1
            ? QStringLiteral("Are you sure you wish to remove the item \"%1\"?")
                  .arg(DrawableText::Prefix(items.first()->GetItemName()))
            : QStringLiteral("Are you sure you wish to remove the selected items?");
    // The dialog's own detail line and button caption stay: the Trash keeps the items' collections
    // until it is emptied, so dragging an item back out of the Trash does restore it whole.
    question.showRemoveFromCollectionOnly = !viewed->IsStatic() && !viewed->SmartCollection;
    const auto& ask = ChildWindowHooks().AskDeleteItems;
    const qint64 mode = ask ? ask(*this, question) : 0;
    if (mode == 0)
        return;
    QSet<QString> keys;
    for (const auto& item : items)
        keys.insert(keyOf(item->UniqueID));
    if (mode == 1) {
        removeMembers(*viewed, keys);
        MassiveUpdate(false, true, false);
        SetContentsChanged(true);
        return;
    }
    // Into the Trash: the mark only. Plain collections leave trashed members out of sight and
    // emptying the Trash takes them out of every member list.
    for (const auto& item : items)
        item->WasInTrash = true;
    MassiveUpdate(false, true, false);
    SetContentsChanged(true);
    if (wCollections)
        wCollections->SelectCollectionWithUID(kTrash);
}

// ==== Removing items and emptying the Trash =====================================================

void wndLibrary::ItemDeleteNow(const QList<LibraryContents::ItemPtr>& items)
{
    QSet<QString> keys;
    keys.reserve(items.size());
    for (const auto& item : items) {
        if (item)
            keys.insert(keyOf(item->UniqueID));
    }
    // Editors first, so that none can save a removed item back.
    if (const auto& close = ChildWindowHooks().CloseItemEditors) {
        QSet<QString> editorKeys = keys;
        editorKeys.remove(QString());
        close(*this, editorKeys);
    }
    LibraryDocument& doc = Document();
    for (const auto& collection : doc.xCollections())
        removeMembers(*collection, keys);
    const qsizetype removed =
        doc.RemoveItems([&keys](const LibraryContents::ItemPtr& item) { return keys.contains(keyOf(item->UniqueID)); });
    MassiveUpdate(false, removed > 0, false);
    SetContentsChanged(true);
}

void wndLibrary::EmptyTrash()
{
    EmptyTrash(false);
}

void wndLibrary::EmptyTrash(bool alreadyConfirmed)
{
    QList<LibraryContents::ItemPtr> trash;
    for (const auto& item : Document().xInventoryItems()) {
        if (item->WasInTrash)
            trash.append(item);
    }
    if (trash.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("There no items in the Trash to remove!\n\n"
                                              "Please move at least one item to the Trash and try again."),
                               false, true, false, nullptr);
        return;
    }
    if (!alreadyConfirmed &&
        !AskCautionQuestion(QStringLiteral("Are you sure you want to empty the Trash?"),
                            QStringLiteral("This action cannot be undone."), QStringLiteral("&Empty Trash")))
        return;
    ItemDeleteNow(trash);
}

// ==== Duplicating items and clearing artwork ====================================================

void wndLibrary::Handle_DuplicateItem()
{
    LibraryDocument& doc = Document();
    QStringList newItemIDs;
    QStringList newBorrowerIDs;
    for (const LibraryRecordRef& ref : GetCurrentItemRefs(true)) {
        if (ref.item) {
            auto copy = std::make_shared<TK3Record>(*ref.item);
            copy->Title += QStringLiteral(" copy");
            copy->UniqueID = doc.GenerateNewUIDItem();
            newItemIDs.append(copy->UniqueID);
            doc.AddItem(copy);
        } else if (ref.borrower) {
            auto copy = std::make_shared<TK3BorrowerAccount>(*ref.borrower);
            copy->LastName += QStringLiteral(" copy");
            // The copy has lent nothing and paid nothing: its credit starts at zero.
            copy->PaidCredits = 0;
            copy->UniqueID = doc.GenerateNewUIDBorrowerAccount();
            newBorrowerIDs.append(copy->UniqueID);
            doc.AddBorrower(copy);
        }
    }
    const bool items = !newItemIDs.isEmpty();
    const bool borrowers = !newBorrowerIDs.isEmpty();
    MassiveUpdate(borrowers, items, false);
    if (items || borrowers)
        SetContentsChanged(true);
    SelectMatchingRecords(newItemIDs, newBorrowerIDs);
}

void wndLibrary::Handle_ClearItemArtwork()
{
    bool cleared = false;
    for (const LibraryRecordRef& ref : GetCurrentItemRefs(true)) {
        if (ref.item) {
            ref.item->AssignNewImage(QImage());
            cleared = true;
        }
    }
    MassiveUpdate(false, cleared, false);
    if (cleared)
        SetContentsChanged(true);
}

// ==== Collections ===============================================================================

void wndLibrary::CollectionAdd(bool fromSelection, bool smart)
{
    std::shared_ptr<TK3Collection> collection;
    if (!smart) {
        collection = std::make_shared<TK3Collection>(QStringLiteral("untitled collection"));
        if (fromSelection) {
            for (const LibraryRecordRef& ref : GetCurrentItemRefs(true)) {
                if (ref.item)
                    collection->MemberUIDs.append(ref.item->UniqueID);
            }
        }
    } else {
        collection = std::make_shared<TK3Collection>(QStringLiteral("untitled smart collection"));
        TK3CollectionCondition condition;
        condition.DataProvider = QStringLiteral("Title");
        condition.MatchValue = QString();
        condition.Method = 0;
        collection->Conditions.append(condition);
    }
    collection->SmartCollection = smart;
    LibraryDocument& doc = Document();
    collection->UniqueID = doc.GenerateNewUIDCollection();
    doc.AddCollection(collection);
    SetContentsChanged(true);
    CollectionAdd_Row(collection);
    if (smart) {
        if (const auto& open = ChildWindowHooks().OpenSmartCollectionEditor)
            open(*this, collection);
        return;
    }
    if (wCollections) {
        SidebarListbox* list = wCollections->lstCollections();
        if (list && list->LastIndex() >= 0)
            list->EditCell(list->LastIndex(), 0);
    }
}

void wndLibrary::CollectionEdit()
{
    const LibraryContents::CollectionPtr collection = wCollections ? wCollections->SelectedCollection() : nullptr;
    if (!collection)
        return;
    if (const auto& open = ChildWindowHooks().OpenSmartCollectionEditor)
        open(*this, collection);
}

void wndLibrary::CollectionDuplicate()
{
    const LibraryContents::CollectionPtr source = wCollections ? wCollections->SelectedCollection() : nullptr;
    if (!source)
        return;
    auto copy = std::make_shared<TK3Collection>(*source);
    copy->Name = source->Name + QStringLiteral(" copy");
    LibraryDocument& doc = Document();
    copy->UniqueID = doc.GenerateNewUIDCollection();
    doc.AddCollection(copy);
    SetContentsChanged(true);
    CollectionAdd_Row(copy);
}

void wndLibrary::CollectionAdd_Row(const LibraryContents::CollectionPtr& collection)
{
    if (!wCollections || !collection)
        return;
    SidebarListbox* list = wCollections->lstCollections();
    if (!list)
        return;
    const qint64 count = list->ListCount();
    qint64 header = -1;
    for (qint64 row = 0; row < count; ++row) {
        if (list->RowIsHeader(row) && list->Cell(row, 0) == QLatin1String("COLLECTIONS")) {
            header = row;
            break;
        }
    }
    if (header < 0)
        return;
    qint64 next = -1;
    for (qint64 row = header + 1; row < count; ++row) {
        if (list->RowIsHeader(row)) {
            next = row;
            break;
        }
    }
    if (next < 0)
        return;
    list->InsertRowSmartQOZ(next, collection->Name, false, QVariant::fromValue(collection), PictureQOZ(), 0, false);
    list->SetSelectedRowIndex(list->LastIndex());
    wCollections->UpdateCounts();
}

void wndLibrary::CollectionRemove()
{
    if (!wCollections)
        return;
    SidebarListbox* list = wCollections->lstCollections();
    const qint64 row = list ? list->SelectedRowIndex() : -1;
    if (row < 0)
        return;
    const LibraryContents::CollectionPtr collection = wCollections->SelectedCollection();
    if (!collection)
        return;
    if (isMinimized())
        showNormal();
    if (wMsg)
        return;
    Show(QString(), false);
    const bool builtIn = collection->IsStatic();
    if (builtIn) {
        if (!collection->CanHide())
            return;
        QString headline = QStringLiteral("The collection ^0 cannot be deleted. Would you like to hide it instead?");
        headline.replace(QStringLiteral("^0"), collection->Name);
        const auto& ask = ChildWindowHooks().AskHideCollection;
        if (!ask || !ask(*this, headline))
            return;
    } else {
        const bool controlHeld = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
        if (!controlHeld &&
            !AskCautionQuestion(
                QStringLiteral("Are you sure you wish to remove the collection \"%1\"?").arg(collection->Name),
                QStringLiteral(
                    "This operation cannot be undone. Items in this category will still remain in the master library."),
                QStringLiteral("&Delete")))
            return;
    }
    wCollections->SelectCollectionWithUID(kMasterLibrary);
    // The collection's own row, found again: the sidebar's change handling may have moved it.
    qint64 ownRow = -1;
    for (qint64 r = 0; r < list->ListCount() && ownRow < 0; ++r) {
        if (list->RowTagAt(r).value<LibraryContents::CollectionPtr>() == collection)
            ownRow = r;
    }
    if (ownRow < 0 && row < list->ListCount() && !list->RowIsHeader(row))
        ownRow = row;
    if (ownRow >= 0)
        list->RemoveRow(ownRow);
    LibraryDocument& doc = Document();
    if (builtIn) {
        collection->Hidden = true;
    } else {
        QList<LibraryContents::CollectionPtr> collections = doc.xCollections();
        // The object itself, not the position of its ID: a stale ID never removes another.
        if (collections.removeOne(collection))
            doc.SetCollections(collections);
    }
    wCollections->UpdateCounts();
    SetContentsChanged(true);
    wMsg = nullptr;
}

// ==== Borrowers =================================================================================

void wndLibrary::BorrowerAdd()
{
    if (const auto& open = ChildWindowHooks().OpenBorrowerEditor)
        open(*this, std::make_shared<TK3BorrowerAccount>(), true);
}

void wndLibrary::BorrowerEdit(const LibraryContents::BorrowerPtr& account)
{
    const auto& hooks = ChildWindowHooks();
    if (account && hooks.BringBorrowerEditorForward && hooks.BringBorrowerEditorForward(*this, account->UniqueID))
        return;
    if (hooks.OpenBorrowerEditor)
        hooks.OpenBorrowerEditor(*this, std::make_shared<TK3BorrowerAccount>(account.get()), false);
}

// ==== Lending and returning =====================================================================

void wndLibrary::BorrowRecord_CreateForItems(const QStringList& productUIDs, const QString& borrowerUID)
{
    if (const auto& open = ChildWindowHooks().OpenCheckOutWindow)
        open(*this, productUIDs, borrowerUID);
}

void wndLibrary::BorrowRecord_Return(const QStringList& productUIDs, const QString& returnNotes)
{
    BorrowRecord_Return(productUIDs, QStringList(), returnNotes);
}

void wndLibrary::BorrowRecord_Return(const QStringList& productUIDs, const QStringList& borrowRecordUIDs,
                                     const QString& returnNotes)
{
    const auto& loans = Document().xBorrowRecords();
    const bool anyOpen =
        std::any_of(loans.begin(), loans.end(), [](const auto& loan) { return loan->IsOpen(); });
    if (!anyOpen)
        return;
    if (const auto& open = ChildWindowHooks().OpenReturnWindow)
        open(*this, productUIDs, borrowRecordUIDs, returnNotes);
}

void wndLibrary::BorrowRecord_ReturnNow(const QStringList& productUIDs, const QString& returnNotes)
{
    const QSet<QString> keys = keysOf(productUIDs);
    LibraryDocument& doc = Document();
    const QList<LibraryContents::LoanPtr> loans = doc.xBorrowRecords();
    QList<LibraryContents::ItemPtr> returned;
    for (const auto& loan : loans) {
        if (loan->IsOpen() && keys.contains(keyOf(loan->ParentItemUID))) {
            doc.ReturnBorrowRecord(loan, QDateTime::currentDateTime(), returnNotes);
            if (const auto item = doc.ItemWithID(loan->ParentItemUID))
                returned.append(item);
        }
    }
    SetContentsChanged(true);
    MassiveUpdate(false, false, true, returned);
}

void wndLibrary::Handle_MarkSelectedAsBorrowed()
{
    QStringList ids;
    for (const LibraryRecordRef& ref : GetCurrentItemRefs(true)) {
        if (ref.item)
            ids.append(ref.item->UniqueID);
    }
    BorrowRecord_CreateForItems(ids, QString());
}

void wndLibrary::Handle_ReturnSelectedItems()
{
    QStringList ids;
    for (const LibraryRecordRef& ref : GetCurrentItemRefs(true)) {
        if (ref.item)
            ids.append(ref.item->UniqueID);
    }
    BorrowRecord_Return(ids, QString());
}

void wndLibrary::BorrowRecord_Edit(const QStringList& borrowRecordUIDs)
{
    const auto& hooks = ChildWindowHooks();
    QHash<QString, qsizetype> positions;
    const auto& loans = Document().xBorrowRecords();
    for (qsizetype i = 0; i < loans.size(); ++i)
        positions.insert(keyOf(loans.at(i)->UniqueID), i);
    QSet<QString> onView;
    if (hooks.LoanViewersOnView) {
        for (const QString& uid : hooks.LoanViewersOnView(*this))
            onView.insert(keyOf(uid));
    }
    for (const QString& uid : borrowRecordUIDs) {
        const auto found = positions.constFind(keyOf(uid));
        if (found == positions.constEnd()) {
            QApplication::beep();
            continue;
        }
        if (onView.contains(found.key()))
            continue;
        if (hooks.OpenLoanViewer)
            hooks.OpenLoanViewer(*this, loans.at(found.value())->UniqueID);
        onView.insert(found.key());
    }
}

// ==== Revealing =================================================================================

void wndLibrary::Handle_RevealInLibrary()
{
    QStringList ids;
    for (const LibraryRecordRef& ref : GetCurrentItemRefs(true)) {
        if (ref.item)
            ids.append(ref.item->UniqueID);
    }
    if (wCollections)
        wCollections->SelectCollectionWithUID(kMasterLibrary);
    SelectMatchingRecords(ids, {});
}

void wndLibrary::Handle_RevealBorrowers()
{
    QStringList ids;
    for (const LibraryRecordRef& ref : GetCurrentItemRefs(true)) {
        if (ref.item)
            ids.append(ref.item->UniqueID);
    }
    const QSet<QString> keys = keysOf(ids);
    QStringList borrowerIDs;
    for (const auto& loan : Document().xBorrowRecords()) {
        if (loan->IsOpen() && keys.contains(keyOf(loan->ParentItemUID)))
            borrowerIDs.append(loan->ParentBorrowerUID);
    }
    if (wCollections)
        wCollections->SelectCollectionWithUID(kBorrowers);
    SelectMatchingRecords(ids, borrowerIDs);
}

// ==== Tool windows ==============================================================================

QWidget* wndLibrary::ShowToolWindow(QPointer<QWidget>& open, const QString& titleLiteral,
                                    const std::function<QWidget*(wndLibrary&, const QString&)>& opener)
{
    if (open) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    if (!opener)
        return nullptr;
    open = opener(*this, titleLiteral + GetDatabaseName() + QLatin1Char('"'));
    return open;
}

void wndLibrary::ShowImportWindow()
{
    ShowToolWindow(mImportWindow, QStringLiteral("Import into \""), ChildWindowHooks().OpenImportWindow);
}

void wndLibrary::ShowExportWindow()
{
    ShowToolWindow(mExportWindow, QStringLiteral("Export from \""), ChildWindowHooks().OpenExportWindow);
}

void wndLibrary::BorrowerImport()
{
    ShowToolWindow(mBorrowerImportWindow, QStringLiteral("Import Borrowers into \""),
                   ChildWindowHooks().OpenBorrowerImportWindow);
}

void wndLibrary::ShowInventoryWindow()
{
    QPointer<QWidget>& open = inventoryWindow();
    if (open) {
        QApplication::beep();
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    if (const auto& opener = ChildWindowHooks().OpenInventoryWindow)
        open = opener();
}

// ==== Dragging and dropping =====================================================================

TK3DragItemData wndLibrary::DragPayloadForSelection() const
{
    TK3DragItemData payload;
    payload.ParentWindowUID = ThisDocumentCreationCountNumber;
    if (wLibrary && wLibrary->xCurrentlyViewedCollectionRef)
        payload.CurrentSelectedCollectionUID = wLibrary->xCurrentlyViewedCollectionRef->UniqueID;
    LibraryContents::ItemPtr firstItem;
    LibraryContents::BorrowerPtr firstBorrower;
    for (const LibraryRecordRef& ref : GetCurrentItemRefs(true)) {
        if (ref.item) {
            payload.SelectedItemUIDs.append(ref.item->UniqueID);
            if (!firstItem)
                firstItem = ref.item;
        } else if (ref.borrower) {
            payload.SelectedBorrowerUIDs.append(ref.borrower->UniqueID);
            if (!firstBorrower)
                firstBorrower = ref.borrower;
        }
    }
    QImage picture;
    if (payload.SelectedItemUIDs.size() == 1 && !firstItem->ProductImage.isNull())
        picture = firstItem->ProductImage.image();
    else if (!payload.SelectedItemUIDs.isEmpty())
        {
            const PictureQOZ icon = TK3Record::GetGenericIcon(firstItem->RecordType, false);
            picture = icon.Pic2x.isNull() ? icon.Pic : icon.Pic2x;
        }
    else if (payload.SelectedBorrowerUIDs.size() == 1 && firstBorrower->HasUserIcon())
        picture = firstBorrower->UserIconWithin(256, 256);
    else if (!payload.SelectedBorrowerUIDs.isEmpty())
        {
            const auto icon = TK3BorrowerAccount::GetGenericImage(128, 128);
            if (icon)
                picture = icon->Pic2x.isNull() ? icon->Pic : icon->Pic2x;
        }
    if (!picture.isNull()) {
        picture = picture.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(2.0);
    }
    payload.DragPicture = picture;
    return payload;
}

void wndLibrary::InstallDragAndDrop()
{
    if (wLibrary && wLibrary->lstRecords()) {
        SidebarListbox* list = wLibrary->lstRecords();
        if (!list->events.DragRow) {
            // The list starts no row drag of its own: the drag is the program's payload.
            list->events.DragRow = [this](QMimeData&, qint64) {
                Handle_StartDragItems();
                return false;
            };
        }
        list->setDragEnabled(true);
        list->viewport()->setAcceptDrops(true);
        auto* filter = new LibraryDropFilter(this, list, false);
        list->viewport()->installEventFilter(filter);
        mDropFilters.append(filter);
    }
    if (wCollections && wCollections->lstCollections()) {
        SidebarListbox* list = wCollections->lstCollections();
        list->viewport()->setAcceptDrops(true);
        auto* filter = new LibraryDropFilter(this, list, true);
        list->viewport()->installEventFilter(filter);
        mDropFilters.append(filter);
    }
}

void wndLibrary::Handle_StartDragItems()
{
    const TK3DragItemData payload = DragPayloadForSelection();
    if (!payload.HasItems())
        return;
    auto* data = new QMimeData;
    payload.ApplyDragItemData(*data);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    if (!payload.DragPicture.isNull()) {
        drag->setPixmap(QPixmap::fromImage(payload.DragPicture));
        const QSizeF shown = payload.DragPicture.deviceIndependentSize();
        drag->setHotSpot(QPoint(int(shown.width() / 2), int(shown.height() / 2)));
    }
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
}

void wndLibrary::Handle_LibraryDrop(const QMimeData* data, const LibraryContents::CollectionPtr& target)
{
    const TK3DragItemData payload(data);
    // Only our own payload, made in this run of the program.
    if (!payload.IsFromThisProcess() || !target)
        return;
    QGuiApplication::changeOverrideCursor(Qt::ArrowCursor);
    const bool fromThisWindow = payload.ParentWindowUID == ThisDocumentCreationCountNumber;
    if (fromThisWindow && sameID(target->UniqueID, payload.CurrentSelectedCollectionUID))
        return;
    const bool toLibrary = sameID(target->UniqueID, kMasterLibrary);
    const bool toTrash = sameID(target->UniqueID, kTrash);
    if ((target->SmartCollection || target->IsStatic()) && !toLibrary && !toTrash) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("Cannot add items manually to smart collections.\n\n"
                                              "Items can only be dropped into regular collections."),
                               false, true, false, nullptr);
        return;
    }
    LibraryDocument& doc = Document();
    bool changed = false;
    // The dropped items of this document, each once; IDs naming no item are skipped.
    QList<LibraryContents::ItemPtr> items;
    QSet<QString> seen;
    auto take = [&](const LibraryContents::ItemPtr& item) {
        if (item && !seen.contains(keyOf(item->UniqueID))) {
            seen.insert(keyOf(item->UniqueID));
            items.append(item);
        }
    };
    if (fromThisWindow) {
        for (const QString& uid : payload.SelectedItemUIDs)
            take(doc.ItemWithID(uid));
    } else {
        wndLibrary* source = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<wndLibrary*>(widget);
            if (window && window != this && window->ThisDocumentCreationCountNumber == payload.ParentWindowUID) {
                source = window;
                break;
            }
        }
        if (!source) {
            QApplication::beep();
            return;
        }
        for (const QString& uid : payload.SelectedItemUIDs) {
            const LibraryContents::ItemPtr original = source->Document().ItemWithID(uid);
            if (!original)
                continue;
            auto copy = std::make_shared<TK3Record>(*original);
            copy->WasInTrash = false;
            copy->WasLastImport = false;
            copy->UniqueID = doc.GenerateNewUIDItem();
            doc.AddItem(copy);
            take(copy);
            changed = true;
        }
    }
    if (toTrash) {
        // Into the Trash with their collections kept, so that dragging them out restores them.
        for (const auto& item : items) {
            if (!item->WasInTrash) {
                item->WasInTrash = true;
                changed = true;
            }
        }
    } else {
        QSet<QString> notFromTrash;
        for (const auto& item : items) {
            if (item->WasInTrash) {
                item->WasInTrash = false; // out of the Trash, back in its collections
                changed = true;
            } else {
                notFromTrash.insert(keyOf(item->UniqueID));
            }
        }
        if (toLibrary) {
            if (!notFromTrash.isEmpty()) {
                for (const auto& collection : doc.xCollections())
                    changed = removeMembers(*collection, notFromTrash) || changed;
            }
        } else {
            QSet<QString> members = keysOf(target->MemberUIDs);
            for (const auto& item : items) {
                if (!members.contains(keyOf(item->UniqueID))) {
                    members.insert(keyOf(item->UniqueID));
                    target->MemberUIDs.append(item->UniqueID);
                    changed = true;
                }
            }
        }
    }
    if (!changed)
        return;
    MassiveUpdate(false, true, false);
    SetContentsChanged(true);
}

// ==== Refreshing ================================================================================

void wndLibrary::MassiveUpdate(bool borrowersChanged, bool itemsChanged, bool borrowRecordsChanged,
                               const QList<LibraryContents::ItemPtr>& loanItems)
{
    debugLine("wndLibrary.MassiveUpdate");
    if (!borrowersChanged && !itemsChanged && !borrowRecordsChanged)
        return;
    if (wCollections)
        wCollections->UpdateCounts();
    if (wLibrary) {
        // A view that lists by loans (Borrowed, Overdue, a smart collection on loan fields) is
        // rebuilt after a loan or a return, so that it lists what its badge counts; any other
        // view only redraws its pictures (the "borrowed" band).
        const LibraryContents::CollectionPtr& shown = wLibrary->xCurrentlyViewedCollectionRef;
        const bool listsByLoans =
            shown && (shown->UniqueID == QLatin1String("BORROWED") || shown->UniqueID == QLatin1String("OVERDUE") ||
                      (shown->SmartCollection && ItemSmartMatch::RulesReadLoans(*shown)));
        if (borrowersChanged || itemsChanged || (borrowRecordsChanged && listsByLoans)) {
            wLibrary->Reload(true);
        } else {
            wLibrary->UpdateIcons();
            // The loan columns' cells show the new loan where the row stood.
            wLibrary->SortAgainIfSortedBy(ViewLibrary::LoanFields(), loanItems);
        }
    }
    FreshenCalendar(false);
    const auto& hooks = ChildWindowHooks();
    for (const auto& reload : hooks.ReloadChildWindows) {
        if (reload)
            reload();
    }
    if (panMain && panMain->currentIndex() == 1 && hooks.RecreateSummary)
        hooks.RecreateSummary(*this);
}

void wndLibrary::RefreshChangedItems(const QList<LibraryContents::ItemPtr>& items, const QStringList& touchedFields)
{
    if (items.isEmpty())
        return;
    // Fields edited in place change no plain or built-in collection's count, only a user smart
    // collection's: recounting the whole sidebar is skipped when the document has none.
    const auto& collections = Document().xCollections();
    const bool smartCounts = std::any_of(collections.begin(), collections.end(), [](const auto& collection) {
        return collection->SmartCollection && !collection->IsStatic();
    });
    if (wCollections && smartCounts)
        wCollections->UpdateCounts();
    if (wLibrary)
        wLibrary->RefreshChangedRows(items, touchedFields);
    const auto& hooks = ChildWindowHooks();
    for (const auto& reload : hooks.ReloadChildWindows) {
        if (reload)
            reload();
    }
    if (panMain && panMain->currentIndex() == 1 && hooks.RecreateSummary)
        hooks.RecreateSummary(*this);
}

void wndLibrary::PersonNameSettingChanged()
{
    static const QStringList personNames = {QStringLiteral("z_BookAuthor"), QStringLiteral("z_BookEditor"),
                                            QStringLiteral("z_BookIllustrator"), QStringLiteral("z_BookTranslator")};
    // Every item, not only the shown ones: a smart collection on a name may now take an item. The
    // names show as the setting says in the child windows and the summary too.
    RefreshChangedItems(Document().xInventoryItems(), personNames);
}

// ==== View mode and divider =====================================================================

void wndLibrary::ChangeLibraryView(qint64 mode)
{
    if (mode == xConfigWindow.LibraryViewMode)
        return;
    xConfigWindow.LibraryViewMode = mode;
    if (wLibrary)
        wLibrary->Reload(true);
}

void wndLibrary::SetVertDivider(qint64 position)
{
    if (!wCollections)
        return;
    const qint64 d = cvsDividerVert ? cvsDividerVert->width() : 0;
    const qint64 windowWidth = width();
    const qint64 lower = wCollections->x() + 150;
    const qint64 upper = windowWidth - 570 - d;
    // When the window is too narrow for both limits, the sidebar's minimum wins.
    const qint64 p = std::max(std::min(position, upper), lower);
    const qint64 current = cvsDividerVert ? cvsDividerVert->x() : mDividerPosition;
    if (p != current) {
        wCollections->resize(int(p + d), wCollections->height());
        if (cvsCollectionsSpacer)
            cvsCollectionsSpacer->resize(int(std::max<qint64>(0, p - cvsCollectionsSpacer->x())),
                                         cvsCollectionsSpacer->height());
        if (cvsDividerVert)
            cvsDividerVert->move(int(p), cvsDividerVert->y());
        if (cvsGreyBar)
            cvsGreyBar->move(int(p + d), cvsGreyBar->y());
        if (panMain)
            panMain->setGeometry(int(p + d + 1), panMain->y(), int(std::max<qint64>(0, windowWidth - (p + d) - 1)),
                                 panMain->height());
        if (cvsDividerVert)
            cvsDividerVert->update();
        mDividerPosition = p;
    }
    ResetMinRect();
}

void wndLibrary::ResetMinRect()
{
    if (wCollections)
        setMinimumWidth(wCollections->width() + 570);
}

// ==== Loan calendar =============================================================================

void wndLibrary::FreshenCalendar(bool closing)
{
    Q_UNUSED(closing)
    if (!CorePreferences::GetPrefsBoolValue(QStringLiteral("CalendarEnabled")))
        return;
    if (!isVisible())
        return;
    // No system calendar store is available on this platform: nothing is mirrored.
}
