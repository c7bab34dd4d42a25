// Opening and saving through the main window: the message and closing of a document that cannot be
// opened, the name, title, recent list and home setting after a save, and the window state kept
// per document path. Real windows offscreen, real documents in a temporary folder.
#include "AppRecentFiles.h"
#include "BookLibraryFile.h"
#include "CoreAutoComplete.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "Database.h"
#include "DocumentLock.h"
#include "DefaultLocale.h"
#include "FileReads.h"
#include "FileDialogPresenter.h"
#include "HeldLockFile.h"
#include "LibraryContents.h"
#include "LibraryDocument.h"
#include "LibraryItemEditors.h"
#include "LocalPreferences.h"
#include "OtherSQLiteProgram.h"
#include "PictureFixtures.h"
#include "RowSet.h"
#include "SettingsStore.h"
#include "SmartFolderItemQOZ.h"
#include "TK3BorrowerAccount.h"
#include "TK3BorrowRecord.h"
#include "TK3CollectionColumn.h"
#include "TK3CollectionCondition.h"
#include "TK3RecordAdditionalValue.h"
#include "TK3RecordCredits.h"
#include "TK3RecordReview.h"
#include "TK3Collection.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"
#include "TK3RecordMusicTrack.h"
#include "CompactText.h"
#include "TestSupport.h"
#include "Unprivileged.h"
#include "ViewCollections.h"
#include "wndDetected.h"
#include "wndLibrary.h"
#include "wndSaveWarning.h"
#include "WindowListQOZ.h"
#include "WindowPrefsMain.h"

#include <QApplication>
#include <QDirIterator>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QTimeZone>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>

#include <unistd.h>

namespace {

class ScriptedDialogs : public FileDialogPresenter
{
public:
    QList<FolderItem> showDialog(const FileDialogRequest& request) override
    {
        requests.append(request);
        if (answers.isEmpty())
            return {};
        return {answers.takeFirst()};
    }
    QList<FolderItem> answers;
    QList<FileDialogRequest> requests;
};

// Presses the button of that caption in the next modal message box that opens.
void answerNextQuestion(const QString& caption)
{
    QTimer::singleShot(0, [caption] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            answerNextQuestion(caption);
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == caption || (caption == QLatin1String("Cancel") &&
                                               box->buttonRole(button) == QMessageBox::RejectRole)) {
                button->click();
                return;
            }
        }
        box->reject();
    });
}

// The files this process holds open but its folders: for each descriptor, the target as the
// kernel names it (a deleted file's name ends in " (deleted)") and the file's own stat. Read from
// /proc/self/fd by names relative to it, so that a watcher sampling it often costs little.
QList<QPair<QString, struct stat>> openFiles()
{
    QList<QPair<QString, struct stat>> found;
    DIR* list = ::opendir("/proc/self/fd");
    if (!list)
        return found;
    const int dir = ::dirfd(list);
    while (const dirent* entry = ::readdir(list)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(dir, entry->d_name, target, sizeof(target));
        struct stat info {};
        if (length <= 0 || length == ssize_t(sizeof(target)) || ::fstatat(dir, entry->d_name, &info, 0) != 0
            || S_ISDIR(info.st_mode))
            continue;
        found.append({QFile::decodeName(QByteArray(target, int(length))), info});
    }
    ::closedir(list);
    return found;
}

} // namespace

class tst_wndLibraryDocument : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<AppRecentFiles> mRecent;
    QList<CoreBasicUI::MsgBoxMessage> mMessages;
    CoreBasicUI::MsgBoxPresenter mPreviousPresenter;

    QString path(const QString& name) const { return mDir->filePath(name); }

    // A saved document with one item, at name.
    QString makeDocument(const QString& name)
    {
        LibraryDocument doc;
        if (!doc.LoadFile(FolderItem()))
            return QString();
        auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
        item->UniqueID = doc.GenerateNewUIDItem();
        item->Title = QStringLiteral("Kept");
        doc.AddItem(item);
        if (!doc.WriteDocumentFile(FolderItem(path(name)), {}, false))
            return QString();
        return path(name);
    }

    static QByteArray bytes(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // Changes the file as another program would, before a window opens it (nothing when empty).
    static void changeOnDisk(const QString& file, const QString& script)
    {
        if (script.isEmpty())
            return;
        Database db;
        QVERIFY(db.open(file, Database::OpenMode::ReadWrite));
        QVERIFY2(db.executeScript(script), qPrintable(db.errorMessage()));
    }

    // Marks the window's library changed and saves it: the save goes through without a word and
    // leaves a sound file.
    void saveChanged(wndLibrary& window, const QString& file)
    {
        window.SetContentsChanged(true);
        window.PerformSaveDBAction();
        QVERIFY(!window.ContentsChanged());
        QVERIFY(mMessages.isEmpty());
        Database db;
        QVERIFY(db.open(file, Database::OpenMode::ReadOnly));
        QCOMPARE(db.selectValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // Saves the window's library by File > Save ("save", marked changed first) or by one Auto Save
    // tick with nothing touched ("auto"): the save goes through without a word and leaves a sound
    // file.
    void saveSoundlyBy(wndLibrary& window, const QString& file, const QString& road)
    {
        if (road == QLatin1String("save")) {
            saveChanged(window, file);
            return;
        }
        window.show();
        QVERIFY(window.AutoSaveDocument());
        QVERIFY(mMessages.isEmpty());
        Database db;
        QVERIFY(db.open(file, Database::OpenMode::ReadOnly));
        QCOMPARE(db.selectValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // What the save questions were asked, and how they are answered.
    QList<FolderItem> mReplaceAsked;
    bool mReplaceAnswer = false;
    QStringList mWarningDetails;
    qint64 mWarningReply = wndSaveWarning::ReplyNone;

    void answerSaveQuestions()
    {
        wndLibrary::SetReplaceQuestionPresenter([this](wndLibrary*, const FolderItem& existing) {
            mReplaceAsked.append(existing);
            return mReplaceAnswer;
        });
        wndLibrary::SetSaveWarningPresenter([this](wndSaveWarning* warning) {
            mWarningDetails.append(warning->lblDetails()->text());
            if (mWarningReply == wndSaveWarning::ReplySaveAnyway)
                warning->btnSaveAnyway_Action();
            else if (mWarningReply == wndSaveWarning::ReplyDoNotSave)
                warning->btnDoNotSave_Action();
        });
    }

    // The road a save of the window's own file takes: File > Save, the close question's Save, or
    // the auto-save. True when the road reports the document written.
    bool saveByRoad(wndLibrary* window, const QString& road)
    {
        if (road == QLatin1String("auto"))
            return window->AutoSaveDocument();
        if (road == QLatin1String("close")) {
            auto previous = wndLibrary::SetSaveQuestionPresenter(
                [](wndLibrary*) { return wndLibrary::SaveQuestionAnswer::Save; });
            window->show();
            window->close();
            wndLibrary::SetSaveQuestionPresenter(previous);
            return !window->isVisible();
        }
        window->PerformSaveDBAction();
        return !window->ContentsChanged();
    }

    static QStringList readBySQLite(const QString& file) { return TestSupport::readBySQLite(file); }

    // Every file in the folder and its bytes.
    static QMap<QString, QByteArray> listing(const QString& folder)
    {
        QMap<QString, QByteArray> found;
        for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            found.insert(entry.fileName(), bytes(entry.filePath()));
        return found;
    }

    // A library of count items of every kind, written by the document code: a book "The Map's
    // Clock" with five book fields, an album with eleven tracks, credits, reviews, values and
    // custom fields spread over them, covers on the first three; three borrowers with icons, eight
    // loans, the built-in collections and a smart one with eight conditions and eight columns.
    static bool writeLibrary(const QString& file, int count)
    {
        LibraryDocument doc;
        if (!doc.LoadFile(FolderItem()))
            return false;
        static const qint64 kinds[] = {TK3Record::KindBook, TK3Record::KindMusic, 0, 4, 5, 6, TK3Record::KindMiscellaneous};
        QStringList ids;
        for (int i = 0; i < count; ++i) {
            auto item = std::make_shared<TK3Record>(kinds[i % 7]);
            item->UniqueID = doc.GenerateNewUIDItem();
            ids << item->UniqueID;
            item->Title = i == 0 ? QStringLiteral("The Map's Clock") : QStringLiteral("Item %1").arg(i);
            item->Genre = QStringLiteral("Genre %1").arg(i % 9);
            item->DateAdded = QDateTime(QDate(2001, 1 + i % 12, 1 + i % 28), QTime(4, 5, 6), QTimeZone::utc());
            item->Quantity = 1 + i % 4;
            if (i < 3)
                item->ProductImage = EncodedPicture(PictureFixtures::banded(40 + i, 30));
            for (int c = 0; c < i % 3; ++c)
                item->Credits.append(TK3RecordCredits(QStringLiteral("Person %1").arg(i + c), QStringLiteral("Author")));
            if (i % 4 == 0) {
                TK3RecordReview review;
                review.Title = QStringLiteral("Review %1").arg(i);
                item->ProductReviews.append(review);
            }
            if (i % 5 == 0)
                item->AdditionalValues.append(TK3RecordAdditionalValue(QStringLiteral("Shelf"), QString::number(i)));
            if (item->RecordType == TK3Record::KindMiscellaneous)
                item->z_MiscellaneousItemsCustomFields.append(
                    TK3RecordAdditionalValue(QStringLiteral("Material"), QStringLiteral("Wood")));
            if (item->RecordType == TK3Record::KindMusic) {
                for (int t = 1; t <= (i == 1 ? 11 : 1 + i % 3); ++t) {
                    TK3RecordMusicTrack track;
                    track.Name = QStringLiteral("Track %1").arg(t);
                    item->z_MusicTracks.append(track);
                }
            }
            if (item->RecordType == TK3Record::KindBook) {
                item->EditBook().z_BookAuthor = QStringLiteral("Author %1").arg(i);
                item->EditBook().z_BookPages = 100 + i;
                item->EditBook().z_BookPublisher = QStringLiteral("Publisher");
            }
            doc.AddItem(item);
        }
        QList<LibraryContents::BorrowerPtr> borrowers;
        for (int b = 1; b <= 3; ++b) {
            auto borrower = std::make_shared<TK3BorrowerAccount>();
            borrower->UniqueID = doc.GenerateNewUIDBorrowerAccount();
            borrower->FirstName = QStringLiteral("Borrower %1").arg(b);
            borrower->SetUserIcon(PictureFixtures::banded(20 + b, 20));
            borrowers << borrower;
        }
        doc.SetBorrowers(borrowers);
        QList<LibraryContents::LoanPtr> loans;
        for (int l = 0; l < 8; ++l) {
            auto loan = std::make_shared<TK3BorrowRecord>();
            loan->UniqueID = doc.GenerateNewUIDBorrowRecord();
            loan->ParentItemUID = ids.at(l % ids.size());
            loan->ParentBorrowerUID = borrowers.at(l % 3)->UniqueID;
            loans << loan;
        }
        doc.SetBorrowRecords(loans);
        QList<LibraryContents::CollectionPtr> collections = doc.xCollections();
        auto smart = std::make_shared<TK3Collection>(QStringLiteral("Genres"));
        smart->UniqueID = doc.GenerateNewUIDCollection();
        for (int c = 0; c < 8; ++c) {
            smart->Conditions.append(TK3CollectionCondition(QStringLiteral("Genre"), TK3CollectionCondition::Contains,
                                                            QStringLiteral("Genre %1").arg(c)));
            smart->Columns.append(TK3CollectionColumn(c % 2 ? QStringLiteral("Genre") : QStringLiteral("Title"), 80 + c));
        }
        smart->SmartMatchAllConditions = false;
        collections << smart;
        doc.SetCollections(collections);
        return doc.WriteDocumentFile(FolderItem(file), {}, false);
    }

    // "lib.tk3", a library of writeLibrary of that many items, written once for the class and
    // copied; records, when asked, gets recordsOf of it (the copy's bytes are the written one's).
    // Empty when it could not be made.
    QString libraryOf(int items, QStringList* records = nullptr)
    {
        static QTemporaryDir made;
        static QHash<int, QStringList> recordsMade;
        const QString written = made.filePath(QStringLiteral("%1.tk3").arg(items));
        if (!QFileInfo::exists(written)) {
            if (!made.isValid() || !writeLibrary(written, items)) {
                QFile::remove(written);
                return QString();
            }
            recordsMade.insert(items, recordsOf(written));
        }
        const QString file = path(QStringLiteral("lib.tk3"));
        QFile::remove(file);
        if (!QFile::copy(written, file))
            return QString();
        if (records)
            *records = recordsMade.value(items);
        return file;
    }

    static constexpr const char* kRecordTables[] = {
        "EntireInventory", "ItemFields", "ItemCredits", "ItemProperties", "ItemGeneralValues", "ItemReviews",
        "ItemMusicTracks", "BorrowerAccounts", "BorrowRecords", "Collections", "CollectionConditions",
        "CollectionColumns"};

    // Every row of the library's tables but Configuration, table by table, as text with blobs in
    // hex, sorted within its table: two files of the same lines hold the same library. A table
    // that cannot be read gives a line of its error.
    static QStringList recordsOf(const QString& file)
    {
        QStringList lines;
        Database db;
        if (!db.open(file, Database::OpenMode::ReadOnly))
            return {db.errorMessage()};
        for (const char* table : kRecordTables) {
            QStringList rows;
            RowSet rs = db.select(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
            // "|Name=" of each column, made once for the table.
            QStringList heads;
            for (int c = 0; c < rs.columnCount(); ++c)
                heads << QLatin1Char('|') + rs.columnName(c) + QLatin1Char('=');
            for (; !rs.atEnd(); rs.next()) {
                QString line = QLatin1String(table);
                for (int c = 0; c < rs.columnCount(); ++c) {
                    line += heads.at(c);
                    // Each value as QVariant::toString gives it; blobs in hex.
                    switch (rs.type(c)) {
                    case RowSet::ColumnType::Integer:
                        line += QString::number(rs.integer(c));
                        break;
                    case RowSet::ColumnType::Text:
                        line += rs.text(c);
                        break;
                    case RowSet::ColumnType::Blob:
                        line += QLatin1String(rs.blob(c).toHex());
                        break;
                    case RowSet::ColumnType::Null:
                        break;
                    default:
                        line += rs.value(c).toString();
                    }
                }
                rows << line;
            }
            if (rs.hasError())
                rows << QLatin1String(table) + QStringLiteral(" unread: ") + rs.errorMessage();
            rows.sort();
            lines += rows;
        }
        return lines;
    }

    // Table made a view of its rows under another name (the same columns and rows), with rest
    // after its SELECT.
    static QString viewOf(const QString& table, const QString& rest = QString())
    {
        return QStringLiteral("ALTER TABLE %1 RENAME TO %1_data; CREATE VIEW %1 AS SELECT * FROM %1_data %2;")
            .arg(table, rest);
    }

    // The refusal of a table's read, as its message's detail gives it.
    static QString unreadable(const QString& table, const QString& reason)
    {
        return QStringLiteral("Its table \"%1\" cannot be read (%2). The file has not been changed.").arg(table, reason);
    }

    // Opens file in a window that must refuse it with that detail (a headline that the file could
    // not be opened) or, for a detail of "not valid", with the message of a file that is no
    // library, and leave it byte for byte.
    void verifyRefused(const QString& file, const QString& detail)
    {
        const QByteArray before = bytes(file);
        auto window = std::make_unique<wndLibrary>();
        QSignalSpy closed(window.get(), &WindowQOZ::closedQOZ);
        window->LoadFile(FolderItem(file));
        QCOMPARE(mMessages.size(), 1);
        const QString name = FolderItem(file).displayName();
        if (detail == QLatin1String("not valid")) {
            QCOMPARE(mMessages.first().headline,
                     QStringLiteral("The database \"%1\" is not a valid Stackhaven 3 database.").arg(name));
        } else {
            QCOMPARE(mMessages.first().headline, QStringLiteral("The database \"%1\" could not be opened.").arg(name));
            QCOMPARE(mMessages.first().detail, detail);
        }
        QCOMPARE(mMessages.first().parent, window.get());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!window->FullyLoaded);
        QVERIFY(window->Document().xInventoryItems().isEmpty());
        QCOMPARE(bytes(file), before);
    }

    std::unique_ptr<wndLibrary> openWindow(const QString& file)
    {
        auto window = std::make_unique<wndLibrary>();
        window->LoadFile(file.isEmpty() ? FolderItem() : FolderItem(file));
        return window;
    }

    // Every field of every stored window state, an entry a line, as the settings file gives them
    // back: the settings are saved and read again first.
    static QStringList storedWindowStates()
    {
        CorePreferences::Save();
        QStringList lines;
        for (const Dictionary& dict : CorePreferences::GetPrefsDictionariesValue(QStringLiteral("WindowMainData"))) {
            const WindowPrefsMain s(dict);
            QStringList fields{s.FilePath, s.LastViewedCollectionUID, s.CalendarUID};
            for (const qint64 n : {s.X, s.Y, s.Width, s.Height, s.DivLeft, s.DivMain, s.DivVert, s.ToolbarViewMode,
                                   s.ToolbarViewSize, s.LibraryViewMode, s.GallerySize})
                fields << QString::number(n);
            for (const bool b : {s.ToolbarHidden, s.Fresh, s.ShowCollectionCounts, s.ShowDuplicates, s.ShowGridlines,
                                 s.ShowLinksToWeb, s.UseSmallIconsCollections, s.ShowStatusBar, s.ShowCustomItemImages})
                fields << QString::number(int(b));
            lines << fields.join(QLatin1Char('|'));
        }
        return lines;
    }

    // The stored window state of the document at file, as the settings file gives it back; a
    // fresh one when it has none.
    static WindowPrefsMain storedStateOf(const QString& file)
    {
        CorePreferences::Save();
        const QString canonical = QFileInfo(file).canonicalFilePath();
        for (const Dictionary& dict : CorePreferences::GetPrefsDictionariesValue(QStringLiteral("WindowMainData"))) {
            const WindowPrefsMain entry(dict);
            if (QFileInfo(entry.FilePath).canonicalFilePath() == canonical)
                return entry;
        }
        return WindowPrefsMain();
    }

    // Closes the window as its close button does, a save question answered Don't Save.
    static void closeUnasked(wndLibrary& window)
    {
        auto previous = wndLibrary::SetSaveQuestionPresenter([](wndLibrary*) { return wndLibrary::SaveQuestionAnswer::DontSave; });
        window.show();
        window.close();
        wndLibrary::SetSaveQuestionPresenter(previous);
        QVERIFY(window.ClosedForSureQOZ);
    }

    // A library window on the file, its deferred set-up run to its end: the place it opens at.
    std::unique_ptr<wndLibrary> openWindowPlaced(const QString& file)
    {
        auto window = openWindow(file);
        if (!window->FullyLoaded
            || !QTest::qWaitFor([&] { return window->isVisible() && !window->tmrFullyLoaded->isActive(); }, 10000))
            return nullptr;
        return window;
    }

    static QRect placeOf(const wndLibrary& window)
    {
        return QRect(int(window.Left()), int(window.Top()), int(window.Width()), int(window.Height()));
    }

    // The item editors of the library windows, opened and saved as the application wires them,
    // until the guard returned ends; the editors left open are closed then.
    static auto itemEditorsAsTheProgramWiresThem()
    {
        LibraryItemEditors::SetHooks();
        LibraryItemEditors::SetSaveHooks();
        return qScopeGuard([] {
            for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
                delete editor;
            wndLibrary::ChildWindowHooks() = wndLibrary::OperationWindowHooks();
            LibraryItemEditors::ClearSaveHooks();
        });
    }

    // Leaves work unsaved in the window, which shows a file of one item "Kept": its library's own
    // change ("own", the title made "Mine"), "Zq" typed at the end of the title in the item's
    // editor ("editor"), a new item's editor given the title "Zq" ("new item"), or nothing
    // ("none"). The editor that holds the work, if any; saved: the titles a save of it writes.
    static wndItemDetails* leaveUnsaved(wndLibrary& window, const QString& work, QStringList& saved)
    {
        saved = {QStringLiteral("Kept")};
        if (work == QLatin1String("own")) {
            window.Document().xInventoryItems().first()->Title = QStringLiteral("Mine");
            window.SetContentsChanged(true);
            saved = {QStringLiteral("Mine")};
        }
        if (work != QLatin1String("editor") && work != QLatin1String("new item"))
            return nullptr;
        wndItemDetails* editor = nullptr;
        if (work == QLatin1String("editor")) {
            editor = LibraryItemEditors::EditorOf(window, window.Document().xInventoryItems().first());
            saved = {QStringLiteral("KeptZq")};
        } else {
            window.ItemAdd(TK3Record::KindBook);
            editor = wndItemDetails::OpenItemEditors(&window).value(0);
            saved = {QStringLiteral("Kept"), QStringLiteral("Zq")};
        }
        auto* title = editor ? editor->findChild<QLineEdit*>(QStringLiteral("txtTitle")) : nullptr;
        if (!title)
            return nullptr;
        QTest::keyClick(title, Qt::Key_End);
        QTest::keyClicks(title, QStringLiteral("Zq"));
        return editor;
    }

    // Two Auto Save ticks on the window's file "lib.tk3" of one item "Kept", after the work is
    // left unsaved and the file changed as the row says: work at stake is saved with a file only
    // touched or copied, held back and told once with a file changed; a window with nothing
    // unsaved holds back without a read and without a word.
    void autoSaveTicksOver(wndLibrary& window, const QString& file, const QString& work,
                           const std::function<void(const QString&)>& changeFile)
    {
        QFETCH(QString, change);
        QFETCH(bool, changed);
        const auto unhook = itemEditorsAsTheProgramWiresThem();
        QStringList saved;
        wndItemDetails* editor = leaveUnsaved(window, work, saved);
        QCOMPARE(editor != nullptr, work == QLatin1String("editor") || work == QLatin1String("new item"));
        if (editor) {
            QVERIFY(editor->Changed());
            QVERIFY(!window.ContentsChanged());
        }
        const bool unsaved = work != QLatin1String("none");
        if (change != QLatin1String("left alone")) {
            changeFile(QStringLiteral("Theirs"));
            QVERIFY(!(FolderItem(file).diskStamp() == window.Document().FileStamp));
        }
        const QByteArray before = bytes(file);
        const QStringList titlesBefore = readBySQLite(file);
        const bool saves = unsaved ? !changed : change == QLatin1String("left alone");

        TestSupport::FileReads reads(file);
        QVERIFY(reads.watching());
        QCOMPARE(window.AutoSaveDocument(), saves);
        // Held back: read to be judged only when there is work at stake.
        if (!saves)
            QCOMPARE(reads.readSince(), unsaved);
        QCOMPARE(window.AutoSaveDocument(), saves);
        if (!saves) {
            QVERIFY(!reads.readSince());
            QCOMPARE(bytes(file), before);
        }
        QCOMPARE(readBySQLite(file), unsaved && !changed ? QStringList{QStringLiteral("ok")} + saved : titlesBefore);
        QVERIFY(mWarningDetails.isEmpty());
        QCOMPARE(mMessages.size(), unsaved && changed ? 1 : 0);
        if (!mMessages.isEmpty()) {
            QCOMPARE(mMessages.first().headline, QStringLiteral("Auto Save did not save \"lib.tk3\"."));
            QCOMPARE(mMessages.first().detail, QStringLiteral("The file was changed by another program since this window "
                                                              "read it. Choose File > Save to decide what to keep."));
        }
        if (editor)
            QCOMPARE(editor->Changed(), changed);
        QCOMPARE(window.ContentsChanged(), work == QLatin1String("own") && changed);
        if (!unsaved || !changed)
            return;
        // File > Save asks, and Save Anyway writes the work Auto Save held back.
        mWarningReply = wndSaveWarning::ReplySaveAnyway;
        window.PerformSaveDBAction();
        QCOMPARE(mWarningDetails.size(), 1);
        QCOMPARE(readBySQLite(file), QStringList{QStringLiteral("ok")} + saved);
        if (editor)
            QVERIFY(!editor->Changed());
        QVERIFY(!window.ContentsChanged());
        QCOMPARE(mMessages.size(), 1);
    }

    // Only an item editor's edit unsaved, Auto Save ticks twice on a file it must not write: the
    // document shown in another window too, a read-only file, a ".bak" name whose ".tk3" name is
    // another file, a file another program holds open. Nothing is written and the window is told
    // why once.
    void autoSaveHoldsBackTheEditorsEdits(const QString& hold)
    {
        const bool bak = hold == QLatin1String(".bak name");
        const QString file = makeDocument(bak ? QStringLiteral("lib.bak") : QStringLiteral("lib.tk3"));
        const QString tk3 = bak ? makeDocument(QStringLiteral("lib.tk3")) : file;
        using Program = TestSupport::OtherSQLiteProgram;
        std::optional<Program> holder;
        if (hold == QLatin1String("held by another program")) {
            QVERIFY(Program(file, "PRAGMA journal_mode=WAL;", Program::End::Close).ok());
            QVERIFY(holder.emplace(file, "SELECT count(*) FROM ItemFields;", Program::End::StayOpen).ok());
        }
        auto window = openWindow(file);
        std::unique_ptr<wndLibrary> other;
        if (hold == QLatin1String("another window"))
            other = openWindow(file);
        const auto unhook = itemEditorsAsTheProgramWiresThem();
        QStringList saved;
        wndItemDetails* editor = leaveUnsaved(*window, QStringLiteral("editor"), saved);
        QVERIFY(editor && editor->Changed());
        QVERIFY(!window->ContentsChanged());
        const QString why = hold == QLatin1String("another window") ? QStringLiteral("The database \"lib.tk3\" is open in the window")
                            : hold == QLatin1String("read-only")    ? QStringLiteral("You do not have permission")
                            : bak ? QStringLiteral("Saving it would replace the file \"lib.tk3\".")
                                  : QStringLiteral("The database \"lib.tk3\" is open in another program.");
        const QByteArray fileBefore = bytes(file);
        const QByteArray tk3Before = bytes(tk3);
        const auto ticks = [&] {
            for (int tick = 0; tick < 2; ++tick)
                QVERIFY(!window->AutoSaveDocument());
            QCOMPARE(bytes(file), fileBefore);
            QCOMPARE(bytes(tk3), tk3Before);
            QVERIFY(editor->Changed());
            QCOMPARE(mMessages.size(), 1);
            QCOMPARE(mMessages.first().headline,
                     QStringLiteral("Auto Save did not save \"%1\".").arg(QFileInfo(file).fileName()));
            QVERIFY2(mMessages.first().detail.startsWith(why), qPrintable(mMessages.first().detail));
        };
        if (hold != QLatin1String("read-only")) {
            ticks();
            return;
        }
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        TestSupport::GiveToUnprivileged(mDir->path());
        QVERIFY(TestSupport::RunUnprivileged(ticks));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

private slots:
    void init()
    {
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
        CorePreferences::ResetForTesting();
        CorePreferences::SetStore(std::make_shared<SettingsStore>(path(QStringLiteral("settings.xml"))));
        LocalPreferences::winMainPrefs.clear();
        mRecent = std::make_unique<AppRecentFiles>();
        mRecent->InstallAsRecentFiles();
        LocalPreferences::InstallPreferencesHooks();
        CoreAutoComplete::SetupDefaults();
        CorePreferences::Load();
        mMessages.clear();
        mPreviousPresenter =
            CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) { mMessages.append(m); });
    }

    void cleanup()
    {
        wndLibrary::SetReplaceQuestionPresenter(nullptr);
        wndLibrary::SetSaveWarningPresenter(nullptr);
        mReplaceAsked.clear();
        mReplaceAnswer = false;
        mWarningDetails.clear();
        mWarningReply = wndSaveWarning::ReplyNone;
        CoreBasicUI::SetMsgBoxPresenter(mPreviousPresenter);
        wndLibrary::FirstImportCandidatesHook = nullptr;
        wndLibrary::AddressBookHook = nullptr;
        CorePreferences::ResetForTesting();
        CorePreferences::SetStore(nullptr);
        LocalPreferences::SetRecentFilesHooks({});
        LocalPreferences::winMainPrefs.clear();
        mRecent.reset();
        mDir.reset();
    }

    // --- Opening ------------------------------------------------------------------------------

    void refusedFileClosesOnlyItsWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("script"); // the tables of a foreign SQLite database
        QTest::newRow("foreign SQLite database") << "foreign" << "CREATE TABLE Ledger (Amount REAL)";
        // Tables of a library's names without the columns of the library's tables.
        QTest::newRow("foreign Configuration and Notes")
            << "foreign"
            << "CREATE TABLE Configuration(key TEXT, value TEXT); INSERT INTO Configuration VALUES('theme', 'dark');"
               "CREATE TABLE Notes(id INTEGER PRIMARY KEY, body TEXT);"
               "INSERT INTO Notes(body) VALUES('my important note');";
        QTest::newRow("foreign Collections and Items")
            << "foreign"
            << "CREATE TABLE Collections(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO Collections(name) VALUES('Stamps');"
               "CREATE TABLE Items(id INTEGER PRIMARY KEY, title TEXT); INSERT INTO Items(title) VALUES('Penny Black');";
        QTest::newRow("foreign with every library name, no UniqueID")
            << "foreign"
            << "CREATE TABLE EntireInventory(id, RecordType); CREATE TABLE ItemFields(ParentRecordUID, Name, Value);"
               "CREATE TABLE BorrowRecords(id); CREATE TABLE Collections(id); CREATE TABLE Configuration(id);"
               "INSERT INTO EntireInventory VALUES(1, 0);";
        // A table of a library name with UniqueID and columns the library does not write.
        QTest::newRow("Configuration with UniqueID and Notes")
            << "foreign"
            << "CREATE TABLE Configuration(UniqueID INTEGER PRIMARY KEY, theme TEXT);"
               "INSERT INTO Configuration VALUES(1, 'dark');"
               "CREATE TABLE Notes(id INTEGER PRIMARY KEY, body TEXT);"
               "INSERT INTO Notes(body) VALUES('my important note');";
        QTest::newRow("Collections with UniqueID and Title, and Items")
            << "foreign"
            << "CREATE TABLE Collections(UniqueID TEXT, Title TEXT); INSERT INTO Collections VALUES('c1', 'Stamps');"
               "CREATE TABLE Items(id INTEGER PRIMARY KEY, title TEXT); INSERT INTO Items(title) VALUES('Penny Black');";
        QTest::newRow("BorrowerAccounts of other columns, and Contacts")
            << "foreign"
            << "CREATE TABLE BorrowerAccounts(UniqueID, FullName, Phone);"
               "INSERT INTO BorrowerAccounts VALUES('b1', 'Ada Byron', '555 0100');"
               "CREATE TABLE Contacts(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO Contacts(name) VALUES('Ada');";
        QTest::newRow("Collections with UniqueID and Title alone")
            << "foreign" << "CREATE TABLE Collections(UniqueID, Title); INSERT INTO Collections VALUES('c1', 'Stamps');";
        // Library columns, but nothing of a library read and a table of another program beside them.
        // (Without FieldOrder its Collections could not be read in order, which refuses the open by
        // the unreadable-table rule before this one is asked.)
        QTest::newRow("Collections with UniqueID and Name, and Items")
            << "foreign"
            << "CREATE TABLE Collections(UniqueID, Name, FieldOrder); INSERT INTO Collections VALUES('c1', 'Stamps', 1);"
               "CREATE TABLE Items(id INTEGER PRIMARY KEY, title TEXT); INSERT INTO Items(title) VALUES('Penny Black');";
        QTest::newRow("empty library given a table of another tool")
            << "library" << "CREATE TABLE Notes(id INTEGER PRIMARY KEY, body TEXT); INSERT INTO Notes(body) VALUES('x');";
        QTest::newRow("not a database") << "text" << "";
        QTest::newRow("older format") << "older" << "";
    }

    void refusedFileClosesOnlyItsWindow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, script);
        QString file;
        if (kind == QLatin1String("foreign")) {
            file = path(QStringLiteral("Accounts.tk3"));
            Database db;
            QVERIFY(db.open(file));
            QVERIFY2(db.executeScript(script), qPrintable(db.errorMessage()));
            db.close();
        } else if (kind == QLatin1String("library")) {
            file = path(QStringLiteral("Accounts.tk3"));
            QVERIFY(TestSupport::writeBooks(file, {}));
            changeOnDisk(file, script);
        } else {
            file = path(kind == QLatin1String("older") ? QStringLiteral("Old Library.skdb")
                                                        : QStringLiteral("Notes.tk3"));
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("just some text, no database here\n");
        }
        const QByteArray before = [&] {
            QFile in(file);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        }();

        // Another window with unsaved work stays open and changed.
        auto other = openWindow(QString());
        other->show();
        other->SetContentsChanged(true);

        auto window = std::make_unique<wndLibrary>();
        QSignalSpy closed(window.get(), &WindowQOZ::closedQOZ);
        window->LoadFile(FolderItem(file));

        QCOMPARE(mMessages.size(), 1);
        const QString name = FolderItem(file).displayName();
        QCOMPARE(mMessages.first().headline,
                 QStringLiteral("The database \"%1\" is not a valid Stackhaven 3 database.").arg(name));
        QVERIFY(mMessages.first().detail.startsWith(QStringLiteral("Please choose another file.")));
        QCOMPARE(mMessages.first().parent, window.get());
        QVERIFY(mMessages.first().asSheet);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->ContentsChanged());
        QVERIFY(!window->FullyLoaded);

        QVERIFY(other->isVisible());
        QVERIFY(other->ContentsChanged());
        // The refused file is left as it was, and no tables were added to a foreign database.
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), before);
    }

    // IDs repeated in a document (two documents merged by another program, a row copied). Two items
    // of one ID, or two without one, are refused at the open: their field and part rows name them
    // alike, so what is stored for each cannot be told apart. One item without an ID, and repeated
    // loan, borrower or collection IDs, are repaired: the document opens and saves whole.
    void repeatedIDs_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("refusal"); // the message's detail; empty: the document opens
        QTest::addColumn<QString>("loans");   // each saved loan's item and borrower, as linked
        const QString linked = QStringLiteral("Lantern & Forest:Borrower B1 / Pixelwave Smart Watch M219:Borrower B2 / "
                                              "Signed Teapot:Borrower B1 / Lantern & Forest:Borrower B2");
        const QString lantern = QStringLiteral("1E398F1012BD4ACEBAECBD389BE4BCFC");
        const QString watch = QStringLiteral("7D0C1F8E2B0A4E7A9C1D2E3F4A5B6C7D");
        const QString told = QStringLiteral("; what is stored for them cannot be told apart. The file has not been changed.");
        QString rename;
        for (const char* table : {"ItemFields", "ItemCredits", "ItemReviews", "ItemProperties", "ItemGeneralValues",
                                  "ItemMusicTracks"})
            rename += QStringLiteral("UPDATE %1 SET ParentRecordUID = '%3' WHERE ParentRecordUID = '%2';")
                          .arg(QLatin1String(table), watch, lantern);
        QTest::newRow("two items with their rows")
            << QStringLiteral("UPDATE EntireInventory SET UniqueID = '%2' WHERE UniqueID = '%1';").arg(watch, lantern) + rename
            << QStringLiteral("Two items in it have the ID ") + lantern + told << "";
        QTest::newRow("two items, one ID in other letters")
            << QStringLiteral("UPDATE EntireInventory SET UniqueID = lower('%2') WHERE UniqueID = '%1';").arg(watch, lantern)
            << QStringLiteral("Two items in it have the ID ") + lantern.toLower() + told << "";
        QTest::newRow("two items with no ID")
            << QStringLiteral("UPDATE EntireInventory SET UniqueID = NULL WHERE UniqueID IN ('%1', '%2');").arg(watch, lantern)
            << QStringLiteral("Two items in it have no ID") + told << "";
        QTest::newRow("one item with no ID")
            << QStringLiteral("UPDATE EntireInventory SET UniqueID = '' WHERE UniqueID = '%1';"
                              "UPDATE ItemFields SET ParentRecordUID = '' WHERE ParentRecordUID = '%1';").arg(watch)
            << "" << QString(linked).replace(QLatin1String("Pixelwave Smart Watch M219"), QLatin1String("-"));
        QTest::newRow("four loans of one ID") << "UPDATE BorrowRecords SET UniqueID = 'L1';" << "" << linked;
        // The later borrower keeps the ID, and the loans that name it.
        QTest::newRow("two borrowers of one ID") << "UPDATE BorrowerAccounts SET UniqueID = 'B1' WHERE UniqueID = 'B2';"
                                                 << ""
                                                 << "Lantern & Forest:Borrower B2 / Pixelwave Smart Watch M219:- / "
                                                    "Signed Teapot:Borrower B2 / Lantern & Forest:-";
        QTest::newRow("two collections of one ID") << "UPDATE Collections SET UniqueID = 'C-SHELF' WHERE UniqueID = 'C-BOX';"
                                                   << "" << linked;
        QTest::newRow("as written") << "" << "" << linked;
    }

    void repeatedIDs()
    {
        QFETCH(QString, script);
        QFETCH(QString, refusal);
        QFETCH(QString, loans);
        const QString file = path(QStringLiteral("Merged.tk3"));
        {
            LibraryDocument doc;
            QVERIFY(doc.LoadFile(FolderItem()));
            auto item = [&](qint64 kind, const QString& id, const QString& title, const QString& format) {
                auto i = std::make_shared<TK3Record>(kind);
                i->UniqueID = id;
                i->Title = title;
                i->MediaFormat = format;
                doc.AddItem(i);
                return i;
            };
            auto album = item(TK3Record::KindMusic, QStringLiteral("1E398F1012BD4ACEBAECBD389BE4BCFC"),
                              QStringLiteral("Lantern & Forest"), QStringLiteral("MP3 Download"));
            for (int t = 1; t <= 11; ++t) {
                TK3RecordMusicTrack track;
                track.Name = QStringLiteral("Track %1").arg(t);
                album->z_MusicTracks.append(track);
            }
            item(TK3Record::KindElectronics, QStringLiteral("7D0C1F8E2B0A4E7A9C1D2E3F4A5B6C7D"),
                 QStringLiteral("Pixelwave Smart Watch M219"), QStringLiteral("Boxed"));
            item(TK3Record::KindMiscellaneous, QStringLiteral("A0B1C2D3E4F5061728394A5B6C7D8E9F"),
                 QStringLiteral("Signed Teapot"), QString());
            QList<LibraryContents::BorrowerPtr> borrowers;
            for (const char* id : {"B1", "B2"}) {
                auto b = std::make_shared<TK3BorrowerAccount>();
                b->UniqueID = QLatin1String(id);
                b->FirstName = QStringLiteral("Borrower ") + QLatin1String(id);
                borrowers << b;
            }
            doc.SetBorrowers(borrowers);
            QList<LibraryContents::LoanPtr> loans;
            const QStringList itemIDs = {"1E398F1012BD4ACEBAECBD389BE4BCFC", "7D0C1F8E2B0A4E7A9C1D2E3F4A5B6C7D",
                                         "A0B1C2D3E4F5061728394A5B6C7D8E9F", "1E398F1012BD4ACEBAECBD389BE4BCFC"};
            for (int l = 0; l < 4; ++l) {
                auto loan = std::make_shared<TK3BorrowRecord>();
                loan->UniqueID = QStringLiteral("L%1").arg(l + 1);
                loan->ParentItemUID = itemIDs.at(l);
                loan->ParentBorrowerUID = l % 2 ? QStringLiteral("B2") : QStringLiteral("B1");
                loans << loan;
            }
            doc.SetBorrowRecords(loans);
            QList<LibraryContents::CollectionPtr> collections = doc.xCollections();
            for (const char* id : {"C-SHELF", "C-BOX"}) {
                auto c = std::make_shared<TK3Collection>(QLatin1String(id).mid(2));
                c->UniqueID = QLatin1String(id);
                c->MemberUIDs = {QStringLiteral("A0B1C2D3E4F5061728394A5B6C7D8E9F")};
                collections << c;
            }
            doc.SetCollections(collections);
            QVERIFY(doc.WriteDocumentFile(FolderItem(file), {}, false));
        }
        changeOnDisk(file, script);
        if (!refusal.isEmpty()) {
            verifyRefused(file, refusal);
            return;
        }

        auto window = openWindow(file);
        QVERIFY(mMessages.isEmpty());
        QVERIFY(window->FullyLoaded);
        saveChanged(*window, file);

        // Every record saved, each under an ID of its own, with its own values and links.
        Database db;
        QVERIFY(db.open(file, Database::OpenMode::ReadOnly));
        auto value = [&](const QString& sql) { return db.selectValue(sql).toString(); };
        for (const QString table : {"EntireInventory", "BorrowRecords", "BorrowerAccounts", "Collections"}) {
            QCOMPARE(value(QStringLiteral("SELECT count(DISTINCT lower(UniqueID)) = count(*) AND min(length(UniqueID)) > 0 "
                                          "FROM %1").arg(table)), QStringLiteral("1"));
        }
        QCOMPARE(value("SELECT count(*) FROM EntireInventory"), QStringLiteral("3"));
        QCOMPARE(value("SELECT group_concat(t, ' / ') FROM (SELECT i.RecordType || ':' || f.Value || ':' || "
                       "ifnull((SELECT m.Value FROM ItemFields m WHERE m.ParentRecordUID = i.UniqueID AND "
                       "m.Name = 'MediaFormat'), '') || ':' || (SELECT count(*) FROM ItemMusicTracks k WHERE "
                       "k.ParentRecordUID = i.UniqueID) AS t FROM EntireInventory i JOIN ItemFields f ON "
                       "f.ParentRecordUID = i.UniqueID AND f.Name = 'Title' ORDER BY f.Value)"),
                 QStringLiteral("3:Lantern & Forest:MP3 Download:11 / 4:Pixelwave Smart Watch M219:Boxed:0 / "
                                "7:Signed Teapot::0"));
        QCOMPARE(value("SELECT count(*) FROM BorrowRecords"), QStringLiteral("4"));
        QCOMPARE(value("SELECT group_concat(t, ' / ') FROM (SELECT ifnull(f.Value, '-') || ':' || ifnull(b.FirstName, '-') "
                       "AS t FROM BorrowRecords l LEFT JOIN ItemFields f ON f.ParentRecordUID = l.ParentItemUID "
                       "AND f.Name = 'Title' LEFT JOIN BorrowerAccounts b ON b.UniqueID = l.ParentBorrowerUID "
                       "ORDER BY l.RawID)"),
                 loans);
        QCOMPARE(value("SELECT count(*) FROM BorrowerAccounts"), QStringLiteral("2"));
        QCOMPARE(value("SELECT count(*) FROM Collections WHERE Name IN ('SHELF', 'BOX')"), QStringLiteral("2"));
    }

    // A library that lacks some of its tables (an older or a trimmed document) opens with its items,
    // and its save writes them into a whole library.
    void libraryLackingTablesOpens_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("road"); // "save": File > Save; "auto": one Auto Save tick, nothing changed
        const QStringList books{"Dune", "Emma", "Ulysses"};
        const QString allTables = QStringLiteral(
            "ALTER TABLE Configuration RENAME COLUMN UniqueID TO UNIQUEID;"
            "ALTER TABLE EntireInventory RENAME COLUMN UniqueID TO uniqueid;"
            "ALTER TABLE ItemFields RENAME COLUMN UniqueID TO uNiQuEiD;"
            "ALTER TABLE Collections RENAME COLUMN UniqueID TO uniqueID;"
            "ALTER TABLE BorrowerAccounts RENAME COLUMN UniqueID TO UNIQUEid;");
        const struct {
            const char* name;
            QString script;
            QStringList titles;
        } libraries[] = {
            {"as written", QString(), books},
            {"without ItemCredits and BorrowRecords", "DROP TABLE ItemCredits; DROP TABLE BorrowRecords;", books},
            {"item tables alone",
             "DROP TABLE Configuration; DROP TABLE Collections; DROP TABLE CollectionConditions;"
             "DROP TABLE CollectionColumns; DROP TABLE BorrowerAccounts; DROP TABLE BorrowRecords;"
             "DROP TABLE ItemCredits; DROP TABLE ItemReviews; DROP TABLE ItemProperties;"
             "DROP TABLE ItemGeneralValues; DROP TABLE ItemMusicTracks;",
             books},
            {"UniqueID in other letters", "ALTER TABLE EntireInventory RENAME COLUMN UniqueID TO uniqueid;", books},
            {"every UniqueID in other letters", allTables, books},
            {"a Collections column of its own", "ALTER TABLE Collections ADD COLUMN Color TEXT;", books},
            {"a table of another name beside the items",
             "CREATE TABLE Notes(id INTEGER PRIMARY KEY, body TEXT); INSERT INTO Notes(body) VALUES('a note');", books},
            {"a new empty library", QString(), {}},
        };
        for (const auto& library : libraries) {
            for (const char* road : {"save", "auto"})
                QTest::addRow("%s, %s", library.name, road) << library.script << library.titles << QString::fromLatin1(road);
        }
    }

    void libraryLackingTablesOpens()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, titles);
        QFETCH(QString, road);
        const QString file = path(QStringLiteral("Trimmed.tk3"));
        QVERIFY(TestSupport::writeBooks(file, titles));
        changeOnDisk(file, script);
        auto window = openWindow(file);
        QVERIFY(mMessages.isEmpty());
        QVERIFY(window->FullyLoaded);
        QStringList shown;
        for (const auto& item : window->Document().xInventoryItems())
            shown << item->Title;
        shown.sort();
        QCOMPARE(shown, titles);
        saveSoundlyBy(*window, file, road);
        if (QTest::currentTestFailed())
            return;
        Database db;
        QVERIFY(db.open(file, Database::OpenMode::ReadOnly));
        QCOMPARE(db.selectValue(QStringLiteral("SELECT ifnull(group_concat(Value, ','), '') FROM (SELECT Value FROM "
                                               "ItemFields WHERE Name = 'Title' ORDER BY Value)")).toString(),
                 titles.join(u','));
        // The library's thirteen tables, and no other.
        QStringList tables;
        for (RowSet rows = db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
             !rows.atEnd(); rows.next())
            tables << rows.text(0);
        QStringList library = TK3DatabaseQOZ::TableNames();
        library.sort();
        QCOMPARE(tables, library);
    }

    // A document whose field rows another program gave no type code, or a code of another kind:
    // opened in a window, another item edited and saved, the item keeps every value it was written
    // with. Each row's change is made to the file before it is opened.
    void fieldRowCodesKeepTheirValuesThroughASave_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("saved"); // rows of the item saved otherwise than written
        QTest::newRow("fixture unchanged") << "" << "" << QStringList();
        QTest::newRow("no Type column") << "ALTER TABLE ItemFields DROP COLUMN Type" << "" << QStringList();
        QTest::newRow("Type NULL") << "UPDATE ItemFields SET Type = NULL" << "" << QStringList();
        QTest::newRow("Type 0") << "UPDATE ItemFields SET Type = 0" << "" << QStringList();
        QTest::newRow("Type 99") << "UPDATE ItemFields SET Type = 99" << "" << QStringList();
        QTest::newRow("codes stored as text") << "UPDATE ItemFields SET Type = CAST(Type AS TEXT)" << ""
                                              << QStringList();
        QTest::newRow("Title of Type 3") << "UPDATE ItemFields SET Type = 3 WHERE Name = 'Title'" << ""
                                         << QStringList();
        QTest::newRow("Genre of Type 5") << "UPDATE ItemFields SET Type = 5 WHERE Name = 'Genre'" << ""
                                         << QStringList();
        QTest::newRow("ProductImage of Type 8") << "UPDATE ItemFields SET Type = 8 WHERE Name = 'ProductImage'"
                                                << "" << QStringList();
        QTest::newRow("DateAdded of Type 3") << "UPDATE ItemFields SET Type = 3 WHERE Name = 'DateAdded'" << ""
                                             << QStringList();
        QTest::newRow("LinkToFile of Type 8") << "UPDATE ItemFields SET Type = 8 WHERE Name = 'LinkToFile'" << ""
                                              << QStringList();
        QTest::newRow("Rental yes of Type 8")
            << "UPDATE ItemFields SET Type = 8, Value = 'yes' WHERE Name = 'Rental'" << "" << QStringList();
        QTest::newRow("Quantity 12 of Type 8")
            << "UPDATE ItemFields SET Type = 8, Value = '12' WHERE Name = 'Quantity'" << ""
            << QStringList{"Quantity|integer|3|12|"};
        QTest::newRow("Quantity lots of Type 3")
            << "UPDATE ItemFields SET Value = 'lots' WHERE Name = 'Quantity'" << ""
            << QStringList{"Quantity|integer|3|0|"};
        QTest::newRow("ListPrice of Type 8 under de_DE")
            << "UPDATE ItemFields SET Type = 8, Value = '12,5' WHERE Name = 'ListPrice'" << "de_DE" << QStringList();
    }

    void fieldRowCodesKeepTheirValuesThroughASave()
    {
        QFETCH(QString, change);
        QFETCH(QString, locale);
        QFETCH(QStringList, saved);
        std::optional<TestSupport::DefaultLocale> userLocale;
        if (!locale.isEmpty())
            userLocale.emplace(QLocale(locale));
        const QString file = path(QStringLiteral("Fields.tk3"));
        const QString linked = path(QStringLiteral("Trailer.txt"));
        {
            QFile out(linked);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("a trailer\n");
        }
        QString islandID;
        QString otherID;
        {
            LibraryDocument doc;
            QVERIFY(doc.LoadFile(FolderItem()));
            const auto island = TestSupport::addIsland(doc);
            islandID = island->UniqueID;
            island->Rental = true;
            island->ProductImage = EncodedPicture(PictureFixtures::banded(40, 30));
            island->LinkToFile = SmartFolderItemQOZ::Create(FolderItem(linked));
            auto other = std::make_shared<TK3Record>(TK3Record::KindBook);
            other->UniqueID = otherID = doc.GenerateNewUIDItem();
            other->Title = QStringLiteral("Lantern & Forest");
            doc.AddItem(other);
            QVERIFY(doc.WriteDocumentFile(FolderItem(file), {}, false));
        }
        const auto rowsOf = [&file](const QString& id) { return TestSupport::fieldRowsOf(file, id); };
        QStringList expected = rowsOf(islandID);
        QCOMPARE(expected.size(), 8);
        for (const QString& row : std::as_const(saved)) {
            const QString name = row.section(QLatin1Char('|'), 0, 0);
            for (QString& written : expected) {
                if (written.section(QLatin1Char('|'), 0, 0) == name)
                    written = row;
            }
        }
        changeOnDisk(file, change);

        auto window = openWindow(file);
        QVERIFY(mMessages.isEmpty());
        QVERIFY(window->FullyLoaded);
        QCOMPARE(window->Document().ItemWithID(islandID)->GetItemName(), QStringLiteral("Island of the River"));
        window->Document().ItemWithID(otherID)->Genre = QStringLiteral("Poetry");
        saveChanged(*window, file);

        {
            Database db;
            QVERIFY(db.open(file, Database::OpenMode::ReadOnly));
            QCOMPARE(db.selectValue(QStringLiteral("SELECT Value FROM ItemFields WHERE ParentRecordUID = ? "
                                                   "AND Name = 'Genre'"), {otherID}).toString(),
                     QStringLiteral("Poetry"));
        }
        QCOMPARE(rowsOf(islandID), expected);
    }

    // Library tables that SQLite cannot read whole (views of another program's making that call a
    // function or a collation this program lacks, or that stop on an error at a row): the open is
    // refused with the table's name and SQLite's message, and the file is left as it was. A table
    // that gives no row, an extra view and missing tables open and save whole.
    void unreadableTableRefusesTheOpen_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("refusal"); // the message's detail; empty: the library opens and saves whole
        for (const QString table : {"EntireInventory", "ItemFields", "Collections", "CollectionConditions",
                                    "CollectionColumns", "Configuration", "BorrowerAccounts", "BorrowRecords"}) {
            QTest::addRow("%s calling an unknown function", qPrintable(table))
                << viewOf(table, QStringLiteral("WHERE nosuchfunction(1) IS NULL"))
                << unreadable(table, QStringLiteral("no such function: nosuchfunction"));
            QTest::addRow("%s of an unknown collation", qPrintable(table))
                << viewOf(table, QStringLiteral("WHERE ifnull(UniqueID, '') || 'x' > '' COLLATE nosuchcollation"))
                << unreadable(table, QStringLiteral("no such collation sequence: nosuchcollation"));
            // At its 7th row, or its last where it has fewer (the one row of Configuration).
            QTest::addRow("%s stopping at its 7th row", qPrintable(table))
                << viewOf(table, QStringLiteral("WHERE CASE WHEN rowid = (SELECT max(r) FROM (SELECT rowid AS r FROM "
                                                "%1_data ORDER BY rowid LIMIT 7)) THEN abs(-9223372036854775807 - 1) "
                                                "ELSE 1 END").arg(table))
                << unreadable(table, QStringLiteral("integer overflow"));
        }
        QTest::newRow("Collections without FieldOrder") << "ALTER TABLE Collections DROP COLUMN FieldOrder;"
                                                        << unreadable(QStringLiteral("Collections"),
                                                                      QStringLiteral("no such column: FieldOrder"));
        QTest::newRow("empty CollectionColumns without FieldOrder")
            << "DELETE FROM CollectionColumns; ALTER TABLE CollectionColumns DROP COLUMN FieldOrder;" << "";
        QTest::newRow("an extra view calling an unknown function")
            << "CREATE VIEW Extra AS SELECT * FROM EntireInventory WHERE nosuchfunction(1) IS NULL;" << "";
        QTest::newRow("without ItemCredits and BorrowRecords") << "DROP TABLE ItemCredits; DROP TABLE BorrowRecords;"
                                                              << "";
        QTest::newRow("a damaged page of ItemFields") << "damage ItemFields" << "not valid";
        QTest::newRow("as made") << "" << "";
    }

    void unreadableTableRefusesTheOpen()
    {
        QFETCH(QString, script);
        QFETCH(QString, refusal);
        const QString file = libraryOf(12);
        QVERIFY(!file.isEmpty());
        if (script.startsWith(QLatin1String("damage "))) {
            // The first page of the table's tree overwritten: SQLite finds it corrupt as it reads.
            qint64 page = 0;
            qint64 root = 0;
            {
                Database db;
                QVERIFY(db.open(file, Database::OpenMode::ReadOnly));
                page = db.selectValue(QStringLiteral("PRAGMA page_size")).toLongLong();
                root = db.selectValue(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"),
                                      {script.mid(7)}).toLongLong();
            }
            QVERIFY(root > 1);
            QFile out(file);
            QVERIFY(out.open(QIODevice::ReadWrite));
            QVERIFY(out.seek((root - 1) * page));
            QCOMPARE(out.write(QByteArray(int(page), '\xA5')), page);
            script.clear();
        }
        changeOnDisk(file, script);
        if (!refusal.isEmpty()) {
            verifyRefused(file, refusal);
            return;
        }
        QStringList expected = recordsOf(file);
        expected.removeIf([](const QString& line) { return line.contains(QLatin1String(" unread: ")); });
        auto window = openWindow(file);
        QVERIFY(mMessages.isEmpty());
        QVERIFY(window->FullyLoaded);
        QCOMPARE(window->Document().xInventoryItems().size(), 12);
        saveChanged(*window, file);
        QCOMPARE(recordsOf(file), expected);
    }

    // Tables of the library that are views of their rows, or tables without rowids: each opens
    // whole, whatever the number of the library's readers, and every road of a save writes every
    // row back with its picture and icon bytes.
    void viewedTableSavesWhole_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("road"); // save, save as, copy, auto
        for (const int items : {12, 5000}) {
            for (const QString table : {"EntireInventory", "ItemFields", "ItemCredits", "ItemProperties",
                                        "ItemGeneralValues", "ItemReviews", "ItemMusicTracks"})
                QTest::addRow("%s as a view, %d items", qPrintable(table), items) << items << viewOf(table) << "save";
        }
        const QString withoutRowid = QStringLiteral(
            "CREATE TABLE ItemFields_w (RawID INTEGER PRIMARY KEY, UniqueID TEXT, ParentRecordUID TEXT, Name TEXT, "
            "Value TEXT, ValuePicture PICTURE, Type INTEGER) WITHOUT ROWID; INSERT INTO ItemFields_w SELECT RawID, "
            "UniqueID, ParentRecordUID, Name, Value, ValuePicture, Type FROM ItemFields; DROP TABLE ItemFields; "
            "ALTER TABLE ItemFields_w RENAME TO ItemFields;");
        for (const QString road : {"save", "save as", "copy", "auto"}) {
            QTest::addRow("ItemFields as a view, %s", qPrintable(road)) << 12 << viewOf(QStringLiteral("ItemFields")) << road;
            QTest::addRow("BorrowerAccounts as a view, %s", qPrintable(road))
                << 12 << viewOf(QStringLiteral("BorrowerAccounts")) << road;
            QTest::addRow("ItemFields without rowids, %s", qPrintable(road)) << 12 << withoutRowid << road;
            QTest::addRow("as made, %s", qPrintable(road)) << 12 << "" << road;
        }
        QTest::newRow("ItemFields without rowids, 5000 items") << 5000 << withoutRowid << "save";
        QTest::newRow("Configuration as a view") << 12 << viewOf(QStringLiteral("Configuration")) << "save";
        QTest::newRow("as made, 5000 items") << 5000 << "" << "save";
    }

    void viewedTableSavesWhole()
    {
        QFETCH(int, items);
        QFETCH(QString, script);
        QFETCH(QString, road);
        QStringList expected;
        const QString file = libraryOf(items, &expected);
        QVERIFY(!file.isEmpty());
        changeOnDisk(file, script);
        QCOMPARE(recordsOf(file), expected);

        auto window = openWindow(file);
        QVERIFY(mMessages.isEmpty());
        QVERIFY(window->FullyLoaded);
        QCOMPARE(window->Document().xInventoryItems().size(), items);
        window->SetContentsChanged(true);
        QString saved = file;
        if (road == QLatin1String("save")) {
            window->PerformSaveDBAction();
        } else if (road == QLatin1String("auto")) {
            QVERIFY(window->AutoSaveDocument());
        } else {
            saved = path(QStringLiteral("other.tk3"));
            QVERIFY(window->SaveDocument(FolderItem(saved), road == QLatin1String("copy")));
        }
        QVERIFY(mMessages.isEmpty());
        QCOMPARE(window->ContentsChanged(), road == QLatin1String("copy"));
        Database db;
        QVERIFY(db.open(saved, Database::OpenMode::ReadOnly));
        QCOMPARE(db.selectValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(recordsOf(saved), expected);
    }

    // Library tables that are views without end, or whose reading takes far more work than any
    // library's: the open ends within its bound of SQLite's work, refused with the table's name,
    // the file left as it was, and the temporary files SQLite fills meanwhile stay small.
    void endlessViewIsRefused_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("script");
        for (const QString table : {"Configuration", "EntireInventory", "ItemFields", "BorrowRecords"})
            QTest::newRow(qPrintable(table))
                << 12 << table
                << QStringLiteral("ALTER TABLE %1 RENAME TO %1_data; CREATE VIEW %1 AS WITH RECURSIVE r(n) AS "
                                  "(SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT %1_data.* FROM %1_data, r;")
                       .arg(table);
        QTest::newRow("ItemFields joined with itself, 5000 items")
            << 5000 << "ItemFields"
            << "ALTER TABLE ItemFields RENAME TO ItemFields_data; CREATE VIEW ItemFields AS SELECT a.* FROM "
               "ItemFields_data a, ItemFields_data b;";
    }

    void endlessViewIsRefused()
    {
        QFETCH(int, items);
        QFETCH(QString, table);
        QFETCH(QString, script);
        const QString file = libraryOf(items);
        QVERIFY(!file.isEmpty());
        changeOnDisk(file, script);
        // SQLite's temporary files are deleted as soon as they are made: their size is read
        // through this process's open files.
        std::atomic<bool> done{false};
        std::atomic<qint64> peak{0};
        std::thread watcher([&] {
            const QString temporary = QDir::tempPath();
            while (!done) {
                qint64 held = 0;
                for (const auto& [target, info] : openFiles()) {
                    if (target.startsWith(temporary))
                        held += info.st_size;
                }
                peak = std::max(peak.load(), held);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        const TestSupport::WorkClock clock(TestSupport::WorkClock::Process);
        verifyRefused(file, unreadable(table, QStringLiteral("its reading does not end")));
        const TestSupport::WorkSpan took = clock.taken();
        done = true;
        watcher.join();
        qInfo("refused after %s, temporary files at most %lld MB", qPrintable(took.text()), peak.load() >> 20);
        // The refusal comes within the open's bound of work: quiet, 2 to 4 s of CPU time. The wall
        // bound only catches a hang, at fifteen times the slowest row's quiet 3.9 s.
        QVERIFY2(took.cpuMs < TestSupport::TimeBound(60000), qPrintable(took.text()));
        QVERIFY2(took.wallMs < TestSupport::TimeBound(60000), qPrintable(took.text()));
        QVERIFY2(peak.load() < (qint64(1) << 30), qPrintable(QString::number(peak.load())));
    }

    // ---- The room of an open's temporary files

private:
    // "lib.tk3", a library of writeLibrary of that many items; with free pages, one that keeps
    // 192 MB of them, as a library whose pictures were deleted and that was never made smaller.
    // Each is written once for the class and copied; records gets recordsOf of it.
    bool libraryWithFreePages(int items, bool freePages, QStringList* records)
    {
        static QTemporaryDir made;
        static QHash<QString, QStringList> recordsMade;
        const QString source = made.filePath(QStringLiteral("%1-%2.tk3").arg(items).arg(int(freePages)));
        if (!QFileInfo::exists(source)) {
            if (!made.isValid() || !writeLibrary(source, items))
                return false;
            if (freePages) {
                // Random bytes, each megabyte written and committed before the table goes, so
                // that every free page is a real page of the file; nothing synced, since
                // nothing of it need outlive the run.
                Database db;
                if (!db.open(source, Database::OpenMode::ReadWrite)
                    || !db.executeScript(QStringLiteral(
                        "PRAGMA synchronous=OFF; CREATE TABLE big(x BLOB); WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                        "SELECT n + 1 FROM c WHERE n < 192) INSERT INTO big SELECT randomblob(1000000) FROM c; "
                        "DROP TABLE big;"))) {
                    QFile::remove(source);
                    return false;
                }
            }
            recordsMade.insert(source, recordsOf(source));
        }
        const QString file = path(QStringLiteral("lib.tk3"));
        QFile::remove(file);
        *records = recordsMade.value(source);
        return QFile::copy(source, file);
    }

    // The bytes of the pages of the database in use.
    static qint64 bytesInUse(const QString& file)
    {
        Database db;
        if (!db.open(file, Database::OpenMode::ReadOnly))
            return -1;
        return (db.selectValue(QStringLiteral("PRAGMA page_count")).toLongLong()
                - db.selectValue(QStringLiteral("PRAGMA freelist_count")).toLongLong())
               * db.selectValue(QStringLiteral("PRAGMA page_size")).toLongLong();
    }

    // What one open of a row's library took: its time, and the most the temporary folder held
    // beside the document's own folder, in all and in SQLite's temporary files alone.
    struct OpenCost {
        // The open's readers run on threads of their own: the process's CPU time, less the watcher's.
        TestSupport::WorkSpan took;
        qint64 held = 0;
        qint64 temporaries = 0;
    };

    // Opens "lib.tk3" in a window, which must refuse it for reason (none: it opens), and tells
    // what that took. SQLite deletes its temporary files as soon as it makes them, so they are
    // found through this process's open files, each file once however many connections have it
    // open, and told apart from the working copy by being deleted.
    OpenCost openAndMeasure(const QString& table, const QString& reason, std::unique_ptr<wndLibrary>* opened)
    {
        const QString file = path(QStringLiteral("lib.tk3"));
        const QString temporary = QDir::tempPath();
        const QString documents = mDir->path();
        const auto held = [&temporary, &documents] {
            QPair<qint64, qint64> room{0, 0};
            QSet<QPair<quint64, quint64>> seen;
            for (const auto& [target, info] : openFiles()) {
                if (!target.startsWith(temporary) || target.startsWith(documents))
                    continue;
                if (!seen.contains({quint64(info.st_dev), quint64(info.st_ino)})) {
                    seen.insert({quint64(info.st_dev), quint64(info.st_ino)});
                    room.first += qint64(info.st_blocks) * 512;
                    if (target.endsWith(QLatin1String(" (deleted)")))
                        room.second += qint64(info.st_blocks) * 512;
                }
            }
            return room;
        };
        const QPair<qint64, qint64> before = held();
        std::atomic<bool> done{false};
        std::atomic<qint64> peak{0};
        std::atomic<qint64> peakTemporaries{0};
        std::atomic<qint64> watcherCpuMs{0};
        std::thread watcher([&] {
            const TestSupport::WorkClock watching;
            while (!done) {
                const QPair<qint64, qint64> now = held();
                peak = std::max(peak.load(), now.first - before.first);
                peakTemporaries = std::max(peakTemporaries.load(), now.second - before.second);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            watcherCpuMs = watching.taken().cpuMs;
        });
        const TestSupport::WorkClock clock(TestSupport::WorkClock::Process);
        if (reason.isEmpty())
            *opened = openWindow(file);
        else
            verifyRefused(file, unreadable(table, reason));
        OpenCost cost;
        cost.took = clock.taken();
        done = true;
        watcher.join();
        cost.took.cpuMs -= watcherCpuMs;
        cost.held = peak;
        cost.temporaries = peakTemporaries;
        return cost;
    }

private slots:
    // A view without end, one that writes SQLite's temporary files as it runs and one that writes
    // nothing, as the library's Configuration or EntireInventory: the open is refused with the
    // table's name, within a few seconds, and the temporary folder holds at most the working copy
    // and its size again and 128 MB more. A view that writes is stopped by that room once the
    // document is large enough that it comes before the bound of SQLite's work; one that writes
    // nothing, by the work. Views of a slow, finite reading open whole and save every row. A
    // library that keeps 192 MB of free pages, which no view reads, costs what it costs without
    // them: its refusal comes as soon, with as little in SQLite's temporary files.
    void temporaryRoomBoundsTheOpen_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("reason"); // empty: opens and saves every row
        QTest::addColumn<bool>("freePages");
        const QString writes = QStringLiteral(
            "ALTER TABLE %1 RENAME TO %1_data; CREATE VIEW %1 AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT "
            "n + 1 FROM r) SELECT %1_data.* FROM %1_data, r;");
        const QString writesNothing = QStringLiteral(
            "ALTER TABLE %1 RENAME TO %1_data; CREATE VIEW %1 AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT "
            "n + 1 FROM r) SELECT %1_data.* FROM %1_data WHERE (SELECT count(*) FROM r) > 0;");
        const QString slowFinite = QStringLiteral(
            "ALTER TABLE ItemFields RENAME TO ItemFields_data; CREATE VIEW ItemFields AS SELECT f.* FROM "
            "ItemFields_data f WHERE (SELECT count(*) FROM Collections c WHERE c.FieldOrder + f.Type < -1000) = 0;");
        const QString doesNotEnd = QStringLiteral("its reading does not end");
        const QString moreRoom = QStringLiteral("its reading takes more room in the temporary folder than the document");
        for (const int items : {12, 20000}) {
            for (const QString table : {"Configuration", "EntireInventory"}) {
                QTest::addRow("%s, a view that writes, %d items", qPrintable(table), items)
                    << items << table << writes.arg(table) << (items == 12 ? doesNotEnd : moreRoom) << false;
                QTest::addRow("%s, a view that writes nothing, %d items", qPrintable(table), items)
                    << items << table << writesNothing.arg(table) << doesNotEnd << false;
            }
        }
        QTest::newRow("ItemFields through a correlated subquery, 20000 items")
            << 20000 << "ItemFields" << slowFinite << "" << false;
        QTest::newRow("ItemCredits as a view, 20000 items") << 20000 << "ItemCredits" << viewOf("ItemCredits") << ""
                                                            << false;
        QTest::newRow("ItemFields through a correlated subquery, 12 items") << 12 << "ItemFields" << slowFinite << ""
                                                                            << false;
        // Each after its row without the free pages, whose time it is judged by.
        for (const int items : {12, 20000}) {
            QTest::addRow("Configuration, a view that writes, %d items, 192 MB of free pages", items)
                << items << "Configuration" << writes.arg("Configuration") << (items == 12 ? doesNotEnd : moreRoom)
                << true;
            QTest::addRow("Configuration, a view that writes nothing, %d items, 192 MB of free pages", items)
                << items << "Configuration" << writesNothing.arg("Configuration") << doesNotEnd << true;
            QTest::addRow("ItemFields through a correlated subquery, %d items, 192 MB of free pages", items)
                << items << "ItemFields" << slowFinite << "" << true;
        }
    }

    void temporaryRoomBoundsTheOpen()
    {
        QFETCH(int, items);
        QFETCH(QString, table);
        QFETCH(QString, script);
        QFETCH(QString, reason);
        QFETCH(bool, freePages);
        // The CPU time of each row without free pages, by its name.
        static QHash<QString, qint64> tookWithout;
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString withFree = QStringLiteral(", 192 MB of free pages");
        qint64 baseline = -1;
        if (freePages) {
            baseline = tookWithout.value(tag.chopped(withFree.size()), -1);
            // Run alone, the row takes the time of the library without its free pages first.
            if (baseline < 0) {
                QStringList unused;
                QVERIFY(libraryWithFreePages(items, false, &unused));
                changeOnDisk(path(QStringLiteral("lib.tk3")), script);
                std::unique_ptr<wndLibrary> window;
                baseline = openAndMeasure(table, reason, &window).took.cpuMs;
                mMessages.clear();
                if (QTest::currentTestFailed())
                    return;
            }
        }
        QStringList expected;
        QVERIFY(libraryWithFreePages(items, freePages, &expected));
        const QString file = path(QStringLiteral("lib.tk3"));
        changeOnDisk(file, script);
        const qint64 size = QFileInfo(file).size();
        const qint64 inUse = bytesInUse(file);
        QVERIFY(inUse > 0);
        if (freePages)
            QVERIFY2(size - inUse > qint64(190'000'000), qPrintable(QString::number(size - inUse)));

        std::unique_ptr<wndLibrary> window;
        const OpenCost cost = openAndMeasure(table, reason, &window);
        qInfo("%lld MB document, %lld MB in use, %s after %s, the temporary folder held at most %lld MB, "
              "SQLite's temporary files %lld MB",
              size >> 20, inUse >> 20, reason.isEmpty() ? "opened" : "refused", qPrintable(cost.took.text()), cost.held >> 20,
              cost.temporaries >> 20);
        if (QTest::currentTestFailed())
            return;
        if (!freePages)
            tookWithout.insert(tag, cost.took.cpuMs);
        // The refusal comes within seconds of the open's own work: quiet, 2 to 8 s of CPU time
        // (7.8 s for the view that writes over 20000 items); an open, under 0.6 s. The wall bound
        // only catches a hang, at fifteen times the slowest row's quiet 7.6 s.
        QVERIFY2(cost.took.cpuMs < TestSupport::TimeBound(30000), qPrintable(cost.took.text()));
        QVERIFY2(cost.took.wallMs < TestSupport::TimeBound(120000), qPrintable(cost.took.text()));
        if (freePages) {
            // As little work as without the free pages, which a budget of SQLite's steps that
            // counted them would multiply: quiet, each row takes about the CPU time of its row
            // without (2.7 to 6.5 s for the refusals, 0.1 to 0.6 s for the opens), the copy and
            // digest of the free pages hardly any.
            QVERIFY2(cost.took.cpuMs <= 2 * baseline + TestSupport::TimeBound(5000),
                     qPrintable(QStringLiteral("%1, %2 ms of CPU time without the free pages").arg(cost.took.text()).arg(baseline)));
        }
        if (!reason.isEmpty()) {
            // The working copy, and the room of the temporary files: the pages in use and 128 MB.
            QVERIFY2(cost.held <= 2 * size + (qint64(128 + 4) << 20), qPrintable(QString::number(cost.held)));
            QVERIFY2(cost.temporaries <= inUse + (qint64(128 + 4) << 20), qPrintable(QString::number(cost.temporaries)));
            return;
        }
        // No temporary file beside the working copy.
        QVERIFY2(cost.held <= size + (qint64(2) << 20), qPrintable(QString::number(cost.held)));
        QVERIFY2(cost.temporaries <= (qint64(2) << 20), qPrintable(QString::number(cost.temporaries)));
        QVERIFY(mMessages.isEmpty());
        QVERIFY(window->FullyLoaded);
        QCOMPARE(window->Document().xInventoryItems().size(), items);
        saveChanged(*window, file);
        QCOMPARE(recordsOf(file), expected);
    }

    // ---- (end of the room of an open's temporary files)

    // An item whose kind code is none of the seven (damaged, or written by another program) keeps
    // every row it was read with through a save: the general rows, the rows of every kind, its
    // tracks and custom fields, under its code as read; an item of one of the seven kinds saves as
    // it always did. Each change is made to the file before a window opens it; another item is
    // edited (or the item duplicated) and the window saves. With 2,000 more items the save makes
    // its rows on a thread of its own.
    void itemOfNoKindKeepsItsRows_data()
    {
        QTest::addColumn<QString>("change"); // BOOK and ALBUM stand for the two items' IDs
        QTest::addColumn<int>("more");       // items added beside the three
        QTest::addColumn<QString>("road");
        QTest::addColumn<QStringList>("kinds"); // the book's, the album's and the robot's code saved
        QTest::addColumn<bool>("bookParts");    // whether the book's tracks and custom fields are saved
        const QString bookParts = QStringLiteral(
            "INSERT INTO ItemMusicTracks (ParentRecordUID, FieldOrder, TrackName) VALUES ('BOOK', 0, 'One'), "
            "('BOOK', 1, 'Two');"
            "INSERT INTO ItemGeneralValues (ParentRecordUID, FieldOrder, Name, Value) VALUES ('BOOK', 0, 'Shelf', 'B');");
        const auto code = [](const char* value, const char* who = "BOOK") {
            return QStringLiteral("UPDATE EntireInventory SET RecordType = %1 WHERE UniqueID = '%2';")
                .arg(QLatin1String(value), QLatin1String(who));
        };
        QTest::newRow("as written") << "" << 0 << "edit" << QStringList{"1", "3", "7"} << false;
        QTest::newRow("as written, 2,000 more") << "" << 2000 << "edit" << QStringList{"1", "3", "7"} << false;
        QTest::newRow("book of code 2") << code("2") << 0 << "edit" << QStringList{"2", "3", "7"} << false;
        QTest::newRow("book of code 99") << code("99") << 0 << "edit" << QStringList{"99", "3", "7"} << false;
        QTest::newRow("book of code -1") << code("-1") << 0 << "edit" << QStringList{"-1", "3", "7"} << false;
        QTest::newRow("book of code 8") << code("8") << 0 << "edit" << QStringList{"8", "3", "7"} << false;
        QTest::newRow("book of code 2^63-1")
            << code("9223372036854775807") << 0 << "edit" << QStringList{"9223372036854775807", "3", "7"} << false;
        QTest::newRow("book of code NULL") << code("NULL") << 0 << "edit" << QStringList{"-1", "3", "7"} << false;
        QTest::newRow("book of code 'abc'") << code("'abc'") << 0 << "edit" << QStringList{"-1", "3", "7"} << false;
        QTest::newRow("book of code 1.5") << code("1.5") << 0 << "edit" << QStringList{"-1", "3", "7"} << false;
        QTest::newRow("book of code '1'") << code("'1'") << 0 << "edit" << QStringList{"1", "3", "7"} << false;
        QTest::newRow("book of code 1.0") << code("1.0") << 0 << "edit" << QStringList{"1", "3", "7"} << false;
        QTest::newRow("album of code 99") << code("99", "ALBUM") << 0 << "edit" << QStringList{"1", "99", "7"} << false;
        QTest::newRow("album of code 99, 2,000 more")
            << code("99", "ALBUM") << 2000 << "edit" << QStringList{"1", "99", "7"} << false;
        QTest::newRow("album duplicated") << "" << 0 << "duplicate" << QStringList{"1", "3", "7"} << false;
        QTest::newRow("album of code 2, duplicated")
            << code("2", "ALBUM") << 0 << "duplicate" << QStringList{"1", "2", "7"} << false;
        QTest::newRow("no RecordType column")
            << "ALTER TABLE EntireInventory DROP COLUMN RecordType;" << 0 << "edit" << QStringList{"-1", "-1", "-1"}
            << true;
        QTest::newRow("no RecordType column, 2,000 more")
            << "ALTER TABLE EntireInventory DROP COLUMN RecordType;" << 2000 << "edit"
            << QStringList{"-1", "-1", "-1"} << true;
        QTest::newRow("book with tracks and custom fields")
            << bookParts << 0 << "edit" << QStringList{"1", "3", "7"} << false;
        QTest::newRow("book of code 99 with tracks and custom fields")
            << bookParts + code("99") << 0 << "edit" << QStringList{"99", "3", "7"} << true;
        QTest::newRow("book of code 99 with tracks and custom fields, 2,000 more")
            << bookParts + code("99") << 2000 << "edit" << QStringList{"99", "3", "7"} << true;
    }

    void itemOfNoKindKeepsItsRows()
    {
        QFETCH(QString, change);
        QFETCH(int, more);
        QFETCH(QString, road);
        QFETCH(QStringList, kinds);
        QFETCH(bool, bookParts);
        const QString file = path(QStringLiteral("Kinds.tk3"));
        QStringList ids;
        QString otherID;
        {
            LibraryDocument doc;
            QVERIFY(doc.LoadFile(FolderItem()));
            auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
            book->UniqueID = doc.GenerateNewUIDItem();
            book->Title = QStringLiteral("The Map's Clock");
            book->EditBook().z_BookAuthor = CompactText(QStringLiteral("Ada Reyes"));
            book->EditBook().z_BookPages = 312;
            book->EditBook().z_BookPlacePublished = CompactText(QStringLiteral("Lisbon"));
            book->EditBook().z_BookPublisher = CompactText(QStringLiteral("Harbour Press"));
            book->EditBook().z_BookReleasePublication = QDateTime(QDate(1999, 4, 1), QTime(0, 0), QTimeZone::utc());
            book->Credits.append(TK3RecordCredits(QStringLiteral("Ada Reyes"), QStringLiteral("Author")));
            doc.AddItem(book);
            auto album = std::make_shared<TK3Record>(TK3Record::KindMusic);
            album->UniqueID = doc.GenerateNewUIDItem();
            album->Title = QStringLiteral("Lantern & Forest");
            album->EditMusic().z_MusicArtist = CompactText(QStringLiteral("The Lanterns"));
            album->EditMusic().z_MusicLabel = CompactText(QStringLiteral("Forest Records"));
            for (int t = 1; t <= 11; ++t) {
                TK3RecordMusicTrack track;
                track.Name = QStringLiteral("Track %1").arg(t);
                album->z_MusicTracks.append(track);
            }
            doc.AddItem(album);
            ids << book->UniqueID << album->UniqueID << TestSupport::addTinRobot(doc);
            auto other = std::make_shared<TK3Record>(TK3Record::KindBook);
            other->UniqueID = otherID = doc.GenerateNewUIDItem();
            other->Title = QStringLiteral("Another");
            doc.AddItem(other);
            for (int i = 0; i < more; ++i) {
                auto filler = std::make_shared<TK3Record>(TK3Record::KindMovie);
                filler->UniqueID = doc.GenerateNewUIDItem();
                filler->Title = QStringLiteral("Filler %1").arg(i);
                doc.AddItem(filler);
            }
            QVERIFY(doc.WriteDocumentFile(FolderItem(file), {}, false));
        }
        changeOnDisk(file, QString(change).replace(QLatin1String("BOOK"), ids.at(0)).replace(QLatin1String("ALBUM"), ids.at(1)));

        // What the file holds of an item: its code, its field rows, and its part rows.
        const auto stored = [&file](const QString& id) {
            QStringList rows = TestSupport::fieldRowsOf(file, id);
            Database db;
            if (!db.open(file, Database::OpenMode::ReadOnly))
                return QStringList{db.errorMessage()};
            for (const char* table : {"ItemMusicTracks", "ItemGeneralValues", "ItemCredits"}) {
                rows << QLatin1String(table) + QLatin1Char(' ')
                            + db.selectValue(QStringLiteral("SELECT count(*) || ' ' || ifnull(group_concat(Name, ','), '') "
                                                            "FROM (SELECT %2 AS Name FROM %1 WHERE ParentRecordUID = ? "
                                                            "ORDER BY FieldOrder)")
                                                 .arg(QLatin1String(table),
                                                      QLatin1String(qstrcmp(table, "ItemMusicTracks") ? "Name" : "TrackName")),
                                             {id})
                                  .toString();
            }
            return rows;
        };
        QList<QStringList> expected;
        for (const QString& id : std::as_const(ids))
            expected << stored(id);
        if (!bookParts) {
            expected[0].replaceInStrings(QStringLiteral("ItemMusicTracks 2 One,Two"), QStringLiteral("ItemMusicTracks 0 "));
            expected[0].replaceInStrings(QStringLiteral("ItemGeneralValues 1 Shelf"), QStringLiteral("ItemGeneralValues 0 "));
        }

        auto window = openWindow(file);
        QVERIFY(mMessages.isEmpty());
        QVERIFY(window->FullyLoaded);
        QCOMPARE(window->Document().xInventoryItems().size(), 4 + more);
        QString copyID;
        if (road == QLatin1String("duplicate")) {
            // Edit > Duplicate on the item selected in All Items, as Ctrl+D gives it.
            window->xConfigWindow.LibraryViewMode = 0;
            window->wCollections->Setup();
            window->wCollections->SelectCollectionWithUID(QStringLiteral("MASTERLIBRARY"));
            window->SelectMatchingRecords({ids.at(1)}, {});
            QCOMPARE(window->GetCurrentItemRefs(true).size(), 1);
            QVERIFY(window->_ItemDuplicate_Action());
            for (const auto& item : window->Document().xInventoryItems()) {
                if (item->Title == QLatin1String("Lantern & Forest copy"))
                    copyID = item->UniqueID;
            }
            QVERIFY(!copyID.isEmpty());
        } else {
            window->Document().ItemWithID(otherID)->Genre = QStringLiteral("Poetry");
        }
        saveChanged(*window, file);

        Database db;
        QVERIFY(db.open(file, Database::OpenMode::ReadOnly));
        if (copyID.isEmpty()) {
            QCOMPARE(db.selectValue(QStringLiteral("SELECT Value FROM ItemFields WHERE ParentRecordUID = ? AND "
                                                   "Name = 'Genre'"), {otherID}).toString(),
                     QStringLiteral("Poetry"));
        }
        for (int i = 0; i < ids.size(); ++i) {
            QCOMPARE(db.selectValue(QStringLiteral("SELECT RecordType FROM EntireInventory WHERE UniqueID = ?"),
                                    {ids.at(i)}).toString(),
                     kinds.at(i));
            QCOMPARE(stored(ids.at(i)), expected.at(i));
        }
        if (!copyID.isEmpty()) {
            QCOMPARE(db.selectValue(QStringLiteral("SELECT RecordType FROM EntireInventory WHERE UniqueID = ?"),
                                    {copyID}).toString(),
                     kinds.at(1));
            QStringList copy = stored(copyID);
            QStringList original = expected.at(1);
            original.replaceInStrings(QStringLiteral("Title|integer|8|Lantern & Forest|"),
                                      QStringLiteral("Title|integer|8|Lantern & Forest copy|"));
            QCOMPARE(copy, original);
        }
        QCOMPARE(db.selectValue(QStringLiteral("SELECT count(*) FROM EntireInventory")).toInt(),
                 4 + more + (copyID.isEmpty() ? 0 : 1));
    }

    // A library whose item table another program took away, renamed or emptied, while the tables
    // of the items' parts still hold their rows: the open is refused with the first such table
    // named, and the file is left byte for byte. Libraries that lack tables otherwise, or hold no
    // part row, open and save every row they can keep, by File > Save and by an Auto Save tick with
    // nothing touched.
    void partRowsWithoutItemsRefuseTheOpen_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("script"); // or "new library", "items deleted in the program"
        QTest::addColumn<QString>("refusal"); // the table named; empty: the library opens
        QTest::addColumn<int>("opened");      // items shown where it opens
        QTest::addColumn<QStringList>("fresh"); // tables whose saved rows are made anew, not compared
        QTest::addColumn<QString>("dropped");   // a text of the rows a save drops
        QTest::addColumn<QString>("road");      // "save": File > Save; "auto": an Auto Save tick
        const QString renamed = QStringLiteral("ALTER TABLE EntireInventory RENAME TO EntireInventory_2020;");
        const QString emptied = QStringLiteral("DELETE FROM EntireInventory;");
        const auto refused = [](const char* name, int items, const QString& script, const char* table) {
            QTest::newRow(name) << items << script << QString::fromLatin1(table) << 0 << QStringList() << QString()
                                << QString();
        };
        refused("item table dropped", 12, "DROP TABLE EntireInventory;", "ItemFields");
        refused("item table renamed", 12, renamed, "ItemFields");
        refused("item table emptied", 12, emptied, "ItemFields");
        refused("item table an empty view", 12, viewOf(QStringLiteral("EntireInventory"), QStringLiteral("WHERE 0")),
                "ItemFields");
        refused("item table dropped, no borrower or loan either", 12,
                "DROP TABLE EntireInventory; DELETE FROM BorrowerAccounts; DELETE FROM BorrowRecords;", "ItemFields");
        refused("item table emptied, ItemFields dropped", 12, emptied + "DROP TABLE ItemFields;", "ItemCredits");
        refused("item table renamed, 5000 items", 5000, renamed, "ItemFields");
        // The first of the part tables, in the order the message names them, that holds a row.
        const QStringList parts = {"ItemFields",        "ItemCredits",    "ItemMusicTracks",
                                   "ItemGeneralValues", "ItemProperties", "ItemReviews"};
        for (qsizetype holding = 1; holding < parts.size(); ++holding) {
            QString script = emptied;
            for (qsizetype other = 0; other < parts.size(); ++other) {
                if (other != holding)
                    script += QStringLiteral("DELETE FROM %1;").arg(parts.at(other));
            }
            refused(qPrintable(QStringLiteral("item table emptied, rows in %1 alone").arg(parts.at(holding))), 12, script,
                    qPrintable(parts.at(holding)));
        }

        const struct {
            const char* name;
            QString script;
            int opened;
            QStringList fresh;
            QString dropped;
        } kept[] = {
            {"as made", QString(), 12, {}, {}},
            {"without ItemCredits and BorrowRecords", "DROP TABLE ItemCredits; DROP TABLE BorrowRecords;", 12, {}, {}},
            {"borrowers alone",
             "DROP TABLE EntireInventory; DELETE FROM ItemFields; DELETE FROM ItemCredits; DELETE FROM ItemMusicTracks;"
             "DELETE FROM ItemGeneralValues; DELETE FROM ItemProperties; DELETE FROM ItemReviews; DELETE FROM BorrowRecords;",
             0, {}, {}},
            {"new library", "new library", 0, {}, {}},
            {"items deleted in the program", "items deleted in the program", 0, {}, {}},
            {"an ItemFields row of no item beside the items",
             "INSERT INTO ItemFields (ParentRecordUID, Name, Value, Type) VALUES ('NOSUCHITEM', 'Title', 'Stray', 8);", 12,
             {}, "NOSUCHITEM"},
            {"without ItemFields", "DROP TABLE ItemFields;", 12, {"ItemFields"}, {}},
            {"without Collections", "DROP TABLE Collections;", 12,
             {"Collections", "CollectionConditions", "CollectionColumns"}, {}},
            {"without BorrowerAccounts", "DROP TABLE BorrowerAccounts;", 12, {}, {}},
            {"item table a plain view", viewOf(QStringLiteral("EntireInventory")), 12, {}, {}},
        };
        for (const auto& library : kept) {
            for (const char* road : {"save", "auto"})
                QTest::addRow("%s, %s", library.name, road) << 12 << library.script << QString() << library.opened
                                                            << library.fresh << library.dropped << QString::fromLatin1(road);
        }
    }

    void partRowsWithoutItemsRefuseTheOpen()
    {
        QFETCH(int, items);
        QFETCH(QString, script);
        QFETCH(QString, refusal);
        QFETCH(int, opened);
        QFETCH(QStringList, fresh);
        QFETCH(QString, dropped);
        QFETCH(QString, road);
        const QString file = libraryOf(items);
        QVERIFY(!file.isEmpty());
        if (script == QLatin1String("new library")) {
            QVERIFY(QFile::remove(file));
            LibraryDocument doc;
            QVERIFY(doc.LoadFile(FolderItem()));
            QVERIFY(doc.WriteDocumentFile(FolderItem(file), {}, false));
        } else if (script == QLatin1String("items deleted in the program")) {
            auto window = openWindow(file);
            QVERIFY(window->FullyLoaded);
            window->Document().SetItems({});
            saveChanged(*window, file);
        } else {
            changeOnDisk(file, script);
        }
        if (!refusal.isEmpty()) {
            verifyRefused(file, QStringLiteral("Its table \"EntireInventory\" is missing or holds no item, while \"%1\" "
                                               "holds rows of items. The file has not been changed.")
                                    .arg(refusal));
            return;
        }
        // The rows a save keeps: those of every table read, less those made anew or dropped.
        const auto kept = [&](QStringList lines) {
            lines.removeIf([&](const QString& line) {
                return line.contains(QLatin1String(" unread: ")) || (!dropped.isEmpty() && line.contains(dropped))
                       || fresh.contains(line.section(QLatin1Char('|'), 0, 0).section(QLatin1Char(' '), 0, 0));
            });
            return lines;
        };
        const QStringList expected = kept(recordsOf(file));
        auto window = openWindow(file);
        QVERIFY(mMessages.isEmpty());
        QVERIFY(window->FullyLoaded);
        QCOMPARE(window->Document().xInventoryItems().size(), opened);
        saveSoundlyBy(*window, file, road);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(kept(recordsOf(file)), expected);
        if (opened == 0) {
            // A library saved with no item holds no part row: it opens again.
            window.reset();
            auto again = openWindow(file);
            QVERIFY(mMessages.isEmpty());
            QVERIFY(again->FullyLoaded);
        }
    }

    // Tables rebuilt by another program with a comment after their definition, which SQLite keeps
    // in the stored text where options come before it, or as FTS5 tables: each is read as the kind
    // of table it is, the library opens, its pictures stay in the working copy where the fields
    // have rowids, and the save writes every row back with its picture and icon bytes.
    void commentedTableOpensAsItsKind_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("tail");    // after the parenthesis that closes the columns
        QTest::addColumn<int>("form");        // a TestSupport::Rebuilt
        QTest::addColumn<bool>("inDocument"); // the items' pictures left in the working copy
        QTest::addColumn<QString>("road");    // "save": File > Save; "auto": an Auto Save tick
        using Rebuilt = TestSupport::Rebuilt;
        const struct {
            const char* name;
            const char* table;
            const char* tail;
            Rebuilt form;
            bool inDocument;
        } tables[] = {
            {"as made", "", "", Rebuilt::Typed, true},
            {"BorrowerAccounts without rowid", "BorrowerAccounts", " WITHOUT ROWID", Rebuilt::Typed, true},
            {"BorrowerAccounts without rowid, a /* */ comment", "BorrowerAccounts",
             " without rowid /* made by (another program) */", Rebuilt::Typed, true},
            {"BorrowerAccounts without rowid, a -- comment", "BorrowerAccounts", " WITHOUT ROWID -- a comment (v2) after it",
             Rebuilt::Typed, true},
            {"ItemFields without rowid, a /* */ comment", "ItemFields", " WITHOUT ROWID /* made by (another program) */",
             Rebuilt::Typed, false},
            {"ItemFields with rowids, a comment naming WITHOUT ROWID", "ItemFields", " STRICT /* not WITHOUT ROWID */",
             Rebuilt::AnyTypes, true},
            {"EntireInventory without rowid, a /* */ comment", "EntireInventory", " WITHOUT ROWID /* (v2) */",
             Rebuilt::Typed, true},
            {"ItemCredits without rowid, a -- comment", "ItemCredits", " WITHOUT ROWID -- (v2)", Rebuilt::Typed, true},
            {"EntireInventory as an FTS5 table", "EntireInventory", "", Rebuilt::Fts5, true},
            {"ItemCredits as an FTS5 table", "ItemCredits", "", Rebuilt::Fts5, true},
        };
        for (const auto& made : tables) {
            for (const int items : {12, 5000}) {
                for (const char* road : {"save", "auto"}) {
                    if (items == 5000 && qstrcmp(road, "auto") == 0)
                        continue;
                    QTest::addRow("%s, %d items, %s", made.name, items, road)
                        << items << QString::fromLatin1(made.table) << QString::fromLatin1(made.tail) << int(made.form)
                        << made.inDocument << QString::fromLatin1(road);
                }
            }
        }
    }

    void commentedTableOpensAsItsKind()
    {
        QFETCH(int, items);
        QFETCH(QString, table);
        QFETCH(QString, tail);
        QFETCH(int, form);
        QFETCH(bool, inDocument);
        QFETCH(QString, road);
        QStringList expected;
        const QString file = libraryOf(items, &expected);
        QVERIFY(!file.isEmpty());
        if (!table.isEmpty()) {
            changeOnDisk(file, TestSupport::rebuiltTable(file, table, tail, TestSupport::Rebuilt(form)));
            Database db;
            QVERIFY(db.open(file, Database::OpenMode::ReadOnly));
            QVERIFY(db.selectValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {table})
                        .toString()
                        .trimmed()
                        .endsWith(tail.trimmed()));
        }
        QCOMPARE(recordsOf(file), expected);

        auto window = openWindow(file);
        QVERIFY(mMessages.isEmpty());
        QVERIFY(window->FullyLoaded);
        QCOMPARE(window->Document().xInventoryItems().size(), items);
        int pictures = 0;
        for (const auto& item : window->Document().xInventoryItems()) {
            if (item->ProductImage.isNull())
                continue;
            ++pictures;
            QCOMPARE(item->ProductImage.isInDocument(), inDocument);
        }
        QCOMPARE(pictures, 3);
        saveSoundlyBy(*window, file, road);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(recordsOf(file), expected);
    }

    void opensDocumentAndStartsSetUp()
    {
        const QString file = makeDocument(QStringLiteral("Books.tk3"));
        QVERIFY(!file.isEmpty());
        auto window = openWindow(file);
        QVERIFY(mMessages.isEmpty());
        QVERIFY(window->FullyLoaded);
        QVERIFY(window->tmrFullyLoaded->isActive());
        QVERIFY(!window->tmrFullyLoaded->isSingleShot());
        QCOMPARE(window->windowTitle(), QStringLiteral("Books.tk3"));
        QCOMPARE(window->GetWindowFileQOZ().path(), FolderItem(file).path());
        QCOMPARE(window->Document().xInventoryItems().size(), 1);
        QVERIFY(!window->ContentsChanged());
        QVERIFY(window->xConfigWindow.Fresh);
    }

    // A document whose lock another program holds (a lock file of its own open here, which the
    // kernel tells apart as it tells two programs apart) is not read by the window, which says so
    // as the application's open roads do and closes; another window keeps its unsaved work. Once
    // that program lets go, the document opens, and the window holds the lock until it closes.
    void documentAnotherProgramShowsIsNotRead()
    {
        const QString file = makeDocument(QStringLiteral("Shown.tk3"));
        const QByteArray before = bytes(file);
        auto other = openWindow(QString());
        other->SetContentsChanged(true);
        auto holder = std::make_unique<HeldLockFile>(DocumentLock::LockPathFor(FolderItem(file)));
        QCOMPARE(holder->tryLock(HeldLockFile::Contents::Untouched), HeldLockFile::Result::Taken);

        auto window = std::make_unique<wndLibrary>();
        QSignalSpy closed(window.get(), &WindowQOZ::closedQOZ);
        window->LoadFile(FolderItem(file));
        QCOMPARE(mMessages.size(), 1);
        QCOMPARE(mMessages.first().headline,
                 QStringLiteral("The library \"Shown.tk3\" is already open in another running copy of the program."));
        QCOMPARE(closed.count(), 1);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->FullyLoaded);
        QVERIFY(window->Document().xInventoryItems().isEmpty());
        QVERIFY(window->GetWindowFileQOZ().isNull());
        QCOMPARE(bytes(file), before);
        QVERIFY(other->ContentsChanged());
        QVERIFY(holder->isLocked());

        holder.reset();
        mMessages.clear();
        auto opened = openWindow(file);
        QVERIFY(mMessages.isEmpty());
        QCOMPARE(opened->Document().xInventoryItems().size(), 1);
        HeldLockFile probe(DocumentLock::LockPathFor(FolderItem(file)));
        QCOMPARE(probe.tryLock(HeldLockFile::Contents::Untouched), HeldLockFile::Result::HeldElsewhere);
        opened->close();
        QCOMPARE(probe.tryLock(HeldLockFile::Contents::Untouched), HeldLockFile::Result::Taken);
    }

    void newDocumentTitleFollowsCreationNumber()
    {
        auto window = std::make_unique<wndLibrary>();
        const qint64 n = window->ThisDocumentCreationCountNumber;
        window->LoadFile(FolderItem());
        QVERIFY(window->FullyLoaded);
        QCOMPARE(window->windowTitle(), n == 1 ? QStringLiteral("untitled database")
                                               : QStringLiteral("untitled database %1").arg(n));
        QVERIFY(window->GetWindowFileQOZ().isNull());
        // Its name is the title; File > Save offers it with the document extension.
        QCOMPARE(window->GetDatabaseName(), window->windowTitle());
    }

    // --- Saving -------------------------------------------------------------------------------

    void saveAsSettlesNameTitleAndRecentList()
    {
        auto window = openWindow(QString());
        window->SetContentsChanged(true);
        QVERIFY(window->SaveDocument(FolderItem(path(QStringLiteral("Books.txt"))), false));

        const FolderItem saved(path(QStringLiteral("Books.tk3")));
        QVERIFY(saved.exists());
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("Books.txt"))));
        QCOMPARE(window->GetWindowFileQOZ().path(), saved.path());
        QCOMPARE(window->windowTitle(), QStringLiteral("Books.tk3"));
        QCOMPARE(window->GetDatabaseName(), QStringLiteral("Books"));
        QVERIFY(!window->ContentsChanged());
        QCOMPARE(mRecent->RecentFiles.size(), 1);
        QCOMPARE(mRecent->RecentFiles.first()->GetFile().path(), saved.path());
        // The window state is stored under the saved file's path.
        QCOMPARE(LocalPreferences::winMainPrefs.size(), 1);
        QCOMPARE(LocalPreferences::winMainPrefs.first().FilePath, saved.nativePath());
        QVERIFY(!window->xConfigWindow.Fresh);
        // The written file opens as the same document.
        LibraryDocument reread;
        QVERIFY(reread.LoadFile(saved));
    }

    void upperCaseExtensionIsKept()
    {
        auto window = openWindow(QString());
        QVERIFY(window->SaveDocument(FolderItem(path(QStringLiteral("Books.TK3"))), false));
        QVERIFY(QFileInfo::exists(path(QStringLiteral("Books.TK3"))));
        QCOMPARE(window->windowTitle(), QStringLiteral("Books.TK3"));
    }

    void saveACopyLeavesTheWindowAlone()
    {
        const QString file = makeDocument(QStringLiteral("Main.tk3"));
        auto window = openWindow(file);
        window->SetContentsChanged(true);
        QVERIFY(window->SaveDocument(FolderItem(path(QStringLiteral("Copy"))), true));
        QVERIFY(QFileInfo::exists(path(QStringLiteral("Copy.tk3"))));
        QCOMPARE(window->GetWindowFileQOZ().path(), FolderItem(file).path());
        QCOMPARE(window->windowTitle(), QStringLiteral("Main.tk3"));
        QVERIFY(window->ContentsChanged());
        QVERIFY(mRecent->RecentFiles.isEmpty());
        QVERIFY(LocalPreferences::winMainPrefs.isEmpty());
    }

    void homeDocumentSettingFollowsItsNewName()
    {
        // The home document was kept without the extension; saving onto it writes "Home.tk3".
        const QString oldHome = makeDocument(QStringLiteral("Home"));
        CorePreferences::SetPrefsValue(QStringLiteral("HomeDatabaseFile"), FolderItem(oldHome));
        QCOMPARE(CorePreferences::GetPrefsFileValue(QStringLiteral("HomeDatabaseFile")).path(), oldHome);

        auto window = openWindow(oldHome);
        QVERIFY(window->SaveDocument(FolderItem(oldHome), false));
        QCOMPARE(CorePreferences::GetPrefsFileValue(QStringLiteral("HomeDatabaseFile")).path(),
                 path(QStringLiteral("Home.tk3")));

        // Save As elsewhere leaves the home setting naming the home document.
        QVERIFY(window->SaveDocument(FolderItem(path(QStringLiteral("Elsewhere.tk3"))), false));
        QCOMPARE(CorePreferences::GetPrefsFileValue(QStringLiteral("HomeDatabaseFile")).path(),
                 path(QStringLiteral("Home.tk3")));
    }

    void saveWithoutFileAsksForOneNamedAfterTitle()
    {
        auto dialogs = std::make_shared<ScriptedDialogs>();
        const auto previous = FileDialogPresenter::install(dialogs);
        auto window = openWindow(QString());
        window->SetContentsChanged(true);
        const QString title = window->windowTitle();

        window->PerformSaveDBAction(); // cancelled
        QCOMPARE(dialogs->requests.size(), 1);
        QCOMPARE(dialogs->requests.first().title, QStringLiteral("Save Database"));
        QCOMPARE(dialogs->requests.first().suggestedFileName, title + QStringLiteral(".tk3"));
        QVERIFY(window->GetWindowFileQOZ().isNull());
        QVERIFY(window->ContentsChanged());

        dialogs->answers = {FolderItem(path(QStringLiteral("Chosen.tk3")))};
        window->PerformSaveDBAction();
        QCOMPARE(window->GetWindowFileQOZ().path(), path(QStringLiteral("Chosen.tk3")));
        QVERIFY(!window->ContentsChanged());

        // With a file, File > Save asks nothing.
        window->PerformSaveDBAction();
        QCOMPARE(dialogs->requests.size(), 2);
        FileDialogPresenter::install(previous);
    }

    void failedSaveKeepsChangedFlagAndOldFile()
    {
        const QString file = makeDocument(QStringLiteral("Main.tk3"));
        auto window = openWindow(file);
        window->SetContentsChanged(true);
        // A folder that does not exist cannot receive the new file.
        QVERIFY(!window->SaveDocument(FolderItem(path(QStringLiteral("missing/Other.tk3"))), false));
        QVERIFY(!mMessages.isEmpty());
        QVERIFY(window->ContentsChanged());
        QCOMPARE(window->GetWindowFileQOZ().path(), FolderItem(file).path());
        QVERIFY(mRecent->RecentFiles.isEmpty());
    }

    void databaseName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("document") << "My Library.tk3" << "My Library";
        QTest::newRow("dots in the name") << "archive.2019.tk3" << "archive.2019";
        QTest::newRow("no extension") << "Plain" << "Plain";
    }

    void databaseName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, expected);
        QVERIFY(!makeDocument(fileName).isEmpty());
        auto window = openWindow(path(fileName));
        QCOMPARE(window->GetDatabaseName(), expected);
    }

    // --- One document, one writer -------------------------------------------------------------

    // A window on "Library.bak" saves under "Library.tk3": when that is another existing document,
    // it is not replaced unasked, and auto-save never replaces it.
    void settledNameDoesNotReplaceAnotherFileUnasked_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("File > Save, not replaced") << "save" << false << true << false;
        QTest::newRow("File > Save, replaced") << "save" << true << true << true;
        QTest::newRow("close question's Save") << "close" << false << true << false;
        QTest::newRow("auto-save") << "auto" << true << false << false;
    }

    void settledNameDoesNotReplaceAnotherFileUnasked()
    {
        QFETCH(QString, road);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, replaced);
        const QString backup = makeDocument(QStringLiteral("Library.bak"));
        const QString other = makeDocument(QStringLiteral("Library.tk3"));
        const QByteArray before = bytes(other);
        answerSaveQuestions();
        mReplaceAnswer = answer;

        auto window = openWindow(backup);
        window->SetContentsChanged(true);
        QCOMPARE(saveByRoad(window.get(), road), replaced);

        QCOMPARE(mReplaceAsked.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(mReplaceAsked.first().path(), FolderItem(other).path());
        QCOMPARE(bytes(other) == before, !replaced);
        QCOMPARE(window->GetWindowFileQOZ().path(), FolderItem(replaced ? other : backup).path());
        if (road != QLatin1String("close"))
            QCOMPARE(window->ContentsChanged(), !replaced);
        if (road == QLatin1String("auto")) {
            // Auto Save says why it keeps the changes unsaved.
            QCOMPARE(mMessages.size(), 1);
            QCOMPARE(mMessages.first().headline, QStringLiteral("Auto Save did not save \"Library.bak\"."));
            QVERIFY(mMessages.first().detail.startsWith(QStringLiteral("Saving it would replace the file \"Library.tk3\".")));
        } else {
            QVERIFY(mMessages.isEmpty());
        }
    }

    // With no "Notes.tk3" beside it, a window on "Notes.db" saves to "Notes.tk3" and takes it.
    void settledNameOfNoFileIsTakenWithoutAsking_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("File > Save") << "save";
        QTest::newRow("auto-save") << "auto";
    }

    void settledNameOfNoFileIsTakenWithoutAsking()
    {
        QFETCH(QString, road);
        const QString notes = makeDocument(QStringLiteral("Notes.db"));
        answerSaveQuestions();
        auto window = openWindow(notes);
        window->SetContentsChanged(true);
        QVERIFY(saveByRoad(window.get(), road));
        QVERIFY(mReplaceAsked.isEmpty());
        QCOMPARE(window->GetWindowFileQOZ().path(), FolderItem(path(QStringLiteral("Notes.tk3"))).path());
        QVERIFY(!window->ContentsChanged());
    }

    // Another run of the program (or another user) saved the document after this window read it:
    // the save warning comes first, and auto-save skips the save.
    void changedOnDiskWarnsBeforeSaving_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<qint64>("reply");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<bool>("written");
        QTest::newRow("Do Not Save") << "save" << qint64(wndSaveWarning::ReplyDoNotSave) << true << false;
        QTest::newRow("closed with no choice") << "save" << qint64(wndSaveWarning::ReplyNone) << true << false;
        QTest::newRow("Save Anyway") << "save" << qint64(wndSaveWarning::ReplySaveAnyway) << true << true;
        QTest::newRow("close question's Save, Do Not Save")
            << "close" << qint64(wndSaveWarning::ReplyDoNotSave) << true << false;
        QTest::newRow("auto-save") << "auto" << qint64(wndSaveWarning::ReplySaveAnyway) << false << false;
    }

    void changedOnDiskWarnsBeforeSaving()
    {
        QFETCH(QString, road);
        QFETCH(qint64, reply);
        QFETCH(bool, warned);
        QFETCH(bool, written);
        const QString file = makeDocument(QStringLiteral("Shared.tk3"));
        answerSaveQuestions();
        mWarningReply = reply;
        auto window = openWindow(file);
        window->SetContentsChanged(true);

        // The second run rates an item and saves.
        {
            LibraryDocument second;
            QVERIFY(second.LoadFile(FolderItem(file)));
            second.xInventoryItems().first()->Title = QStringLiteral("Changed by the second run");
            QVERIFY(second.SaveDocument(FolderItem(file), false));
        }
        const QByteArray theirs = bytes(file);

        saveByRoad(window.get(), road);
        QCOMPARE(mWarningDetails.size(), warned ? 1 : 0);
        if (warned) {
            QVERIFY(!mWarningDetails.first().contains(QStringLiteral("[OPENMODDATE]")));
            QVERIFY(!mWarningDetails.first().contains(QStringLiteral("[CURRENTMODDATE]")));
        }
        QCOMPARE(bytes(file) != theirs, written);
        if (road != QLatin1String("close"))
            QCOMPARE(window->ContentsChanged(), !written);
        if (road == QLatin1String("auto")) {
            // Auto Save says why it did not save the window's changes.
            QCOMPARE(mMessages.size(), 1);
            QCOMPARE(mMessages.first().headline, QStringLiteral("Auto Save did not save \"Shared.tk3\"."));
        } else {
            QVERIFY(mMessages.isEmpty());
        }
        QVERIFY(mReplaceAsked.isEmpty());
        if (written) {
            // Saved anyway: the window's own next save asks nothing more.
            window->SetContentsChanged(true);
            QVERIFY(window->SaveDocument(FolderItem(file), false));
            QCOMPARE(mWarningDetails.size(), 1);
        }
    }

    // Saves in a row by the same window, and by auto-save, ask nothing.
    void ownSavesInARowAskNothing()
    {
        const QString file = makeDocument(QStringLiteral("Mine.tk3"));
        answerSaveQuestions();
        auto window = openWindow(file);
        for (int i = 0; i < 2; ++i) {
            window->SetContentsChanged(true);
            QVERIFY(window->SaveDocument(FolderItem(file), false));
            QVERIFY(window->AutoSaveDocument());
        }
        QVERIFY(mWarningDetails.isEmpty());
        QVERIFY(mReplaceAsked.isEmpty());
        QVERIFY(mMessages.isEmpty());
    }

    // A copy saved onto the window's own document, by whatever name reaches it, is that document
    // saved: the window is unchanged, and its next Save and auto-save ask nothing, as after a Save.
    void copyOntoOwnDocumentIsASave_data()
    {
        QTest::addColumn<QString>("name"); // how the copy's file is named
        QTest::newRow("its path") << "path";
        QTest::newRow("a link to it") << "link";
        QTest::newRow("a hard link to it") << "hard link";
    }

    void copyOntoOwnDocumentIsASave()
    {
        QFETCH(QString, name);
        const QString file = makeDocument(QStringLiteral("Mine.tk3"));
        QString target = file;
        if (name == QLatin1String("link")) {
            target = path(QStringLiteral("Link.tk3"));
            QVERIFY(QFile::link(file, target));
        } else if (name == QLatin1String("hard link")) {
            target = path(QStringLiteral("Hard.tk3"));
            QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) == 0);
        }
        answerSaveQuestions();
        mWarningReply = wndSaveWarning::ReplyDoNotSave;
        auto window = openWindow(file);
        const auto titleOnDisk = [&file] {
            LibraryDocument read;
            if (!read.LoadFile(FolderItem(file)) || read.xInventoryItems().size() != 1)
                return QString();
            return read.xInventoryItems().first()->Title;
        };
        const auto change = [&window](const QString& title) {
            window->Document().xInventoryItems().first()->Title = title;
            window->SetContentsChanged(true);
        };

        change(QStringLiteral("Copied"));
        QVERIFY(window->SaveDocument(FolderItem(target), true));
        QCOMPARE(titleOnDisk(), QStringLiteral("Copied"));
        QVERIFY(!window->ContentsChanged());
        QCOMPARE(window->GetWindowFileQOZ().path(), FolderItem(file).path());
        QCOMPARE(window->windowTitle(), QStringLiteral("Mine.tk3"));

        change(QStringLiteral("Saved"));
        window->PerformSaveDBAction();
        QVERIFY(!window->ContentsChanged());
        QCOMPARE(titleOnDisk(), QStringLiteral("Saved"));

        change(QStringLiteral("Auto-saved"));
        QVERIFY(window->AutoSaveDocument());
        QVERIFY(!window->ContentsChanged());
        QCOMPARE(titleOnDisk(), QStringLiteral("Auto-saved"));

        QVERIFY(mWarningDetails.isEmpty());
        QVERIFY(mReplaceAsked.isEmpty());
        QVERIFY(mMessages.isEmpty());
        if (name == QLatin1String("link"))
            QCOMPARE(QFileInfo(target).symLinkTarget(), QFileInfo(file).absoluteFilePath());
    }

    // A copy to another file leaves the window on its own document: a document another run wrote
    // since the window read it still brings the warning at the next Save, and auto-save skips it.
    void copyElsewhereKeepsTheStampOfTheOwnDocument()
    {
        const QString file = makeDocument(QStringLiteral("Shared.tk3"));
        answerSaveQuestions();
        mWarningReply = wndSaveWarning::ReplyDoNotSave;
        auto window = openWindow(file);
        {
            LibraryDocument second;
            QVERIFY(second.LoadFile(FolderItem(file)));
            second.xInventoryItems().first()->Title = QStringLiteral("Changed by the second run");
            QVERIFY(second.SaveDocument(FolderItem(file), false));
        }
        const QByteArray theirs = bytes(file);
        window->SetContentsChanged(true);
        QVERIFY(window->SaveDocument(FolderItem(path(QStringLiteral("Copy.tk3"))), true));
        QVERIFY(QFileInfo::exists(path(QStringLiteral("Copy.tk3"))));
        QVERIFY(window->ContentsChanged());
        QCOMPARE(window->GetWindowFileQOZ().path(), FolderItem(file).path());
        QVERIFY(mWarningDetails.isEmpty());

        QVERIFY(!window->AutoSaveDocument());
        QVERIFY(mWarningDetails.isEmpty());
        QCOMPARE(mMessages.size(), 1);
        window->PerformSaveDBAction();
        QCOMPARE(mWarningDetails.size(), 1);
        QCOMPARE(bytes(file), theirs);
        QVERIFY(window->ContentsChanged());
        QCOMPARE(mMessages.size(), 1);
    }

    // Save As (and Save a Copy) onto the document another window shows is refused with a message
    // naming that window: both windows would end on one file.
    void saveOntoAnotherWindowsDocumentIsRefused_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("Save As") << false << false;
        QTest::newRow("Save a Copy") << true << false;
        QTest::newRow("Save As through a link") << false << true;
    }

    void saveOntoAnotherWindowsDocumentIsRefused()
    {
        QFETCH(bool, copy);
        QFETCH(bool, throughLink);
        const QString mine = makeDocument(QStringLiteral("Mine.tk3"));
        const QString theirs = makeDocument(QStringLiteral("Theirs.tk3"));
        QString target = theirs;
        if (throughLink) {
            target = path(QStringLiteral("Link.tk3"));
            QVERIFY(QFile::link(theirs, target));
        }
        const QByteArray before = bytes(theirs);
        answerSaveQuestions();
        auto window = openWindow(mine);
        auto other = openWindow(theirs);
        other->SetContentsChanged(true);
        window->SetContentsChanged(true);

        QVERIFY(!window->SaveDocument(FolderItem(target), copy));
        QCOMPARE(mMessages.size(), 1);
        QCOMPARE(mMessages.first().headline, QStringLiteral("Could not save this file."));
        QVERIFY2(mMessages.first().detail.contains(QStringLiteral("\"Theirs.tk3\". Close that window first")),
                 qPrintable(mMessages.first().detail));
        QCOMPARE(bytes(theirs), before);
        QCOMPARE(window->GetWindowFileQOZ().path(), FolderItem(mine).path());
        QVERIFY(window->ContentsChanged());
        QVERIFY(other->ContentsChanged());
    }

    // The window's own document is replaced while it is open (a sync program, a tidy-up): a save
    // that now reaches the document another window shows is refused, naming that window, and
    // writes nothing; any other replacement brings the warning, and "Save Anyway" writes the file
    // reached, a link kept.
    void saveThroughAReplacedDocument_data()
    {
        QTest::addColumn<QString>("replaced"); // what now stands at the window's own path
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("refused");
        QTest::newRow("link to the other window's") << "link" << "save" << true;
        QTest::newRow("link to the other window's, Auto Save") << "link" << "auto" << true;
        QTest::newRow("hard link to the other window's") << "hard link" << "save" << true;
        QTest::newRow("linked folder to the other window's") << "linked folder" << "save" << true;
        QTest::newRow("another file of its name") << "another file" << "save" << false;
        QTest::newRow("link to a closed library") << "link to closed" << "save" << false;
        // The document at the other end is shown by another running program instead.
        QTest::newRow("link to another program's") << "link, another program" << "save" << true;
        QTest::newRow("link to another program's, Auto Save") << "link, another program" << "auto" << true;
        QTest::newRow("linked folder to another program's") << "linked folder, another program" << "save" << true;
    }

    void saveThroughAReplacedDocument()
    {
        QFETCH(QString, replaced);
        QFETCH(QString, road);
        QFETCH(bool, refused);
        const bool otherProgram = replaced.endsWith(QLatin1String(", another program"));
        replaced.remove(QStringLiteral(", another program"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("mine"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("theirs"))));
        const QString own = makeDocument(QStringLiteral("mine/lib.tk3"));
        // The linked folder leads to a document of the same name.
        const QString theirs =
            makeDocument(replaced == QLatin1String("linked folder") ? QStringLiteral("theirs/lib.tk3") : QStringLiteral("theirs/other.tk3"));
        const QString closed = makeDocument(QStringLiteral("theirs/closed.tk3"));
        answerSaveQuestions();
        mWarningReply = wndSaveWarning::ReplySaveAnyway;
        auto window = openWindow(own);
        std::unique_ptr<wndLibrary> other;
        HeldLockFile otherProgramsLock(DocumentLock::LockPathFor(FolderItem(theirs)));
        if (otherProgram)
            QCOMPARE(otherProgramsLock.tryLock(HeldLockFile::Contents::Untouched), HeldLockFile::Result::Taken);
        else
            other = openWindow(theirs);
        QVERIFY(mMessages.isEmpty());
        window->Document().xInventoryItems().first()->Title = QStringLiteral("From A");
        window->SetContentsChanged(true);
        if (other)
            other->SetContentsChanged(true);

        const QByteArray link = QFile::encodeName(own);
        QVERIFY(QFile::remove(own));
        if (replaced == QLatin1String("link")) {
            QVERIFY(QFile::link(theirs, own));
        } else if (replaced == QLatin1String("hard link")) {
            QCOMPARE(::link(QFile::encodeName(theirs).constData(), link.constData()), 0);
        } else if (replaced == QLatin1String("linked folder")) {
            QVERIFY(QDir().rename(path(QStringLiteral("mine")), path(QStringLiteral("mine.old"))));
            QVERIFY(QFile::link(path(QStringLiteral("theirs")), path(QStringLiteral("mine"))));
        } else if (replaced == QLatin1String("another file")) {
            QVERIFY(QFile::copy(closed, own));
        } else {
            QVERIFY(QFile::link(closed, own));
        }
        const QByteArray theirsBefore = bytes(theirs);
        const QByteArray closedBefore = bytes(closed);

        if (road == QLatin1String("auto")) {
            QVERIFY(!window->AutoSaveDocument());
            QVERIFY(!window->AutoSaveDocument());
        } else {
            window->PerformSaveDBAction();
        }
        QCOMPARE(bytes(theirs), theirsBefore);
        if (other) {
            QCOMPARE(other->Document().xInventoryItems().size(), 1);
            QVERIFY(other->ContentsChanged());
        }
        if (refused) {
            QVERIFY(mWarningDetails.isEmpty());
            QCOMPARE(mMessages.size(), 1);
            QCOMPARE(mMessages.first().headline, road == QLatin1String("auto")
                                                     ? QStringLiteral("Auto Save did not save \"lib.tk3\".")
                                                     : QStringLiteral("Could not save this file."));
            const QString why = otherProgram
                ? QStringLiteral("The library \"lib.tk3\" is already open in another running copy of the program.")
                : QStringLiteral("is open in the window \"%1\". Close that window first").arg(QFileInfo(theirs).fileName());
            QVERIFY2(mMessages.first().detail.contains(why), qPrintable(mMessages.first().detail));
            QVERIFY(window->ContentsChanged());
            QCOMPARE(bytes(closed), closedBefore);
            return;
        }
        QCOMPARE(mWarningDetails.size(), 1);
        QVERIFY(mMessages.isEmpty());
        QVERIFY(!window->ContentsChanged());
        QCOMPARE(readBySQLite(own), (QStringList{"ok", "From A"}));
        if (replaced == QLatin1String("link to closed")) {
            QVERIFY(QFileInfo(own).isSymLink());
            QCOMPARE(readBySQLite(closed), (QStringList{"ok", "From A"}));
        } else {
            QCOMPARE(bytes(closed), closedBefore);
        }
    }

    // A change to the document after the window read it is judged by its bytes: a file only
    // touched, or written again with the same bytes, is saved as if nothing happened; one changed
    // by another program is not written by Auto Save, which says so once for each change, and
    // File > Save asks.
    void fileChangedAfterTheOpen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("changed"); // counts as another program's change
        QTest::addColumn<bool>("savedFirst"); // the window wrote the file before the change
        // What the window holds unsaved: nothing, its library's own change, an item editor's
        // title edit, or a new item's editor.
        QTest::addColumn<QString>("work");
        for (const char* road : {"save", "auto"}) {
            QTest::addRow("touched, %s", road) << "touched" << road << false << false << "own";
            QTest::addRow("touched after a save, %s", road) << "touched" << road << false << true << "own";
            QTest::addRow("the same bytes, another inode, %s", road) << "same bytes" << road << false << false << "own";
            QTest::addRow("changed by another program, %s", road) << "changed" << road << true << false << "own";
            QTest::addRow("changed by another program after a save, %s", road) << "changed" << road << true << true << "own";
        }
        // Auto Save ticks on: a file judged changed is not read again while it stays as it is.
        QTest::addRow("changed by another program, ticks") << "changed" << "ticks" << true << false << "own";
        QTest::addRow("changed by another program after a save, ticks") << "changed" << "ticks" << true << true << "own";
        // A window with nothing unsaved holds back without reading the file, until it is edited.
        QTest::addRow("touched, unchanged window") << "touched" << "unchanged" << false << false << "own";
        QTest::addRow("changed by another program, unchanged window") << "changed" << "unchanged" << true << false << "own";
        // Two Auto Save ticks, whatever the unsaved work: an item editor's edits count as the
        // window's own.
        for (const char* work : {"none", "own", "editor", "new item"}) {
            for (const char* change : {"left alone", "touched", "same-bytes copy", "changed by SQL"})
                QTest::addRow("%s, %s unsaved, two ticks", change, work)
                    << change << "two ticks" << (qstrcmp(change, "changed by SQL") == 0) << false << work;
        }
        // Only an item editor's edits unsaved: every other hold-back is told once too.
        for (const char* hold : {"another window", "read-only", ".bak name", "held by another program"})
            QTest::addRow("%s, editor unsaved", hold) << hold << "held back" << false << false << "editor";
    }

    void fileChangedAfterTheOpen()
    {
        QFETCH(QString, change);
        QFETCH(QString, road);
        QFETCH(bool, changed);
        QFETCH(bool, savedFirst);
        QFETCH(QString, work);
        if (road == QLatin1String("held back")) {
            autoSaveHoldsBackTheEditorsEdits(change);
            return;
        }
        const QString file = makeDocument(QStringLiteral("lib.tk3"));
        answerSaveQuestions();
        mWarningReply = wndSaveWarning::ReplyDoNotSave;
        auto window = openWindow(file);
        if (savedFirst) {
            window->Document().xInventoryItems().first()->Title = QStringLiteral("Saved first");
            window->SetContentsChanged(true);
            window->PerformSaveDBAction();
            QVERIFY(!window->ContentsChanged());
        }
        const auto changeFile = [&](const QString& title) {
            // The digest of the file as the window read or wrote it is taken meanwhile: a file
            // touched before it is done counts as changed.
            (void)window->Document().FileDigest.Result();
            QFile in(file);
            QVERIFY(in.open(QIODevice::ReadWrite));
            const QDateTime later = in.fileTime(QFileDevice::FileModificationTime).addSecs(60);
            if (change == QLatin1String("touched")) {
                QVERIFY(in.setFileTime(later, QFileDevice::FileModificationTime));
            } else if (change == QLatin1String("same bytes")) {
                const QByteArray same = in.readAll();
                in.close();
                QVERIFY(QFile::remove(file));
                QFile out(file);
                QVERIFY(out.open(QIODevice::WriteOnly));
                QCOMPARE(out.write(same), same.size());
                out.close();
            } else if (change == QLatin1String("same-bytes copy")) {
                // A copy that keeps the file's times ("cp -p") put in its place: only the inode
                // tells it from the file.
                const QDateTime modified = in.fileTime(QFileDevice::FileModificationTime);
                in.close();
                const QString copy = file + QStringLiteral(".copy");
                QVERIFY(QFile::copy(file, copy));
                QFile out(copy);
                QVERIFY(out.open(QIODevice::ReadWrite));
                QVERIFY(out.setFileTime(modified, QFileDevice::FileModificationTime));
                out.close();
                QCOMPARE(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);
            } else if (change == QLatin1String("changed by SQL")) {
                in.close();
                changeOnDisk(file, QStringLiteral("UPDATE ItemFields SET Value='%1' WHERE Name='Title';").arg(title));
            } else {
                in.close();
                LibraryDocument second;
                QVERIFY(second.LoadFile(FolderItem(file)));
                second.xInventoryItems().first()->Title = title;
                QVERIFY(second.SaveDocument(FolderItem(file), false));
            }
        };
        if (road == QLatin1String("two ticks")) {
            autoSaveTicksOver(*window, file, work, changeFile);
            return;
        }
        window->Document().xInventoryItems().first()->Title = QStringLiteral("Mine");
        window->SetContentsChanged(true);

        const QByteArray read = bytes(file);
        if (road == QLatin1String("unchanged"))
            window->SetContentsChanged(false);
        changeFile(QStringLiteral("Theirs"));
        QVERIFY(!(FolderItem(file).diskStamp() == window->Document().FileStamp));
        const QByteArray before = bytes(file);

        if (road == QLatin1String("ticks")) {
            TestSupport::FileReads reads(file);
            QVERIFY(!window->AutoSaveDocument());
            QVERIFY(reads.readSince());
            for (int tick = 0; tick < 2; ++tick) {
                QVERIFY(!window->AutoSaveDocument());
                QVERIFY(!reads.readSince());
            }
            QCOMPARE(bytes(file), before);
            QCOMPARE(mMessages.size(), 1);
            changeFile(QStringLiteral("Theirs again"));
            QVERIFY(!window->AutoSaveDocument());
            QVERIFY(!window->AutoSaveDocument());
            QCOMPARE(mMessages.size(), 2);
            // Changed back to the bytes the window read: the tick saves.
            {
                QFile out(file);
                QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QCOMPARE(out.write(read), read.size());
            }
            QVERIFY(window->AutoSaveDocument());
            QCOMPARE(readBySQLite(file), (QStringList{"ok", "Mine"}));
            // Touched after that save, once its digest is done: the next tick saves too.
            (void)window->Document().FileDigest.Result();
            QFile in(file);
            QVERIFY(in.open(QIODevice::ReadWrite));
            QVERIFY(in.setFileTime(in.fileTime(QFileDevice::FileModificationTime).addSecs(60),
                                   QFileDevice::FileModificationTime));
            in.close();
            window->SetContentsChanged(true);
            QVERIFY(window->AutoSaveDocument());
            QCOMPARE(mMessages.size(), 2);
            QVERIFY(mWarningDetails.isEmpty());
            return;
        }
        if (road == QLatin1String("unchanged")) {
            TestSupport::FileReads reads(file);
            QVERIFY(reads.watching());
            for (int tick = 0; tick < 3; ++tick)
                QVERIFY(!window->AutoSaveDocument());
            QVERIFY(!reads.readSince());
            QCOMPARE(bytes(file), before);
            QVERIFY(mMessages.isEmpty());
            // Edited: a touched file is saved, a changed one held back and told once.
            window->SetContentsChanged(true);
            QCOMPARE(window->AutoSaveDocument(), !changed);
            QCOMPARE(window->AutoSaveDocument(), !changed);
            QVERIFY(mWarningDetails.isEmpty());
            QCOMPARE(mMessages.size(), changed ? 1 : 0);
            if (changed)
                QCOMPARE(bytes(file), before);
            else
                QCOMPARE(readBySQLite(file), (QStringList{"ok", "Mine"}));
            return;
        }
        if (road == QLatin1String("save")) {
            window->PerformSaveDBAction();
            QCOMPARE(mWarningDetails.size(), changed ? 1 : 0);
            QVERIFY(mMessages.isEmpty());
        } else {
            QCOMPARE(window->AutoSaveDocument(), !changed);
            QCOMPARE(window->AutoSaveDocument(), !changed);
            QVERIFY(mWarningDetails.isEmpty());
            QCOMPARE(mMessages.size(), changed ? 1 : 0);
        }
        if (!changed) {
            QVERIFY(!window->ContentsChanged());
            QCOMPARE(readBySQLite(file), (QStringList{"ok", "Mine"}));
            QVERIFY(mMessages.isEmpty());
            return;
        }
        QCOMPARE(bytes(file), before);
        QVERIFY(window->ContentsChanged());
        if (road == QLatin1String("auto")) {
            QCOMPARE(mMessages.first().headline, QStringLiteral("Auto Save did not save \"lib.tk3\"."));
            QCOMPARE(mMessages.first().detail, QStringLiteral("The file was changed by another program since this window "
                                                              "read it. Choose File > Save to decide what to keep."));
            // A new change is told again.
            changeFile(QStringLiteral("Theirs again"));
            QVERIFY(!window->AutoSaveDocument());
            QVERIFY(!window->AutoSaveDocument());
            QCOMPARE(mMessages.size(), 2);
            // An unchanged window loses nothing by the skip: nothing is said.
            window->SetContentsChanged(false);
            changeFile(QStringLiteral("Theirs once more"));
            QVERIFY(!window->AutoSaveDocument());
            QCOMPARE(mMessages.size(), 2);
            window->SetContentsChanged(true);
        }
        // The user decides: Save Anyway writes the window's library.
        mWarningReply = wndSaveWarning::ReplySaveAnyway;
        window->PerformSaveDBAction();
        QVERIFY(!window->ContentsChanged());
        QCOMPARE(readBySQLite(file), (QStringList{"ok", "Mine"}));
    }

    // The digest of the file as the window read or wrote it is taken while the window goes on: a
    // change by another program right after the open or right after a save, while that digest may
    // still be under way, is never written over, and File > Save asks.
    void changedWhileItsDigestIsTaken_data()
    {
        QTest::addColumn<bool>("afterASave");
        QTest::addColumn<QString>("road");
        for (const char* road : {"auto", "save"}) {
            QTest::addRow("right after the open, %s", road) << false << road;
            QTest::addRow("right after a save, %s", road) << true << road;
        }
    }

    void changedWhileItsDigestIsTaken()
    {
        QFETCH(bool, afterASave);
        QFETCH(QString, road);
        // Large enough that its digest takes a while: written once for the function and copied.
        static QTemporaryDir made;
        const QString filled = made.filePath(QStringLiteral("filled.tk3"));
        const QString file = path(QStringLiteral("lib.tk3"));
        if (!QFileInfo::exists(filled)) {
            QCOMPARE(makeDocument(QStringLiteral("lib.tk3")), file);
            changeOnDisk(file, QStringLiteral("CREATE TABLE Filler(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                                              "i+1 FROM n WHERE i<8000) INSERT INTO Filler SELECT randomblob(4000) FROM n;"));
            if (QTest::currentTestFailed())
                return;
            QVERIFY(made.isValid() && QFile::copy(file, filled));
        } else {
            QVERIFY(QFile::copy(filled, file));
        }
        answerSaveQuestions();
        mWarningReply = wndSaveWarning::ReplyDoNotSave;
        auto window = openWindow(file);
        if (afterASave) {
            window->Document().xInventoryItems().first()->Title = QString(24 << 20, QLatin1Char('s'));
            window->SetContentsChanged(true);
            window->PerformSaveDBAction();
            QVERIFY(!window->ContentsChanged());
        }
        changeOnDisk(file, QStringLiteral("UPDATE ItemFields SET Value='Theirs' WHERE Name='Title';"));
        const QByteArray theirs = bytes(file);
        window->Document().xInventoryItems().first()->Title = QStringLiteral("Mine");
        window->SetContentsChanged(true);
        if (road == QLatin1String("auto")) {
            QVERIFY(!window->AutoSaveDocument());
            QVERIFY(!window->AutoSaveDocument());
            QCOMPARE(mMessages.size(), 1);
            QCOMPARE(mMessages.first().headline, QStringLiteral("Auto Save did not save \"lib.tk3\"."));
        } else {
            window->PerformSaveDBAction();
            QCOMPARE(mWarningDetails.size(), 1);
            QVERIFY(mMessages.isEmpty());
        }
        QVERIFY(window->ContentsChanged());
        QCOMPARE(bytes(file), theirs);
        QCOMPARE(readBySQLite(file), (QStringList{"ok", "Theirs"}));
    }

    // Save As onto the window's own file, or onto a file no window shows, asks nothing more.
    void saveOntoOwnOrUnshownFileAsksNothing()
    {
        const QString mine = makeDocument(QStringLiteral("Mine.tk3"));
        const QString free = makeDocument(QStringLiteral("Free.tk3"));
        answerSaveQuestions();
        auto window = openWindow(mine);
        window->SetContentsChanged(true);
        QVERIFY(window->SaveDocument(FolderItem(mine), false));
        window->SetContentsChanged(true);
        QVERIFY(window->SaveDocument(FolderItem(free), false));
        QCOMPARE(window->GetWindowFileQOZ().path(), FolderItem(free).path());
        QVERIFY(mMessages.isEmpty());
        QVERIFY(mReplaceAsked.isEmpty());
        QVERIFY(mWarningDetails.isEmpty());
    }

    // A document the user made read-only is not replaced, though its folder would allow the
    // rename: File > Save reports it, auto-save skips it and says so once.
    void readOnlyDocumentIsNotReplaced_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("File > Save") << "save";
        QTest::newRow("auto-save") << "auto";
    }

    void readOnlyDocumentIsNotReplaced()
    {
        QFETCH(QString, road);
        const QString file = makeDocument(QStringLiteral("Locked.tk3"));
        auto window = openWindow(file);
        window->SetContentsChanged(true);
        answerSaveQuestions();
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const QByteArray before = bytes(file);
        TestSupport::GiveToUnprivileged(mDir->path());
        // A save of an unchanged document may write the same bytes: the file on disk must be the
        // very same one, not a new one renamed over it.
        const FolderItem::DiskStamp stamp = FolderItem(file).diskStamp();
        QVERIFY(TestSupport::RunUnprivileged([&] {
            saveByRoad(window.get(), road);
            QCOMPARE(bytes(file), before);
            QVERIFY(FolderItem(file).diskStamp() == stamp);
            QVERIFY(window->ContentsChanged());
            if (road == QLatin1String("auto")) {
                // Said once, though the ticks go on.
                QVERIFY(!window->AutoSaveDocument());
                QCOMPARE(mMessages.size(), 1);
                QCOMPARE(mMessages.first().headline, QStringLiteral("Auto Save did not save \"Locked.tk3\"."));
                QVERIFY(mMessages.first().detail.startsWith(QStringLiteral("You do not have permission")));
            } else {
                QCOMPARE(mMessages.size(), 1);
                QCOMPARE(mMessages.first().headline, QStringLiteral("Failed to save this database."));
            }
        }));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // What SQLite reads of a document is the file with the log beside it: the window shows it, the
    // save writes it, and no old log stays beside the new file. The open changes nothing in the
    // document's folder.
    void logBesideTheDocumentIsRead_data()
    {
        QTest::addColumn<QString>("left");    // what the other program left beside the document
        QTest::addColumn<QString>("shown");   // the title the window shows
        QTest::addColumn<QStringList>("side"); // what stands beside the document at the open
        const QStringList wal{"lib.tk3-shm", "lib.tk3-wal"};
        QTest::newRow("log of a program that ended without closing") << "wal" << "WAL TITLE" << wal;
        QTest::newRow("log checkpointed") << "checkpointed" << "WAL TITLE" << QStringList();
        QTest::newRow("hot journal") << "journal" << "Kept" << QStringList{"lib.tk3-journal"};
        QTest::newRow("nothing") << "" << "Kept" << QStringList();
    }

    void logBesideTheDocumentIsRead()
    {
        QFETCH(QString, left);
        QFETCH(QString, shown);
        QFETCH(QStringList, side);
        QVERIFY(QDir().mkpath(path(QStringLiteral("docs"))));
        const QString folder = path(QStringLiteral("docs"));
        QVERIFY(!makeDocument(QStringLiteral("docs/lib.tk3")).isEmpty());
        const QString file = folder + QStringLiteral("/lib.tk3");
        // Files of other names beside it are no logs of it.
        for (const QString& other : {QStringLiteral("lib.tk3.bak"), QStringLiteral("lib.tk3-wal.old")}) {
            QFile out(folder + QLatin1Char('/') + other);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("not a log");
        }
        using Program = TestSupport::OtherSQLiteProgram;
        const QByteArray walTitle = TestSupport::TitleCommittedToTheLog("WAL TITLE");
        if (left == QLatin1String("wal")) {
            QVERIFY(Program(file, walTitle, Program::End::ExitWithoutClosing).ok());
        } else if (left == QLatin1String("checkpointed")) {
            QVERIFY(Program(file, walTitle, Program::End::Close).ok());
        } else if (left == QLatin1String("journal")) {
            // Ended midway through a transaction too large for its cache: its first pages are
            // in the file already, the old ones in the journal.
            QVERIFY(Program(file,
                            "PRAGMA cache_size=2; BEGIN; UPDATE ItemFields SET Value='TORN' WHERE Name='Title'; "
                            "CREATE TABLE Filler(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                            "WHERE i<400) INSERT INTO Filler SELECT randomblob(3000) FROM n;",
                            Program::End::ExitWithoutClosing)
                        .ok());
        }
        QMap<QString, QByteArray> before = listing(folder);
        QStringList beside;
        for (const QString& name : before.keys())
            if (name.startsWith(QStringLiteral("lib.tk3-")) && name != QLatin1String("lib.tk3-wal.old"))
                beside.append(name);
        QCOMPARE(beside, side);

        auto window = openWindow(file);
        QVERIFY(mMessages.isEmpty());
        QCOMPARE(window->Document().xInventoryItems().size(), 1);
        QCOMPARE(window->Document().xInventoryItems().first()->Title, shown);
        QVERIFY(listing(folder) == before);

        window->SetContentsChanged(true);
        window->PerformSaveDBAction();
        QVERIFY(mMessages.isEmpty());
        QVERIFY(!window->ContentsChanged());
        before.remove(QStringLiteral("lib.tk3"));
        for (const QString& name : side)
            before.remove(name);
        QMap<QString, QByteArray> after = listing(folder);
        after.remove(QStringLiteral("lib.tk3"));
        QCOMPARE(after.keys(), before.keys());
        QVERIFY(after == before);
        QCOMPARE(readBySQLite(file), (QStringList{"ok", shown}));
        Database saved;
        QVERIFY(saved.open(file, Database::OpenMode::ReadOnly));
        QCOMPARE(saved.selectValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    }

    // Of a log beside the document, the open copies only what SQLite reads of it: a "-wal" up to
    // the last commit frame of the frames SQLite's recovery accepts, a "-journal" only where it is
    // one SQLite rolls back. The program's temporary folder never holds much more than the
    // document and that part, whatever else stands in the log. Bytes SQLite does not read, added
    // after the open, are no change of the document: File > Save asks nothing.
    void onlyWhatSQLiteReadsOfALogIsCopied_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("ignoredPastItsPart"); // a log SQLite reads only part of, or none
        QTest::newRow("nothing") << "" << "Kept" << "";
        QTest::newRow("holes as -wal") << "holes -wal" << "Kept" << "-wal";
        QTest::newRow("holes as -journal") << "holes -journal" << "Kept" << "-journal";
        QTest::newRow("persistent journal") << "persist" << "Kept" << "-journal";
        QTest::newRow("a commit, then holes") << "commit and holes" << "WAL TITLE" << "-wal";
        QTest::newRow("stale frames after a restart") << "stale" << "STALE TITLE" << "-wal";
        QTest::newRow("a commit, then an uncommitted transaction") << "uncommitted" << "WAL TITLE" << "-wal";
        QTest::newRow("a commit of a program that ended without closing") << "wal" << "WAL TITLE" << "-wal";
        QTest::newRow("hot journal") << "journal" << "Kept" << "";
        QTest::newRow("-wal of 0 bytes") << "empty -wal" << "Kept" << "-wal";
    }

    void onlyWhatSQLiteReadsOfALogIsCopied()
    {
        QFETCH(QString, left);
        QFETCH(QString, shown);
        QFETCH(QString, ignoredPastItsPart);
        QVERIFY(QDir().mkpath(path(QStringLiteral("docs"))));
        const QString folder = path(QStringLiteral("docs"));
        const QString file = makeDocument(QStringLiteral("docs/lib.tk3"));
        using Program = TestSupport::OtherSQLiteProgram;
        const QByteArray walTitle = TestSupport::TitleCommittedToTheLog("WAL TITLE");
        const QByteArray filler = "CREATE TABLE Filler(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                                  "WHERE i<6000) INSERT INTO Filler SELECT randomblob(3000) FROM n;";
        const auto addHoles = [](const QString& log) {
            QFile out(log);
            QVERIFY(out.open(QIODevice::ReadWrite));
            QVERIFY(out.resize(out.size() + (qint64(64) << 20)));
        };
        // What SQLite reads of the log, beyond the document: the copy may hold that much more.
        qint64 readOfTheLog = 0;
        if (left == QLatin1String("holes -wal") || left == QLatin1String("empty -wal")) {
            QFile out(file + QStringLiteral("-wal"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.close();
            if (left == QLatin1String("holes -wal"))
                addHoles(out.fileName());
        } else if (left == QLatin1String("holes -journal")) {
            QFile out(file + QStringLiteral("-journal"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.close();
            addHoles(out.fileName());
        } else if (left == QLatin1String("persist")) {
            // Its header is zeroed at the end of each transaction: it is never rolled back.
            QVERIFY(Program(file, "PRAGMA journal_mode=PERSIST; " + filler + " DROP TABLE Filler; VACUUM;",
                            Program::End::Close)
                        .ok());
        } else if (left == QLatin1String("commit and holes") || left == QLatin1String("wal")) {
            QVERIFY(Program(file, walTitle, Program::End::ExitWithoutClosing).ok());
            readOfTheLog = QFileInfo(file + QStringLiteral("-wal")).size();
            if (left == QLatin1String("commit and holes"))
                addHoles(file + QStringLiteral("-wal"));
        } else if (left == QLatin1String("stale")) {
            // The log restarts from its beginning: the frames of the large transaction stay
            // behind the two of the last commit, under the old salts.
            QVERIFY(Program(file,
                            "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; " + filler
                                + " DROP TABLE Filler; PRAGMA wal_checkpoint(RESTART); "
                                  "UPDATE ItemFields SET Value='STALE TITLE' WHERE Name='Title';",
                            Program::End::ExitWithoutClosing)
                        .ok());
        } else if (left == QLatin1String("uncommitted")) {
            QVERIFY(Program(file, walTitle, Program::End::ExitWithoutClosing).ok());
            readOfTheLog = QFileInfo(file + QStringLiteral("-wal")).size();
            // Too large for its cache: its pages go to the log without a commit frame.
            QVERIFY(Program(file, "PRAGMA wal_autocheckpoint=0; PRAGMA cache_size=2; BEGIN; " + filler,
                            Program::End::ExitWithoutClosing)
                        .ok());
        } else if (left == QLatin1String("journal")) {
            QVERIFY(Program(file,
                            "PRAGMA cache_size=2; BEGIN; UPDATE ItemFields SET Value='TORN' WHERE Name='Title'; " + filler,
                            Program::End::ExitWithoutClosing)
                        .ok());
            readOfTheLog = QFileInfo(file + QStringLiteral("-journal")).size();
        }
        // Each fixture's log holds far more than SQLite reads of it (but the two of a log read whole).
        if (!ignoredPastItsPart.isEmpty() && left != QLatin1String("wal") && left != QLatin1String("empty -wal"))
            QVERIFY(readOfTheLog + (qint64(8) << 20) < QFileInfo(file + ignoredPastItsPart).size());
        const QMap<QString, QByteArray> before = listing(folder);

        // The real blocks of the program's temporary folder, watched all through the open.
        const QString temporary = FolderItem::temporaryFolder().path();
        const auto blocks = [&temporary] {
            qint64 used = 0;
            QDirIterator it(temporary, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                struct stat info {};
                if (::lstat(QFile::encodeName(it.next()).constData(), &info) == 0)
                    used += qint64(info.st_blocks) * 512;
            }
            return used;
        };
        const qint64 held = blocks();
        std::atomic<bool> opened{false};
        std::atomic<qint64> peak{0};
        std::thread watch([&] {
            while (!opened) {
                peak = std::max<qint64>(peak, blocks() - held);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        auto window = openWindow(file);
        opened = true;
        watch.join();
        QVERIFY(mMessages.isEmpty());
        QCOMPARE(window->Document().xInventoryItems().size(), 1);
        QCOMPARE(window->Document().xInventoryItems().first()->Title, shown);
        QVERIFY2(peak <= QFileInfo(file).size() + readOfTheLog + (qint64(2) << 20),
                 qPrintable(QStringLiteral("%1 bytes in the temporary folder").arg(peak.load())));
        QVERIFY(listing(folder) == before);

        // Bytes SQLite does not read, added to the log after the open.
        if (!ignoredPastItsPart.isEmpty()) {
            (void)window->Document().FileDigest.Result();
            QFile log(file + ignoredPastItsPart);
            QVERIFY(log.open(QIODevice::Append));
            QVERIFY(log.write(QByteArray(64 * 1024, '\xa5')) == 64 * 1024);
        }
        answerSaveQuestions();
        mWarningReply = wndSaveWarning::ReplyDoNotSave;
        window->SetContentsChanged(true);
        window->PerformSaveDBAction();
        QVERIFY(mWarningDetails.isEmpty());
        QVERIFY(mMessages.isEmpty());
        QVERIFY(!window->ContentsChanged());
        QCOMPARE(readBySQLite(file), (QStringList{"ok", shown}));
        QCOMPARE(listing(folder).keys(), QStringList{"lib.tk3"});
    }

    // A document that changes all through its copy is not read half old, half new: after three
    // copies, each of which saw it change, the open fails.
    void documentChangingThroughTheCopyIsNotOpened()
    {
        const QString file = makeDocument(QStringLiteral("Busy.tk3"));
        {
            // Large enough that every copy takes a while.
            QFile out(file);
            QVERIFY(out.open(QIODevice::Append));
            const QByteArray block(1 << 20, '\0');
            for (int i = 0; i < 48; ++i)
                QCOMPARE(out.write(block), block.size());
        }
        std::atomic<bool> stop{false};
        std::atomic<int> changes{0};
        std::thread writer([&] {
            const QByteArray name = QFile::encodeName(file);
            for (qint64 second = 1000000000; !stop; ++second) {
                const timespec times[2] = {{0, UTIME_OMIT}, {time_t(second), 0}};
                if (::utimensat(AT_FDCWD, name.constData(), times, 0) == 0)
                    ++changes;
            }
        });
        while (changes < 2)
            std::this_thread::yield();
        auto window = std::make_unique<wndLibrary>();
        window->LoadFile(FolderItem(file));
        stop = true;
        writer.join();
        QCOMPARE(mMessages.size(), 1);
        QCOMPARE(mMessages.first().headline, QStringLiteral("The database \"Busy.tk3\" could not be accessed as it could "
                                                            "not be copied to a temporary location."));
        QVERIFY(!window->isVisible());
    }

    // A document another program has open in WAL mode is read with what it committed, none of
    // its files changed; a save onto it is refused, and Auto Save says once why it holds back.
    void documentOpenInAnotherProgramIsNotWritten()
    {
        QVERIFY(QDir().mkpath(path(QStringLiteral("docs"))));
        const QString folder = path(QStringLiteral("docs"));
        const QString file = makeDocument(QStringLiteral("docs/lib.tk3"));
        using Program = TestSupport::OtherSQLiteProgram;
        Program other(file, TestSupport::TitleCommittedToTheLog("WAL TITLE"), Program::End::StayOpen);
        QVERIFY(other.ok());
        const QMap<QString, QByteArray> before = listing(folder);
        QVERIFY(before.contains(QStringLiteral("lib.tk3-wal")));

        auto window = openWindow(file);
        QVERIFY(mMessages.isEmpty());
        QCOMPARE(window->Document().xInventoryItems().first()->Title, QStringLiteral("WAL TITLE"));
        QVERIFY(listing(folder) == before);

        answerSaveQuestions();
        window->SetContentsChanged(true);
        window->PerformSaveDBAction();
        QCOMPARE(mMessages.size(), 1);
        QCOMPARE(mMessages.first().headline, QStringLiteral("Could not save this file."));
        QCOMPARE(mMessages.first().detail, QStringLiteral("The database \"lib.tk3\" is open in another program. Close it "
                                                          "there first, or save under another name."));
        QVERIFY(listing(folder) == before);
        QVERIFY(window->ContentsChanged());

        mMessages.clear();
        QVERIFY(!window->AutoSaveDocument());
        QVERIFY(!window->AutoSaveDocument());
        QCOMPARE(mMessages.size(), 1);
        QCOMPARE(mMessages.first().headline, QStringLiteral("Auto Save did not save \"lib.tk3\"."));
        QVERIFY(mMessages.first().detail.startsWith(QStringLiteral("The database \"lib.tk3\" is open in another program.")));
        QVERIFY(listing(folder) == before);
        QVERIFY(mWarningDetails.isEmpty());

        // Once the other program is gone, its committed work is what SQLite reads: the window,
        // which read the same, is no stranger to it.
        other.finish();
        window->PerformSaveDBAction();
        QCOMPARE(mMessages.size(), 1);
        QVERIFY(mWarningDetails.isEmpty());
        QVERIFY(!window->ContentsChanged());
        QCOMPARE(readBySQLite(file), (QStringList{"ok", "WAL TITLE"}));
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-shm")));
    }

    // Another process's hold on the document, by SQLite or without it: a save onto it by any road
    // is refused where that process could still write it, and goes through where it only reads.
    // A refused save leaves the document, its log and the folder as they were.
    void documentHeldElsewhere_data()
    {
        QTest::addColumn<QByteArray>("setup"); // run and closed first ("" for none)
        QTest::addColumn<QByteArray>("hold");  // run by the program that stays open (empty: no SQLite)
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("refused");
        struct Hold {
            const char* name;
            const char* setup;
            const char* hold;
            bool refused;
        };
        const Hold holds[] = {
            {"WAL exclusive reader", "PRAGMA journal_mode=WAL;",
             "PRAGMA locking_mode=EXCLUSIVE; SELECT count(*) FROM ItemFields;", true},
            {"WAL exclusive writer that committed", "PRAGMA journal_mode=WAL;",
             "PRAGMA locking_mode=EXCLUSIVE; UPDATE ItemFields SET Value='Theirs' WHERE Name='Title';", true},
            {"shared-mode WAL reader", "PRAGMA journal_mode=WAL;", "SELECT count(*) FROM ItemFields;", true},
            {"rollback reader inside BEGIN", "", "BEGIN; SELECT count(*) FROM ItemFields;", false},
            {"rollback exclusive reader", "", "PRAGMA locking_mode=EXCLUSIVE; SELECT count(*) FROM ItemFields;", false},
            {"rollback writer holding RESERVED", "", "BEGIN; UPDATE ItemFields SET Value='Theirs' WHERE Name='Title';",
             true},
            {"opened without SQLite", "", "", false},
        };
        for (const Hold& hold : holds) {
            for (const char* road : {"save", "save as", "auto"})
                QTest::addRow("%s, %s", hold.name, road) << QByteArray(hold.setup) << QByteArray(hold.hold)
                                                         << QString::fromLatin1(road) << hold.refused;
        }
    }

    void documentHeldElsewhere()
    {
        QFETCH(QByteArray, setup);
        QFETCH(QByteArray, hold);
        QFETCH(QString, road);
        QFETCH(bool, refused);
        QVERIFY(QDir().mkpath(path(QStringLiteral("docs"))));
        const QString folder = path(QStringLiteral("docs"));
        const QString file = makeDocument(QStringLiteral("docs/lib.tk3"));
        const QString mine = makeDocument(QStringLiteral("Mine.tk3"));
        using Program = TestSupport::OtherSQLiteProgram;
        if (!setup.isEmpty())
            QVERIFY(Program(file, setup, Program::End::Close).ok());
        std::optional<Program> other;
        QFile plain(file);
        if (hold.isEmpty())
            QVERIFY(plain.open(QIODevice::ReadWrite));
        else
            QVERIFY(other.emplace(file, hold, Program::End::StayOpen).ok());
        const QMap<QString, QByteArray> before = listing(folder);

        answerSaveQuestions();
        auto window = openWindow(road == QLatin1String("save as") ? mine : file);
        QVERIFY(mMessages.isEmpty());
        QVERIFY(listing(folder) == before);
        window->Document().xInventoryItems().first()->Title = QStringLiteral("Mine");
        window->SetContentsChanged(true);
        if (road == QLatin1String("save"))
            window->PerformSaveDBAction();
        else if (road == QLatin1String("save as"))
            window->SaveDocument(FolderItem(file), false);
        else
            QCOMPARE(window->AutoSaveDocument(), !refused);
        QVERIFY(mWarningDetails.isEmpty());
        if (!refused) {
            QVERIFY(mMessages.isEmpty());
            QVERIFY(!window->ContentsChanged());
            QCOMPARE(readBySQLite(file), (QStringList{"ok", "Mine"}));
            return;
        }
        QCOMPARE(mMessages.size(), 1);
        const QString why = QStringLiteral("The database \"lib.tk3\" is open in another program. Close it there first, "
                                           "or save under another name.");
        if (road == QLatin1String("auto")) {
            QCOMPARE(mMessages.first().headline, QStringLiteral("Auto Save did not save \"lib.tk3\"."));
            QVERIFY(mMessages.first().detail.startsWith(why));
        } else {
            QCOMPARE(mMessages.first().headline, QStringLiteral("Could not save this file."));
            QCOMPARE(mMessages.first().detail, why);
        }
        QVERIFY(window->ContentsChanged());
        QVERIFY(listing(folder) == before);
    }

    // Another program commits into the log of a document in WAL mode after the window read it:
    // the file itself stays as it was, and the log tells the change.
    void logWrittenAfterTheOpenIsAChange_data()
    {
        QTest::addColumn<qint64>("reply");
        QTest::newRow("Do Not Save") << qint64(wndSaveWarning::ReplyDoNotSave);
        QTest::newRow("Save Anyway") << qint64(wndSaveWarning::ReplySaveAnyway);
    }

    void logWrittenAfterTheOpenIsAChange()
    {
        QFETCH(qint64, reply);
        const QString file = makeDocument(QStringLiteral("lib.tk3"));
        using Program = TestSupport::OtherSQLiteProgram;
        QVERIFY(Program(file, "PRAGMA journal_mode=WAL;", Program::End::Close).ok());
        answerSaveQuestions();
        mWarningReply = reply;
        auto window = openWindow(file);
        window->Document().xInventoryItems().first()->Title = QStringLiteral("Mine");
        window->SetContentsChanged(true);
        const QByteArray fileBefore = bytes(file);
        QVERIFY(Program(file, "PRAGMA wal_autocheckpoint=0; UPDATE ItemFields SET Value='Theirs' WHERE Name='Title';",
                        Program::End::ExitWithoutClosing)
                    .ok());
        QCOMPARE(bytes(file), fileBefore);
        const QMap<QString, QByteArray> theirs = listing(mDir->path());

        QVERIFY(!window->AutoSaveDocument());
        QCOMPARE(mMessages.size(), 1);
        QCOMPARE(mMessages.first().headline, QStringLiteral("Auto Save did not save \"lib.tk3\"."));
        QVERIFY(listing(mDir->path()) == theirs);
        window->PerformSaveDBAction();
        QCOMPARE(mWarningDetails.size(), 1);
        if (reply == wndSaveWarning::ReplyDoNotSave) {
            QVERIFY(listing(mDir->path()) == theirs);
            QCOMPARE(readBySQLite(file), (QStringList{"ok", "Theirs"}));
        } else {
            QCOMPARE(readBySQLite(file), (QStringList{"ok", "Mine"}));
            QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
            QVERIFY(!QFileInfo::exists(file + QStringLiteral("-shm")));
        }
        QCOMPARE(mMessages.size(), 1);
    }

    // Save As onto a file beside which an ended program left its log: the log, which belongs to
    // the replaced file, goes with it.
    void staleLogBesideTheTargetGoes()
    {
        const QString mine = makeDocument(QStringLiteral("Mine.tk3"));
        const QString target = makeDocument(QStringLiteral("Target.tk3"));
        using Program = TestSupport::OtherSQLiteProgram;
        QVERIFY(Program(target, TestSupport::TitleCommittedToTheLog("Old"), Program::End::ExitWithoutClosing)
                    .ok());
        QVERIFY(QFileInfo::exists(target + QStringLiteral("-wal")));
        auto window = openWindow(mine);
        window->Document().xInventoryItems().first()->Title = QStringLiteral("Saved As");
        window->SetContentsChanged(true);
        QVERIFY(window->SaveDocument(FolderItem(target), false));
        QVERIFY(mMessages.isEmpty());
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("-wal")));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("-shm")));
        QCOMPARE(readBySQLite(target), (QStringList{"ok", "Saved As"}));
        QCOMPARE(readBySQLite(mine), (QStringList{"ok", "Kept"}));
    }

    // --- Window state -------------------------------------------------------------------------

    void windowStateStoredAndRestoredByPath()
    {
        const QString file = makeDocument(QStringLiteral("Films.tk3"));
        {
            auto window = openWindow(file);
            window->setGeometry(120, 90, 900, 640);
            window->xConfigWindow.LibraryViewMode = 2;
            window->xConfigWindow.LastViewedCollectionUID = QStringLiteral("ABC");
            window->WindowPrefsUpdate();
            window->WindowPrefsUpdate(); // stored twice: still one entry
        }
        QCOMPARE(LocalPreferences::winMainPrefs.size(), 1);
        const WindowPrefsMain stored = LocalPreferences::winMainPrefs.first();
        QCOMPARE(stored.Width, 900);
        QCOMPARE(stored.Height, 640);

        auto window = openWindow(file);
        QVERIFY(!window->xConfigWindow.Fresh);
        QCOMPARE(window->xConfigWindow.LibraryViewMode, 2);
        QCOMPARE(window->xConfigWindow.LastViewedCollectionUID, QStringLiteral("ABC"));
        // The window's copy is its own until it is stored.
        window->xConfigWindow.LibraryViewMode = 0;
        QCOMPARE(LocalPreferences::winMainPrefs.first().LibraryViewMode, 2);

        window->WindowPrefsApplyPlace();
        QCOMPARE(window->Left(), stored.X);
        QCOMPARE(window->Top(), stored.Y);
        QCOMPARE(window->Width(), 900);
        QCOMPARE(window->Height(), 640);
    }

    void windowStateOfAnotherPathIsNotTaken()
    {
        const QString file = makeDocument(QStringLiteral("Films.tk3"));
        const QString other = makeDocument(QStringLiteral("films.tk3"));
        {
            auto window = openWindow(file);
            window->xConfigWindow.LibraryViewMode = 2;
            window->WindowPrefsUpdate();
        }
        // On a file system that tells the two names apart, they are two documents with two entries.
        const bool caseSensitive = FolderItem::fileNameCaseSensitivity() == Qt::CaseSensitive;
        auto window = openWindow(other);
        QCOMPARE(window->xConfigWindow.Fresh, caseSensitive);
        window->WindowPrefsUpdate();
        QCOMPARE(LocalPreferences::winMainPrefs.size(), caseSensitive ? 2 : 1);
    }

    // A document reached through a linked file or a linked folder keeps the one entry of its real
    // path.
    void windowStateFollowsLinks_data()
    {
        QTest::addColumn<bool>("linkedFolder");
        QTest::newRow("linked file") << false;
        QTest::newRow("linked folder") << true;
    }

    void windowStateFollowsLinks()
    {
        QFETCH(bool, linkedFolder);
        QVERIFY(QDir().mkpath(path(QStringLiteral("real"))));
        const QString real = makeDocument(QStringLiteral("real/Films.tk3"));
        QString reached;
        if (linkedFolder) {
            QVERIFY(QFile::link(path(QStringLiteral("real")), path(QStringLiteral("linked"))));
            reached = path(QStringLiteral("linked/Films.tk3"));
        } else {
            reached = path(QStringLiteral("Link.tk3"));
            QVERIFY(QFile::link(real, reached));
        }
        {
            auto window = openWindow(real);
            window->xConfigWindow.LastViewedCollectionUID = QStringLiteral("FIRST");
            window->WindowPrefsUpdate();
        }
        {
            auto window = openWindow(reached);
            QVERIFY(!window->xConfigWindow.Fresh);
            QCOMPARE(window->xConfigWindow.LastViewedCollectionUID, QStringLiteral("FIRST"));
            window->xConfigWindow.LastViewedCollectionUID = QStringLiteral("SECOND");
            window->WindowPrefsUpdate();
        }
        QCOMPARE(LocalPreferences::winMainPrefs.size(), 1);
        for (const QString& file : {real, reached}) {
            auto window = openWindow(file);
            QCOMPARE(window->xConfigWindow.LastViewedCollectionUID, QStringLiteral("SECOND"));
        }
    }

    void newDocumentStoresNoState()
    {
        auto window = openWindow(QString());
        window->WindowPrefsUpdate();
        QVERIFY(LocalPreferences::winMainPrefs.isEmpty());
    }

    // A library refused at the open, in each way an open refuses one: its window never read it and
    // never took the place stored for it, so neither the refusal's close nor the settings stored
    // while its message stands (as a forced end stores them) change any stored state or add one.
    // Put back, the library opens where it was stored, or as a library never stored.
    void refusedOpenKeepsTheStoredWindowState_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("hadEntry");
        QTest::addColumn<QString>("end"); // "close": the refusal's close; "forced end": stored while the message stands
        for (const char* refusal : {"EntireInventory renamed", "a view of a missing table", "not SQLite",
                                    "a foreign database", "a repeated item ID", "an endless view",
                                    "another program's lock"}) {
            for (const bool hadEntry : {true, false}) {
                for (const char* end : {"close", "forced end"})
                    QTest::addRow("%s, %s, %s", refusal, hadEntry ? "stored before" : "never stored", end)
                        << QString::fromLatin1(refusal) << hadEntry << QString::fromLatin1(end);
            }
        }
    }

    void refusedOpenKeepsTheStoredWindowState()
    {
        QFETCH(QString, refusal);
        QFETCH(bool, hadEntry);
        QFETCH(QString, end);
        const QString file = libraryOf(12);
        QVERIFY(!file.isEmpty());
        // The state of another library, and the library's own where the row has one, stored by the
        // close of a window that read it.
        const auto storePlace = [this](const QString& document, const QRect& place) {
            auto window = openWindow(document);
            QVERIFY(window->FullyLoaded);
            window->setGeometry(place);
            window->xConfigWindow.LibraryViewMode = 2;
            window->xConfigWindow.LastViewedCollectionUID = QStringLiteral("BOOKS");
            closeUnasked(*window);
        };
        storePlace(makeDocument(QStringLiteral("other.tk3")), QRect(10, 20, 700, 400));
        if (hadEntry)
            storePlace(file, QRect(40, 50, 780, 500));
        if (QTest::currentTestFailed())
            return;
        const WindowPrefsMain stored = storedStateOf(file);
        QCOMPARE(stored.Fresh, !hadEntry);

        const QByteArray good = bytes(file);
        std::optional<HeldLockFile> holder;
        if (refusal == QLatin1String("EntireInventory renamed")) {
            changeOnDisk(file, QStringLiteral("ALTER TABLE EntireInventory RENAME TO EntireInventory_2020;"));
        } else if (refusal == QLatin1String("a view of a missing table")) {
            changeOnDisk(file, viewOf(QStringLiteral("BorrowerAccounts")) + QStringLiteral("DROP TABLE BorrowerAccounts_data;"));
        } else if (refusal == QLatin1String("not SQLite")) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write("just some text, no database here\n");
        } else if (refusal == QLatin1String("a foreign database")) {
            QVERIFY(QFile::remove(file));
            Database db;
            QVERIFY(db.open(file));
            QVERIFY(db.executeScript(QStringLiteral("CREATE TABLE Ledger (Amount REAL); INSERT INTO Ledger VALUES (1.5);")));
        } else if (refusal == QLatin1String("a repeated item ID")) {
            changeOnDisk(file, QStringLiteral("UPDATE EntireInventory SET UniqueID = (SELECT min(UniqueID) FROM EntireInventory);"));
        } else if (refusal == QLatin1String("an endless view")) {
            changeOnDisk(file, QStringLiteral("ALTER TABLE Configuration RENAME TO d; CREATE VIEW Configuration AS WITH "
                                              "RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT d.* FROM d "
                                              "WHERE (SELECT count(*) FROM r) > 0;"));
        } else {
            holder.emplace(DocumentLock::LockPathFor(FolderItem(file)));
            QCOMPARE(holder->tryLock(HeldLockFile::Contents::Untouched), HeldLockFile::Result::Taken);
        }
        const QStringList before = storedWindowStates();
        QVERIFY(!before.isEmpty());

        QStringList whileShown;
        auto previous = CoreBasicUI::SetMsgBoxPresenter([&](const CoreBasicUI::MsgBoxMessage& m) {
            mMessages.append(m);
            // A forced end stores the place of every library window not closed for sure.
            if (end == QLatin1String("forced end")) {
                for (QWidget* w : WindowListQOZ::Windows()) {
                    auto* library = qobject_cast<wndLibrary*>(w);
                    if (library && !library->ClosedForSureQOZ)
                        library->WindowPrefsUpdate();
                }
            }
            whileShown = storedWindowStates();
        });
        auto window = std::make_unique<wndLibrary>();
        QSignalSpy closed(window.get(), &WindowQOZ::closedQOZ);
        window->LoadFile(FolderItem(file));
        CoreBasicUI::SetMsgBoxPresenter(previous);
        QCOMPARE(mMessages.size(), 1);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!window->FullyLoaded);
        QCOMPARE(whileShown, before);
        QCOMPARE(storedWindowStates(), before);
        window.reset();

        // Put back, the library opens where it was stored.
        holder.reset();
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(out.write(good), qint64(good.size()));
        }
        mMessages.clear();
        auto repaired = openWindowPlaced(file);
        QVERIFY(repaired);
        QVERIFY(mMessages.isEmpty());
        QCOMPARE(repaired->xConfigWindow.Fresh, !hadEntry);
        if (hadEntry) {
            QCOMPARE(placeOf(*repaired), QRect(int(stored.X), int(stored.Y), int(stored.Width), int(stored.Height)));
            QCOMPARE(repaired->xConfigWindow.LastViewedCollectionUID, QStringLiteral("BOOKS"));
            return;
        }
        // As a library never stored opens.
        const QRect place = placeOf(*repaired);
        repaired.reset();
        auto fresh = openWindowPlaced(makeDocument(QStringLiteral("fresh.tk3")));
        QVERIFY(fresh);
        QVERIFY(fresh->xConfigWindow.Fresh);
        QCOMPARE(place, placeOf(*fresh));
    }

    // Where the window read its document, its state is stored as it always was: by its close (and
    // the next open takes it), by a save that is not a copy, by Save As under the new path beside
    // the old entry; a new document closed unsaved stores nothing.
    void windowStateStoredWhereTheDocumentWasRead_data()
    {
        QTest::addColumn<QString>("road");
        for (const char* road : {"close", "save", "save as", "new document closed unsaved"})
            QTest::newRow(road) << QString::fromLatin1(road);
    }

    void windowStateStoredWhereTheDocumentWasRead()
    {
        QFETCH(QString, road);
        const bool newDocument = road == QLatin1String("new document closed unsaved");
        const QString file = newDocument ? QString() : makeDocument(QStringLiteral("Films.tk3"));
        const QString other = path(QStringLiteral("Other.tk3"));
        if (road == QLatin1String("save as")) {
            auto first = openWindow(file);
            first->setGeometry(10, 20, 700, 400);
            closeUnasked(*first);
        }
        const QStringList before = storedWindowStates();
        const QRect place(40, 50, 780, 500);
        auto window = openWindow(file);
        QVERIFY(window->FullyLoaded);
        window->setGeometry(place);
        window->xConfigWindow.LastViewedCollectionUID = QStringLiteral("BOOKS");
        if (road == QLatin1String("save")) {
            saveChanged(*window, file);
        } else if (road == QLatin1String("save as")) {
            window->SetContentsChanged(true);
            QVERIFY(window->SaveDocument(FolderItem(other), false));
        } else {
            closeUnasked(*window);
        }
        const QStringList after = storedWindowStates();
        if (newDocument) {
            QCOMPARE(after, before);
            return;
        }
        const QString savedAt = road == QLatin1String("save as") ? other : file;
        const WindowPrefsMain stored = storedStateOf(savedAt);
        QVERIFY(!stored.Fresh);
        QCOMPARE(QRect(int(stored.X), int(stored.Y), int(stored.Width), int(stored.Height)), placeOf(*window));
        QCOMPARE(stored.LastViewedCollectionUID, QStringLiteral("BOOKS"));
        // One entry more, every entry before kept as it was.
        QCOMPARE(after.size(), before.size() + 1);
        for (const QString& entry : before)
            QVERIFY2(after.contains(entry), qPrintable(entry));
        window.reset();
        auto again = openWindowPlaced(savedAt);
        QVERIFY(again);
        QVERIFY(!again->xConfigWindow.Fresh);
        QCOMPARE(placeOf(*again), QRect(int(stored.X), int(stored.Y), int(stored.Width), int(stored.Height)));
    }

    // --- First-open offers --------------------------------------------------------------------

    void familyOffer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("borrowers");
        QTest::addColumn<bool>("askAgain");
        QTest::newRow("import") << "Import" << 2 << true;
        QTest::newRow("cancel") << "Cancel" << 0 << true;
        QTest::newRow("never ask again") << "Never Ask Again" << 0 << false;
    }

    void familyOffer()
    {
        QFETCH(QString, answer);
        QFETCH(int, borrowers);
        QFETCH(bool, askAgain);
        wndLibrary::AddressBookHook = [] {
            auto card = [](const QString& id, const QString& first, const QString& last, const QStringList& phones) {
                AddressBookQOZ::Card c;
                c.UniqueID = id;
                c.FirstName = first;
                c.LastName = last;
                c.PhoneNumbers = phones;
                return c;
            };
            AddressBookQOZ book;
            book.Owner = card(QStringLiteral("OWN"), QStringLiteral("Ann"), QStringLiteral("Smith"), {});
            book.Cards = {*book.Owner,
                          card(QStringLiteral("C1"), QStringLiteral("Bo"), QStringLiteral("smith"),
                               {QStringLiteral("555-1"), QStringLiteral("555-2")}),
                          card(QStringLiteral("C2"), QStringLiteral("Di"), QStringLiteral("Jones"), {}),
                          card(QStringLiteral("C3"), QStringLiteral("Cy"), QStringLiteral("SMITH"), {})};
            return std::optional<AddressBookQOZ>(book);
        };
        auto window = openWindow(QString());
        window->show();
        answerNextQuestion(answer);
        window->LoadFile_ImportMyFamilyFromAB();

        const auto& list = window->Document().xBorrowers();
        QCOMPARE(list.size(), borrowers);
        if (borrowers) {
            QCOMPARE(list.at(0)->AddressBookUID, QStringLiteral("C1"));
            QCOMPARE(list.at(0)->PhoneNumber, QStringLiteral("555-1"));
            QCOMPARE(list.at(1)->AddressBookUID, QStringLiteral("C3"));
            QCOMPARE(list.at(1)->PhoneNumber, QString());
            QVERIFY(!list.at(0)->UniqueID.isEmpty());
            QVERIFY(list.at(0)->UniqueID != list.at(1)->UniqueID);
            QVERIFY(window->Document().xConfigDatabase.UsedBorrowerAccountUIDs.contains(list.at(0)->UniqueID));
        }
        QCOMPARE(CorePreferences::GetPrefsBoolValue(QStringLiteral("AddFamilyNewDB")), askAgain);
    }

    void familyImportWithoutAddressBookEndsQuietly()
    {
        auto window = openWindow(QString());
        window->show();
        answerNextQuestion(QStringLiteral("Import"));
        window->LoadFile_ImportMyFamilyFromAB();
        QVERIFY(window->Document().xBorrowers().isEmpty());
        QVERIFY(mMessages.isEmpty());
    }

    void firstImportOfferedOnceWhenFound()
    {
        const QString found = path(QStringLiteral("Database.dvdpd"));
        wndLibrary::FirstImportCandidatesHook = [this, found] {
            return QList<FolderItem>{FolderItem(path(QStringLiteral("none.bookpd"))), FolderItem(found)};
        };
        auto countPrompts = [] {
            int n = 0;
            for (QWidget* w : QApplication::allWidgets())
                n += qobject_cast<wndDetected*>(w) != nullptr && w->isVisible();
            return n;
        };

        // Nothing found yet: no prompt, and the question stays open for the next window.
        auto first = openWindow(QString());
        first->LoadFile_CheckFirstImport();
        QVERIFY(first->isVisible());
        QCOMPARE(countPrompts(), 0);
        QVERIFY(!CorePreferences::GetPrefsBoolValue(QStringLiteral("HasAskedImport")));

        QFile out(found);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.close();
        auto second = openWindow(QString());
        second->LoadFile_CheckFirstImport();
        QCOMPARE(countPrompts(), 1);
        QVERIFY(CorePreferences::GetPrefsBoolValue(QStringLiteral("HasAskedImport")));
        wndDetected* prompt = nullptr;
        for (QWidget* w : QApplication::allWidgets()) {
            if (auto* p = qobject_cast<wndDetected*>(w); p && p->isVisible())
                prompt = p;
        }
        QVERIFY(prompt);
        QCOMPARE(prompt->wParent.data(), second.get());

        // Asked once: a later window shows none.
        auto third = openWindow(QString());
        third->LoadFile_CheckFirstImport();
        QCOMPARE(countPrompts(), 1);
        prompt->btnIgnore()->click();
        QTRY_COMPARE(countPrompts(), 0);
    }

    void firstImportPromptClosesWithItsWindow()
    {
        const QString found = path(QStringLiteral("Database.bookpd"));
        QFile out(found);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.close();
        wndLibrary::FirstImportCandidatesHook = [found] { return QList<FolderItem>{FolderItem(found)}; };
        int imports = 0;
        auto& hooks = wndLibrary::ChildWindowHooks();
        const auto saved = hooks.OpenImportWindow;
        hooks.OpenImportWindow = [&imports](wndLibrary&, const QString&) -> QWidget* {
            ++imports;
            return nullptr;
        };
        auto window = openWindow(QString());
        window->LoadFile_CheckFirstImport();
        QPointer<wndDetected> prompt;
        for (QWidget* w : QApplication::allWidgets()) {
            if (auto* p = qobject_cast<wndDetected*>(w); p && p->isVisible())
                prompt = p;
        }
        QVERIFY(prompt);
        QVERIFY(window->close());
        QTRY_VERIFY(!prompt || !prompt->isVisible());
        QCOMPARE(imports, 0);
        hooks.OpenImportWindow = saved;
    }
};

QTEST_MAIN(tst_wndLibraryDocument)
#include "tst_wndLibraryDocument.moc"
