#include "wndLibrary.h"

#include "FreedMemory.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "FileType.h"
#include "FolderItemExtension.h"
#include "GlobalMethods.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "Logging.h"
#include "SidebarListbox.h"
#include "SmartFolderItemQOZ.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndDetected.h"
#include "wndSaveWarning.h"
#include "DatabaseQOZ.h"
#include "WindowListQOZ.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <exception>

std::function<void(wndLibrary*, bool)> wndLibrary::CommitItemEditorsHook;
std::function<bool(const wndLibrary*)> wndLibrary::ItemEditorsChangedHook;
std::function<QList<FolderItem>()> wndLibrary::FirstImportCandidatesHook;

namespace {

const QString kDocumentExtension = QStringLiteral(".tk3");

FileType documentFileType()
{
    return FileType{QStringLiteral("Stackhaven 3 Database"), QStringLiteral("tk3")};
}

wndLibrary::ReplaceQuestionPresenter& replaceQuestionPresenter()
{
    static wndLibrary::ReplaceQuestionPresenter presenter;
    return presenter;
}

wndLibrary::SaveWarningPresenter& saveWarningPresenter()
{
    static wndLibrary::SaveWarningPresenter presenter;
    return presenter;
}

bool askReplaceQuestion(wndLibrary* window, const FolderItem& existing)
{
    QMessageBox box(QMessageBox::Warning, window->windowTitle(),
                    QStringLiteral("\"%1\" already exists. Do you want to replace it?").arg(existing.displayName()),
                    QMessageBox::NoButton, window);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(QStringLiteral("A file with the same name already exists in \"%1\". Replacing it will "
                                          "overwrite its current contents.")
                               .arg(existing.parent().displayName()));
    box.setWindowModality(Qt::WindowModal);
    QAbstractButton* replace = box.addButton(QStringLiteral("Replace"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.exec();
    return box.clickedButton() == replace;
}

// The library windows that show a document on disk; a window closing for sure shows none.
QList<wndLibrary*> windowsWithDocuments()
{
    QList<wndLibrary*> found;
    for (QWidget* w : WindowListQOZ::Windows()) {
        auto* window = qobject_cast<wndLibrary*>(w);
        if (!window || window->ClosedForSureQOZ)
            continue;
        const FolderItem shown = window->GetWindowFileQOZ();
        if (!shown.isNull() && shown.exists())
            found.append(window);
    }
    return found;
}

// Another library window whose document is that file, or none.
wndLibrary* otherWindowOn(const FolderItem& file, const wndLibrary* self)
{
    for (wndLibrary* window : windowsWithDocuments()) {
        if (window != self && window->GetWindowFileQOZ().isSameDocument(file))
            return window;
    }
    return nullptr;
}

QString titleOf(const wndLibrary* window)
{
    return window->windowTitle().remove(QStringLiteral("[*]"));
}

// The path a document's window state is stored under: the native form of its canonical path, so
// that a document reached through a link or a linked folder keeps one entry.
QString stateKeyPath(const FolderItem& file)
{
    const QString canonical = file.canonicalFilePath();
    return FolderItemExtension::PathQOZ(canonical.isEmpty() ? file : FolderItem(canonical), false);
}

} // namespace

wndLibrary::ReplaceQuestionPresenter wndLibrary::SetReplaceQuestionPresenter(ReplaceQuestionPresenter presenter)
{
    ReplaceQuestionPresenter previous = replaceQuestionPresenter();
    replaceQuestionPresenter() = std::move(presenter);
    return previous;
}

wndLibrary::SaveWarningPresenter wndLibrary::SetSaveWarningPresenter(SaveWarningPresenter presenter)
{
    SaveWarningPresenter previous = saveWarningPresenter();
    saveWarningPresenter() = std::move(presenter);
    return previous;
}

QList<OpenDocumentGuard::OpenDocument> wndLibrary::OpenDocuments()
{
    QList<OpenDocumentGuard::OpenDocument> documents;
    for (const wndLibrary* window : windowsWithDocuments())
        documents.append({window->GetWindowFileQOZ(), titleOf(window)});
    return documents;
}

// --- Opening -------------------------------------------------------------------------------------

void wndLibrary::LoadFile(const FolderItem& file, bool flag)
{
    Q_UNUSED(flag)
    // Another program shows the document: it is not read here, where a second working copy would
    // be written back over the other's.
    if (!file.isNull() && !mDocumentLock.IsFor(file)) {
        DocumentLock lock = DocumentLock::Take(file);
        if (lock.IsRefused()) {
            CoreBasicUI::MsgBoxQOZ(DocumentLock::RefusalMessage(file), false, true, false, nullptr);
            SetContentsChanged(false);
            close();
            return;
        }
        mDocumentLock = std::move(lock);
    }
    mOpening = true;
    SetContentsChanged(false);
    SetWindowFileQOZ(file);
    {
        OpeningStepClock clock("window state read");
        WindowPrefsInit();
    }
    SetWindowTitle();
    wCollections->lstCollections()->setAcceptDrops(true);
    wLibrary->lstRecords()->setAcceptDrops(true);

    QString message;
    bool loaded = false;
    // A document that cannot be read is this window's failure alone: other windows keep their
    // unsaved work.
    try {
        OpeningStepClock clock("document read");
        // The memory the read freed goes back to the system once the window is shown.
        mDocument->HandBackFreedMemoryAfterLoad = false;
        loaded = mDocument->LoadFile(file, &message);
    } catch (const std::exception& error) {
        qCWarning(lcStackhaven) << "Reading the document failed:" << error.what();
    } catch (...) {
        qCWarning(lcStackhaven) << "Reading the document failed.";
    }
    if (!loaded) {
        FreedMemory::HandBack();
        if (message.isEmpty())
            message = LibraryDocument::NotValidMessage(file);
        Show(QString(), false);
        QApplication::beep();
        CoreBasicUI::MsgBoxQOZ(message, false, true, true, this);
        SetContentsChanged(false);
        close();
        return;
    }
    FullyLoaded = true;
    tmrFullyLoaded->setSingleShot(false);
    tmrFullyLoaded->start();
}

// --- Saving --------------------------------------------------------------------------------------

QList<LibraryContents::CollectionPtr> wndLibrary::sidebarCollectionOrder() const
{
    QList<LibraryContents::CollectionPtr> order;
    SidebarListbox* list = wCollections ? wCollections->lstCollections() : nullptr;
    if (!list)
        return order;
    for (qint64 row = 0; row < list->ListCount(); ++row) {
        const QVariant tag = list->RowTagAt(row);
        LibraryContents::CollectionPtr collection;
        if (tag.canConvert<LibraryContents::CollectionPtr>())
            collection = tag.value<LibraryContents::CollectionPtr>();
        if (!collection && tag.typeId() == QMetaType::QString) {
            const qint64 at = mDocument->ReturnCollectionArrayPosFromUID(tag.toString());
            if (at >= 0)
                collection = mDocument->xCollections().at(at);
        }
        if (collection)
            order.append(collection);
    }
    return order;
}

bool wndLibrary::SaveDocument(const FolderItem& file, bool copy)
{
    return saveDocument(file, copy, false);
}

bool wndLibrary::AutoSaveDocument()
{
    const FolderItem file = GetWindowFileQOZ();
    if (file.isNull())
        return false;
    return saveDocument(file, false, true);
}

bool wndLibrary::HoldsUnsavedWork() const
{
    return ContentsChanged() || (ItemEditorsChangedHook && ItemEditorsChangedHook(this));
}

void wndLibrary::holdBackAutoSave(const FolderItem& settled, const QString& reason)
{
    // A window with nothing unsaved loses nothing by the skip. Said once for the file as it stands
    // now: again when it changes again, or after a save.
    if (!HoldsUnsavedWork())
        return;
    QString key = reason;
    for (const FolderItem::DiskStamp& stamp : QList<FolderItem::DiskStamp>{settled.diskStamp()} + DatabaseQOZ::LogStamps(settled))
        key += QStringLiteral("|%1:%2:%3:%4:%5").arg(stamp.valid).arg(stamp.device).arg(stamp.inode).arg(stamp.size).arg(stamp.modifiedNs);
    if (key == mAutoSaveHeldBackFor)
        return;
    mAutoSaveHeldBackFor = key;
    // A box of its own, not a sheet: a sheet would hold back the later ticks of every window
    // until it is answered.
    const FolderItem own = GetWindowFileQOZ();
    CoreBasicUI::MsgBoxQOZ(QStringLiteral("Auto Save did not save \"%1\".").arg((own.isNull() ? settled : own).displayName())
                               + QStringLiteral("\n\n") + reason,
                           false, false, false, nullptr);
}

bool wndLibrary::mayReplace(const FolderItem& chosen, const FolderItem& settled, bool automatic, DocumentLock& targetLock)
{
    const FolderItem own = GetWindowFileQOZ();
    const bool isOwn = !own.isNull() && settled.isSameDocument(own);
    // Headline and detail of a refusal, shown as the save's message or as Auto Save's.
    const auto refuse = [&](const QString& headline, const QString& detail) {
        if (automatic)
            holdBackAutoSave(settled, detail);
        else
            CoreBasicUI::MsgBoxQOZ(headline + QStringLiteral("\n\n") + detail, false, true, false, nullptr);
        return false;
    };

    // A document another window shows: both windows would end on one file, and the next save of
    // either would throw away the other's work. The window's own file counts too: a link put in
    // its place may lead to another window's document.
    if (const wndLibrary* other = otherWindowOn(settled, this)) {
        return refuse(QStringLiteral("Could not save this file."),
                      QStringLiteral("The database \"%1\" is open in the window \"%2\". Close that window first, "
                                     "or save under another name.")
                          .arg(settled.displayName(), titleOf(other)));
    }

    // A document another program shows: saved over, it would be lost under that program's next
    // save. The lock of any file other than the window's own is taken before anything is written
    // there; Save As keeps it with the file.
    if (!mDocumentLock.IsFor(settled)) {
        targetLock = DocumentLock::Take(settled);
        if (targetLock.IsRefused())
            return refuse(QStringLiteral("Could not save this file."), DocumentLock::RefusalMessage(settled));
    }

    if (const QString refusal = DatabaseQOZ::ReplaceRefusal(settled); !refusal.isEmpty())
        return refuse(QStringLiteral("Failed to save this database."), refusal);

    if (const QString refusal = DatabaseQOZ::OpenElsewhereRefusal(settled); !refusal.isEmpty()) {
        const qsizetype split = refusal.indexOf(QStringLiteral("\n\n"));
        return refuse(refusal.left(split), refusal.mid(split + 2));
    }

    // The ".tk3" name the save settles on is another existing file: the dialog that chose the
    // name did not ask about that one (File > Save of "Library.bak" writes "Library.tk3").
    if (!isOwn && settled.exists() && settled.path() != chosen.path()) {
        if (automatic) {
            holdBackAutoSave(settled, QStringLiteral("Saving it would replace the file \"%1\". Choose File > Save to "
                                                     "decide whether to replace it.")
                                          .arg(settled.displayName()));
            return false;
        }
        const ReplaceQuestionPresenter& presenter = replaceQuestionPresenter();
        if (!(presenter ? presenter(this, settled) : askReplaceQuestion(this, settled)))
            return false;
    }

    // Written by someone else (another run of the program, another user) since this window read
    // or wrote it: saving now would silently throw their changes away. The bytes decide: a file
    // only touched (a backup or sync program) holds what this window read or wrote.
    if (isOwn && mDocument->FileStamp.valid) {
        const FolderItem::DiskStamp onDisk = settled.diskStamp();
        const QList<FolderItem::DiskStamp> logsOnDisk = DatabaseQOZ::LogStamps(settled);
        if (onDisk.valid && (onDisk != mDocument->FileStamp || logsOnDisk != mDocument->FileLogStamps)) {
            // A window with nothing unsaved loses nothing by holding back: the file is not read
            // for it, and nothing is said.
            if (automatic && !HoldsUnsavedWork())
                return false;
            // A file judged changed at these very stamps is not read again: on a large library
            // every tick would stall the window for the whole file.
            const QList<FolderItem::DiskStamp> stamps = QList<FolderItem::DiskStamp>{onDisk} + logsOnDisk;
            if (stamps != mDocument->FileChangedAt) {
                const QByteArray digest = mDocument->FileDigest.Result();
                if (!digest.isEmpty() && DatabaseQOZ::DocumentDigest(settled) == digest) {
                    mDocument->FileStamp = onDisk;
                    mDocument->FileLogStamps = logsOnDisk;
                    mDocument->FileChangedAt.clear();
                    return true;
                }
                mDocument->FileChangedAt = stamps;
            }
            if (automatic) {
                holdBackAutoSave(settled, QStringLiteral("The file was changed by another program since this window "
                                                         "read it. Choose File > Save to decide what to keep."));
                return false;
            }
            QPointer<wndSaveWarning> warning = new wndSaveWarning();
            warning->setAttribute(Qt::WA_DeleteOnClose, false);
            warning->wParent = this;
            // Closing this window closes the warning with it.
            warning->setProperty("wParentLibraryQOZ", QVariant::fromValue<QObject*>(this));
            warning->SetModificationDates(mDocument->FileStamp.modified(), onDisk.modified());
            const SaveWarningPresenter& presenter = saveWarningPresenter();
            if (presenter)
                presenter(warning);
            else
                warning->ShowModalWithin(this);
            const qint64 reply = warning ? warning->iReply : qint64(wndSaveWarning::ReplyNone);
            delete warning.data();
            if (reply != wndSaveWarning::ReplySaveAnyway)
                return false;
            mDocument->FileChangedAt.clear();
        }
    }
    return true;
}

bool wndLibrary::saveDocument(const FolderItem& file, bool copy, bool automatic)
{
    if (wLibrary)
        wLibrary->SaveColumnWidths(-2);
    if (file.isNull()) {
        // The document layer shows the no-file message.
        return mDocument->SaveDocument(file, copy);
    }

    // Whether this is the home document is decided on the name chosen and on the name written.
    const FolderItem settled = LibraryDocument::SettledTarget(file);
    // A copy onto the window's own document, by whatever name reaches it, is that document saved
    // as File > Save saves it: written under the window's own name, its stamp renewed, the window
    // unchanged. Written as a copy, it would leave the window taking its own work for another's.
    if (copy && !settled.isNull()) {
        const FolderItem own = GetWindowFileQOZ();
        if (!own.isNull() && settled.isSameDocument(own))
            return saveDocument(own, false, automatic);
    }
    DocumentLock targetLock;
    if (settled.isNull() || !mayReplace(file, settled, automatic, targetLock))
        return false;
    // A save the user asks for writes the collection name shown: a rename still being typed ends
    // as Return ends it. Auto Save leaves the edit to the typing, and writes the name stored;
    // the edit's end marks the window changed again, so the next save writes the name.
    if (!automatic && wCollections)
        wCollections->lstCollections()->CommitOpenEditQOZ();
    if (CommitItemEditorsHook)
        CommitItemEditorsHook(this, automatic);

    const FolderItem home = CorePreferences::GetPrefsFileValue(QStringLiteral("HomeDatabaseFile"));
    const bool isHome = !home.isNull() && (home.isSameDocument(file) || home.isSameDocument(settled));

    FolderItem saved;
    // The new file at the name is locked before its rename, and the lock of the name (the target's
    // for a file other than the window's own) keeps it from then on.
    DocumentLock* holder = targetLock.IsFor(settled) ? &targetLock : &mDocumentLock;
    if (!mDocument->SaveDocument(file, copy, sidebarCollectionOrder(), &saved, holder))
        return false;
    if (copy)
        return true;

    mAutoSaveHeldBackFor.clear();
    // The new file's lock first, then the old one's goes.
    if (targetLock.IsFor(saved))
        mDocumentLock = std::move(targetLock);
    else if (!mDocumentLock.IsFor(saved))
        mDocumentLock = DocumentLock::Take(saved);
    SetWindowFileQOZ(saved);
    LocalPreferences::AddFileToRecent(SmartFolderItemQOZ::Create(saved));
    if (isHome)
        CorePreferences::SetPrefsValue(QStringLiteral("HomeDatabaseFile"), saved);
    WindowPrefsUpdate();
    setWindowTitle(saved.displayName());
    SetContentsChanged(false);
    return true;
}

void wndLibrary::PerformSaveDBAction()
{
    const FolderItem file = GetWindowFileQOZ();
    if (!file.isNull()) {
        SaveDocument(file, false);
        return;
    }
    const FolderItem chosen = LibraryDocument::ChooseSaveTarget(
        QStringLiteral("Save Database"), FolderItemExtension::FileNameWithNewExtension(GetDatabaseName(), kDocumentExtension),
        FolderItem(), {documentFileType()});
    if (chosen.isNull())
        return;
    SaveDocument(chosen, false);
}

QString wndLibrary::GetDatabaseName() const
{
    QString title = windowTitle();
    title.remove(QStringLiteral("[*]"));
    const FolderItem file = GetWindowFileQOZ();
    if (file.isNull() || !file.name().contains(QLatin1Char('.')))
        return title;
    const qsizetype extensionLength = 1 + file.name().section(QLatin1Char('.'), -1).size();
    // A title shorter than the extension is no name with an extension: it is kept whole.
    if (title.size() < extensionLength)
        return title;
    return title.chopped(extensionLength);
}

// --- Window state --------------------------------------------------------------------------------

void wndLibrary::WindowPrefsInit()
{
    if (GlobalMethods::DebuggingEnabledQOZ())
        qCDebug(lcStackhaven) << "wndMain.WindowPrefsInit()";
    const FolderItem file = GetWindowFileQOZ();
    if (!file.isNull()) {
        // The state is stored under the document's canonical path (links resolved): that entry
        // first, whatever link or linked folder the document was opened through.
        const qint64 position = LocalPreferences::GetMainWinPrefsArrayPosFromPath(stateKeyPath(file));
        if (position >= 0) {
            xConfigWindow = LocalPreferences::winMainPrefs.at(position).DuplicateMe();
            return;
        }
        for (const WindowPrefsMain& entry : std::as_const(LocalPreferences::winMainPrefs)) {
            const FolderItem stored = FolderItemExtension::ResolveAliasQOZ(FolderItem::fromNativePath(entry.FilePath));
            if (!stored.isNull() && stored.isSameDocument(file)) {
                xConfigWindow = entry.DuplicateMe();
                return;
            }
        }
    }
    xConfigWindow = WindowPrefsMain();
}

void wndLibrary::WindowPrefsUpdate()
{
    // A window that has not read its document never took the place stored for it: what it shows
    // is no choice of the user's, and a refused open keeps the place the document had.
    if (!FullyLoaded)
        return;
    const FolderItem file = GetWindowFileQOZ();
    if (file.isNull() || !file.exists())
        return;
    // The divider between the sidebar and the views sits where the sidebar ends.
    const QWidget* divider = findChild<QWidget*>(QStringLiteral("cvsDividerVert"));
    xConfigWindow.DivVert = divider ? divider->x() : (wCollections ? wCollections->width() : 0);
    xConfigWindow.Height = Height();
    xConfigWindow.FilePath = stateKeyPath(file);
    xConfigWindow.Width = Width();
    xConfigWindow.X = Left();
    xConfigWindow.Y = Top();
    xConfigWindow.Fresh = false;

    const qint64 position = LocalPreferences::GetMainWinPrefsArrayPosFromPath(xConfigWindow.FilePath);
    if (position < 0) {
        if (GlobalMethods::DebuggingEnabledQOZ())
            qCDebug(lcStackhaven) << "Window params not found; saving new.";
        LocalPreferences::winMainPrefs.append(xConfigWindow.DuplicateMe());
    } else {
        if (GlobalMethods::DebuggingEnabledQOZ())
            qCDebug(lcStackhaven) << "Window params found; updating!";
        LocalPreferences::winMainPrefs[position] = xConfigWindow.DuplicateMe();
    }
}

void wndLibrary::WindowPrefsApplyPlace()
{
    if (xConfigWindow.Fresh)
        return;
    if (xConfigWindow.Width > 0 && xConfigWindow.Height > 0) {
        SetLeft(xConfigWindow.X);
        SetTop(xConfigWindow.Y);
        SetWidth(xConfigWindow.Width);
        SetHeight(xConfigWindow.Height);
    }
    SetVertDivider(xConfigWindow.DivVert);
}

void wndLibrary::SetWindowTitle()
{
    const FolderItem file = GetWindowFileQOZ();
    if (!file.isNull() && file.exists()) {
        setWindowTitle(file.displayName());
        return;
    }
    if (ThisDocumentCreationCountNumber == 1)
        setWindowTitle(QStringLiteral("untitled database"));
    else
        setWindowTitle(QStringLiteral("untitled database ") + QString::number(ThisDocumentCreationCountNumber));
}

// --- First-open offers ---------------------------------------------------------------------------

bool wndLibrary::hasPendingQuestion() const
{
    const QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget* child : children) {
        if (child->isWindow() && child->isVisible() && child->isModal())
            return true;
    }
    return false;
}

void wndLibrary::LoadFile_ImportMyFamilyFromAB()
{
    QMessageBox question(this);
    question.setIcon(QMessageBox::Warning);
    question.setText(QStringLiteral("Would you like to import family members as borrowers?"));
    question.setInformativeText(QStringLiteral("Stackhaven will need permission to access your contacts."));
    QPushButton* import = question.addButton(QStringLiteral("Import"), QMessageBox::AcceptRole);
    QPushButton* cancel = question.addButton(QMessageBox::Cancel);
    QPushButton* never = question.addButton(QStringLiteral("Never Ask Again"), QMessageBox::DestructiveRole);
    question.setDefaultButton(import);
    question.setEscapeButton(cancel);
    question.setWindowModality(Qt::WindowModal);
    question.exec();
    const QAbstractButton* answer = question.clickedButton();
    if (answer == never) {
        CorePreferences::SetPrefsValue(QStringLiteral("AddFamilyNewDB"), false, false);
        return;
    }
    if (answer == cancel)
        return;

    // No address book here: the import ends quietly.
    if (!AddressBookHook)
        return;
    const std::optional<AddressBookQOZ> book = AddressBookHook();
    if (!book || !book->Owner)
        return;
    const AddressBookQOZ::Card& owner = *book->Owner;
    if (owner.LastName.isEmpty())
        return;
    for (const AddressBookQOZ::Card& card : book->Cards) {
        if (card.LastName.compare(owner.LastName, Qt::CaseInsensitive) != 0)
            continue;
        if (card.UniqueID == owner.UniqueID)
            continue;
        auto borrower = std::make_shared<TK3BorrowerAccount>();
        borrower->AddressBookUID = card.UniqueID;
        borrower->FirstName = card.FirstName;
        borrower->LastName = card.LastName;
        borrower->PhoneNumber = card.PhoneNumbers.value(0);
        borrower->Notes = card.Note;
        borrower->EMailAddress = card.EMailAddresses.value(0);
        borrower->SetUserIcon(card.Image);
        borrower->UniqueID = mDocument->GenerateNewUIDBorrowerAccount();
        mDocument->AddBorrower(borrower);
    }
}

void wndLibrary::LoadFile_CheckFirstImport()
{
    if (IsMinimizedQOZ())
        showNormal();
    if (hasPendingQuestion())
        return;
    Show(QString(), false);
    if (CorePreferences::GetPrefsBoolValue(QStringLiteral("HasAskedImport")))
        return;
    bool found = false;
    if (FirstImportCandidatesHook) {
        for (const FolderItem& candidate : FirstImportCandidatesHook()) {
            if (!candidate.isNull() && candidate.exists()) {
                found = true;
                break;
            }
        }
    }
    if (!found)
        return;
    CorePreferences::SetPrefsValue(QStringLiteral("HasAskedImport"), true, false);
    auto* prompt = new wndDetected();
    prompt->wParent = this;
    // Closing this window closes the offer, without opening the import window.
    prompt->setProperty("wParentLibraryQOZ", QVariant::fromValue<QObject*>(this));
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    prompt->ShowWithin(this, -1);
}
