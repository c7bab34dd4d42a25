// A library document opened from and saved to real files: every table read and written back, the
// repairs of faulty IDs, the files that are refused, and the issuing and finding of IDs.
#include "CoreBasicUI.h"
#include "Database.h"
#include "FileDialogPresenter.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "RowSet.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"

#include <QBuffer>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {

using ItemPtr = LibraryContents::ItemPtr;

QByteArray jpeg()
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpg").write(image);
    return bytes;
}

// Every row of every library table, in stored order, as text; the Configuration row without its
// modification time, which each save sets.
QMap<QString, QStringList> tableRows(const QString& path)
{
    QMap<QString, QStringList> tables;
    Database db;
    if (!db.open(path, Database::OpenMode::ReadOnly))
        return tables;
    for (const QString& table : TK3DatabaseQOZ::TableNames()) {
        QStringList rows;
        for (RowSet rs = db.select(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Database::quoteIdentifier(table)));
             !rs.atEnd(); rs.next()) {
            QStringList cells;
            for (int c = 0; c < rs.columnCount(); ++c) {
                if (table == QLatin1String("Configuration") && rs.columnName(c) == QLatin1String("DateModified"))
                    continue;
                cells << rs.columnName(c) + QLatin1Char('=') +
                             (rs.isNull(c) ? QStringLiteral("NULL") : QString::fromLatin1(rs.value(c).toByteArray().toHex()));
            }
            rows << cells.join(QLatin1Char('|'));
        }
        tables.insert(table, rows);
    }
    return tables;
}

QStringList tablesOf(const QString& path)
{
    Database db;
    db.open(path, Database::OpenMode::ReadOnly);
    QStringList names;
    for (RowSet rs = db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
         !rs.atEnd(); rs.next())
        names << rs.text(0);
    return names;
}

// A document with every kind of content.
void fill(LibraryDocument& doc)
{
    static const qint64 kinds[] = {0, 1, 3, 4, 5, 6, 7};
    const EncodedPicture picture = EncodedPicture::fromEncoded(jpeg());
    int n = 0;
    for (qint64 kind : kinds) {
        auto item = std::make_shared<TK3Record>(kind);
        item->UniqueID = doc.GenerateNewUIDItem();
        item->Title = QStringLiteral("Título %1 — 日本語 «Ωμέγα» it's \"quoted\"").arg(n);
        item->Summary = QStringLiteral("Line one\nLine two, with a comma; and more. ").repeated(8);
        item->Genre = QStringLiteral("Genre %1").arg(n);
        item->Quantity = n % 3;
        item->ListPrice = 12.345 + n;
        item->RatingPersonal = 3.5f;
        item->PurchasedDate = QDateTime(QDate(2020, 2, 29), QTime(13, 5, 7));
        item->WasInTrash = n == 3;
        item->Credits = {TK3RecordCredits(QStringLiteral("Zoë Ångström"), QStringLiteral("Author")),
                         TK3RecordCredits(QStringLiteral("李小龍"), QStringLiteral("Actor"))};
        TK3RecordReview review;
        review.Title = QStringLiteral("Good");
        review.Content = QStringLiteral("Worth having.");
        review.ReviewDate = QDateTime(QDate(2019, 7, 1), QTime(8, 0));
        review.Rating = 4;
        item->ProductReviews = {review};
        item->AdditionalValues = {TK3RecordAdditionalValue(QStringLiteral("Box"), QStringLiteral("7"))};
        item->z_MiscellaneousItemsCustomFields = {TK3RecordAdditionalValue(QStringLiteral("Colour"), QStringLiteral("red"))};
        if (kind == TK3Record::KindMusic) {
            for (int t = 1; t <= 12; ++t) {
                TK3RecordMusicTrack track;
                track.Name = QStringLiteral("Track %1").arg(t);
                track.Number = t;
                track.Duration = 3 + t / 7.0;
                item->z_MusicTracks.append(track);
            }
        }
        if (n % 2 == 0)
            item->ProductImage = picture;
        doc.AddItem(item);
        ++n;
    }
    auto borrower = std::make_shared<TK3BorrowerAccount>();
    borrower->UniqueID = doc.GenerateNewUIDBorrowerAccount();
    borrower->FirstName = QStringLiteral("Zoë");
    borrower->LastName = QStringLiteral("O'Brien");
    borrower->PaidCredits = 2.5;
    {
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(QColor(10, 20, 30, 128));
        borrower->SetUserIcon(picture);
    }
    doc.AddBorrower(borrower);
    auto open = std::make_shared<TK3BorrowRecord>();
    open->UniqueID = doc.GenerateNewUIDBorrowRecord();
    open->ParentBorrowerUID = borrower->UniqueID;
    open->ParentItemUID = doc.xInventoryItems().at(1)->UniqueID;
    open->DateBorrowed = QDateTime(QDate(2024, 12, 31), QTime(0, 0));
    open->DateDue = QDateTime(QDate(2025, 1, 14), QTime(0, 0));
    open->LateFeePerDay = 0.25;
    open->NotesBorrowed = QStringLiteral("careful");
    doc.AddBorrowRecord(open);
    auto back = std::make_shared<TK3BorrowRecord>(*open);
    back->UniqueID = doc.GenerateNewUIDBorrowRecord();
    back->DateReturned = QDateTime(QDate(2025, 1, 20), QTime(0, 0));
    back->NotesReturned = QStringLiteral("back");
    doc.AddBorrowRecord(back);

    doc.LoadFile_FinalizeCollections(false); // the built-in collections
    auto smart = std::make_shared<TK3Collection>(QStringLiteral("untitled smart collection"));
    smart->UniqueID = doc.GenerateNewUIDCollection();
    smart->Name = QStringLiteral("Rock 'n' Roll");
    smart->SmartCollection = true;
    smart->Conditions = {TK3CollectionCondition("Genre", 2, "Genre 1")};
    smart->Columns = {TK3CollectionColumn("Title", 200), TK3CollectionColumn("Genre", 80)};
    doc.AddCollection(smart);
    auto plain = std::make_shared<TK3Collection>(QStringLiteral("Plain"));
    plain->UniqueID = doc.GenerateNewUIDCollection();
    plain->MemberUIDs = {doc.xInventoryItems().at(0)->UniqueID, doc.xInventoryItems().at(2)->UniqueID};
    plain->Hidden = true;
    doc.AddCollection(plain);
}

QString makeForeign(const QString& path, const QStringList& tables)
{
    Database db;
    db.open(path);
    for (const QString& table : tables)
        db.execute(QStringLiteral("CREATE TABLE %1 (UniqueID TEXT, Note TEXT)").arg(Database::quoteIdentifier(table)));
    db.execute(QStringLiteral("INSERT INTO %1 VALUES ('x','kept')").arg(Database::quoteIdentifier(tables.first())));
    return path;
}

// Answers the save dialogs with the names it is given, one per dialog, and records the requests.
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

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ThrowingDocument : public LibraryDocument
{
public:
    void LoadFile_FromDatabase(TK3DatabaseQOZ& db) override
    {
        LibraryDocument::LoadFile_FromDatabase(db);
        throw std::runtime_error("a read failed");
    }
};

} // namespace

class TestLibraryDocument : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString path(const QString& name) const { return mDir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
    }

    void savesBackTheSameRows()
    {
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(), nullptr)); // a new document
        fill(doc);
        const FolderItem first(path("first.tk3"));
        QVERIFY(doc.WriteDocumentFile(first, {}, false));

        LibraryDocument reopened;
        QString message;
        QVERIFY2(reopened.LoadFile(first, &message), qPrintable(message));
        QCOMPARE(reopened.xInventoryItems().size(), 7);
        QCOMPARE(reopened.xCollections().size(), 17);
        const FolderItem second(path("second.tk3"));
        QVERIFY(reopened.WriteDocumentFile(second, {}, false));

        const auto a = tableRows(first.path());
        const auto b = tableRows(second.path());
        QCOMPARE(a.size(), TK3DatabaseQOZ::TableNames().size());
        for (const QString& table : a.keys())
            QCOMPARE(b.value(table), a.value(table));
        // Every kind of content is in the file.
        for (const char* table : {"EntireInventory", "ItemFields", "ItemCredits", "ItemProperties", "ItemGeneralValues",
                                  "ItemReviews", "ItemMusicTracks", "BorrowRecords", "BorrowerAccounts", "Collections",
                                  "CollectionConditions", "CollectionColumns", "Configuration"})
            QVERIFY2(!a.value(QString::fromLatin1(table)).isEmpty(), table);
    }

    void borrowerPicturesComeBackAsStored()
    {
        // A borrower's picture is read from the document only when needed, whole or as a small
        // picture, and saved back as the very bytes it was stored as, unreadable ones too.
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(), nullptr));
        for (const char* id : {"B-1", "B-2"}) {
            auto borrower = std::make_shared<TK3BorrowerAccount>();
            borrower->UniqueID = QString::fromLatin1(id);
            QImage picture(400, 300, QImage::Format_RGB32);
            picture.fill(Qt::red);
            borrower->SetUserIcon(picture);
            doc.AddBorrower(borrower);
        }
        const FolderItem first(path("pictures.tk3"));
        QVERIFY(doc.WriteDocumentFile(first, {}, false));
        {
            Database db;
            QVERIFY(db.open(first.path()));
            QVERIFY(db.execute(QStringLiteral("UPDATE BorrowerAccounts SET UserIcon = X'6E6F74206120706963' "
                                              "WHERE UniqueID = 'B-2'")));
        }

        LibraryDocument reopened;
        QVERIFY(reopened.LoadFile(first, nullptr));
        const auto photo = reopened.xBorrowers().at(reopened.ReturnBorrowerArrayPosFromUID(QStringLiteral("B-1")));
        const auto junk = reopened.xBorrowers().at(reopened.ReturnBorrowerArrayPosFromUID(QStringLiteral("B-2")));
        QVERIFY(photo->HasUserIcon());
        QCOMPARE(photo->UserIconWithin(16, 16).size(), QSize(16, 12));
        QCOMPARE(photo->UserIconWithin(16, 16).pixelColor(8, 6), QColor(Qt::red));
        const TK3BorrowerAccount copy(*photo);
        QCOMPARE(copy.UserIcon().size(), QSize(400, 300));
        QVERIFY(junk->UserIcon().isNull());
        QVERIFY(!junk->HasUserIcon());
        QVERIFY(junk->hasUndecodedUserIcon());

        const FolderItem second(path("pictures-again.tk3"));
        QVERIFY(reopened.WriteDocumentFile(second, {}, false));
        QCOMPARE(tableRows(second.path()).value(QStringLiteral("BorrowerAccounts")),
                 tableRows(first.path()).value(QStringLiteral("BorrowerAccounts")));
    }

    void sidebarOrderIsStored()
    {
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(), nullptr));
        const auto all = doc.xCollections();
        const FolderItem file(path("order.tk3"));
        QVERIFY(doc.WriteDocumentFile(file, {all.at(3), all.at(0)}, false));
        LibraryDocument reopened;
        QVERIFY(reopened.LoadFile(file, nullptr));
        QCOMPARE(reopened.xCollections().at(0)->UniqueID, all.at(3)->UniqueID);
        QCOMPARE(reopened.xCollections().at(1)->UniqueID, all.at(0)->UniqueID);
        QCOMPARE(reopened.xCollections().at(2)->UniqueID, all.at(1)->UniqueID);
        QCOMPARE(reopened.xCollections().size(), all.size());
    }

    // Only records whose ID is empty or taken by a later one get new IDs (an item only when its ID is
    // empty: two items of one ID are refused); links stay.
    void repairRenewsOnlyFaultyIDs()
    {
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(), nullptr));
        auto item = [](const QString& id, const QString& title) {
            auto i = std::make_shared<TK3Record>(1);
            i->UniqueID = id;
            i->Title = title;
            return i;
        };
        doc.SetItems({item("good", "good"), item("x", "x"), item("", "no ID")});
        auto borrower = [](const QString& id, const QString& name) {
            auto b = std::make_shared<TK3BorrowerAccount>();
            b->UniqueID = id;
            b->FirstName = name;
            return b;
        };
        doc.SetBorrowers({borrower("B", "first B"), borrower("B", "last B"), borrower("C", "C")});
        auto loan = [](const QString& id, const QString& itemID, const QString& borrowerID) {
            auto l = std::make_shared<TK3BorrowRecord>();
            l->UniqueID = id;
            l->ParentItemUID = itemID;
            l->ParentBorrowerUID = borrowerID;
            return l;
        };
        doc.SetBorrowRecords({loan("L", "X", "B"), loan("L", "good", "C"), loan("", "x", "B"), loan("M", "gone", "C")});
        auto early = std::make_shared<TK3Collection>(QStringLiteral("Early"));
        early->UniqueID = QStringLiteral("C1");
        early->Conditions = {TK3CollectionCondition("Genre", 2, "early")};
        auto late = std::make_shared<TK3Collection>(QStringLiteral("Late"));
        late->UniqueID = QStringLiteral("c1");
        late->MemberUIDs = {"X", "good", "gone"};
        late->Conditions = {TK3CollectionCondition("Genre", 2, "late")};
        auto other = std::make_shared<TK3Collection>(QStringLiteral("Other"));
        other->UniqueID = QStringLiteral("C2");
        doc.SetCollections({early, late, other});
        const FolderItem file(path("faulty.tk3"));
        QVERIFY(doc.WriteDocumentFile(file, {}, false));

        LibraryDocument reopened;
        QVERIFY(reopened.LoadFile(file, nullptr));
        const QRegularExpression issued(QStringLiteral("^[0-9A-F]{32}$"));
        const auto& items = reopened.xInventoryItems();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0)->UniqueID, QStringLiteral("good"));
        QCOMPARE(items.at(1)->UniqueID, QStringLiteral("x"));
        QCOMPARE(items.at(1)->Title, QStringLiteral("x"));
        QVERIFY(issued.match(items.at(2)->UniqueID).hasMatch());
        QCOMPARE(items.at(2)->Title, QStringLiteral("no ID"));
        QCOMPARE(reopened.ReturnItemArrayPosFromUID("X"), 1);
        QCOMPARE(reopened.xConfigDatabase.UsedItemUIDs.size(), 1);

        const auto& borrowers = reopened.xBorrowers();
        QVERIFY(issued.match(borrowers.at(0)->UniqueID).hasMatch());
        QCOMPARE(borrowers.at(1)->UniqueID, QStringLiteral("B"));
        QCOMPARE(borrowers.at(2)->UniqueID, QStringLiteral("C"));

        const auto& loans = reopened.xBorrowRecords();
        QVERIFY(issued.match(loans.at(0)->UniqueID).hasMatch());
        QCOMPARE(loans.at(1)->UniqueID, QStringLiteral("L"));
        QVERIFY(issued.match(loans.at(2)->UniqueID).hasMatch());
        QCOMPARE(loans.at(3)->UniqueID, QStringLiteral("M"));
        // Every link is kept as stored.
        QCOMPARE(loans.at(0)->ParentItemUID, QStringLiteral("X"));
        QCOMPARE(loans.at(0)->ParentBorrowerUID, QStringLiteral("B"));
        QCOMPARE(loans.at(1)->ParentBorrowerUID, QStringLiteral("C"));
        QCOMPARE(loans.at(3)->ParentItemUID, QStringLiteral("gone"));

        const auto& collections = reopened.xCollections();
        QCOMPARE(collections.at(0)->Name, QStringLiteral("Early"));
        QVERIFY(issued.match(collections.at(0)->UniqueID).hasMatch());
        QVERIFY(collections.at(0)->Conditions.isEmpty());
        QCOMPARE(collections.at(1)->UniqueID, QStringLiteral("c1"));
        QCOMPARE(collections.at(1)->MemberUIDs, QStringList({"X", "good", "gone"}));
        QCOMPARE(collections.at(1)->Conditions.size(), 2); // the rows of that ID go to the last one
        QCOMPARE(collections.at(2)->UniqueID, QStringLiteral("C2"));
    }

    void repairLeavesSoundDocumentsAlone()
    {
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(), nullptr));
        fill(doc);
        QStringList ids;
        for (const auto& i : doc.xInventoryItems())
            ids << i->UniqueID;
        const FolderItem file(path("sound.tk3"));
        QVERIFY(doc.WriteDocumentFile(file, {}, false));
        LibraryDocument reopened;
        QVERIFY(reopened.LoadFile(file, nullptr));
        QStringList read;
        for (const auto& i : reopened.xInventoryItems())
            read << i->UniqueID;
        QCOMPARE(read, ids);
        QCOMPARE(reopened.xConfigDatabase.UsedItemUIDs, ids);
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // "" makes a foreign SQLite database
        QTest::addColumn<bool>("notValid");
        QTest::newRow("older format") << "old.skdb" << QByteArray("SQLite format 3") << true;
        QTest::newRow("older format, upper case") << "OLD.SKDB" << QByteArray("anything") << true;
        QTest::newRow("not a database") << "notes.tk3" << QByteArray("just some text\n") << true;
        QTest::newRow("foreign database") << "foreign.tk3" << QByteArray() << true;
        QTest::newRow("missing file") << "missing.tk3" << QByteArray("-") << false;
    }

    void refusedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, notValid);
        const QString file = path(name);
        if (content.isEmpty()) {
            makeForeign(file, {"Notes", "People"});
        } else if (content != "-") {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        const QByteArray before = QFile::exists(file) ? [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }() : QByteArray();
        LibraryDocument doc;
        QString message;
        QVERIFY(!doc.LoadFile(FolderItem(file), &message));
        if (notValid)
            QCOMPARE(message, LibraryDocument::NotValidMessage(FolderItem(file)));
        else
            QCOMPARE(message, DatabaseQOZ::GetErrorStringBoxForCode(DatabaseQOZ::LoadNotAccessible, FolderItem(file)));
        QVERIFY(message.startsWith(QStringLiteral("The database \"") + FolderItem(file).displayName() + QLatin1Char('"')));
        QVERIFY(doc.xInventoryItems().isEmpty());
        QVERIFY(doc.xCollections().isEmpty());
        if (QFile::exists(file)) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
        QVERIFY(LibraryDocument::NotValidMessage(FolderItem(file))
                    .endsWith(QStringLiteral("Please choose another file. Stackhaven 1.x or 2.x databse files can no "
                                             "longer be imported as of February 2020.")));
    }

    // A document holding some of the tables opens and gets the missing ones.
    void partialDocumentOpens()
    {
        const QString file = path("partial.tk3");
        {
            Database db;
            QVERIFY(db.open(file));
            QVERIFY(db.executeScript(QStringLiteral("CREATE TABLE BorrowerAccounts (UniqueID TEXT, FirstName TEXT);"
                                                    "INSERT INTO BorrowerAccounts VALUES ('x', 'kept');"
                                                    "CREATE TABLE Notes (UniqueID TEXT, Note TEXT);")));
        }
        LibraryDocument doc;
        QString message;
        QVERIFY2(doc.LoadFile(FolderItem(file), &message), qPrintable(message));
        QCOMPARE(doc.xBorrowers().size(), 1);
        QCOMPARE(doc.xBorrowers().at(0)->UniqueID, QStringLiteral("x"));
        QCOMPARE(doc.xCollections().size(), 15);
        // The file itself is untouched until the next save.
        QCOMPARE(tablesOf(file), QStringList({"BorrowerAccounts", "Notes"}));
        QVERIFY(doc.WriteDocumentFile(FolderItem(file), {}, false));
        QVERIFY(tablesOf(file).contains(QStringLiteral("Configuration")));
    }

    void readErrorIsReported()
    {
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(), nullptr));
        fill(doc);
        const FolderItem file(path("throws.tk3"));
        QVERIFY(doc.WriteDocumentFile(file, {}, false));
        ThrowingDocument throwing;
        QString message;
        QVERIFY(!throwing.LoadFile(file, &message));
        QCOMPARE(message, LibraryDocument::NotValidMessage(file));
        QVERIFY(throwing.xInventoryItems().isEmpty());
    }

    void dateModifiedIsTheSaveTime()
    {
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(), nullptr));
        doc.xConfigDatabase.DateModified = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const FolderItem file(path("dated.tk3"));
        QVERIFY(doc.WriteDocumentFile(file, {}, false));
        LibraryDocument reopened;
        QVERIFY(reopened.LoadFile(file, nullptr));
        QVERIFY(reopened.xConfigDatabase.DateModified >= before);
        QVERIFY(reopened.xConfigDatabase.DateModified <= QDateTime::currentDateTime().addSecs(1));
    }

    void issuedIDs()
    {
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(), nullptr));
        const QRegularExpression issued(QStringLiteral("^[0-9A-F]{32}$"));
        const QString item = doc.GenerateNewUIDItem();
        QVERIFY(issued.match(item).hasMatch());
        QCOMPARE(doc.xConfigDatabase.UsedItemUIDs, QStringList{item});
        QVERIFY(doc.xConfigDatabase.UsedBorrowerAccountUIDs.isEmpty());
        QVERIFY(doc.xConfigDatabase.UsedBorrowRecordUIDs.isEmpty());
        QVERIFY(doc.xConfigDatabase.UsedCollectionUIDs.isEmpty());
        QSet<QString> seen{item};
        for (int i = 0; i < 200; ++i)
            seen.insert(doc.GenerateNewUIDItem());
        QCOMPARE(seen.size(), 201);
        QCOMPARE(doc.xConfigDatabase.UsedItemUIDs.size(), 201);
        // An issued ID that was never used survives a save and is not issued again.
        const FolderItem file(path("ids.tk3"));
        QVERIFY(doc.WriteDocumentFile(file, {}, false));
        LibraryDocument reopened;
        QVERIFY(reopened.LoadFile(file, nullptr));
        QCOMPARE(reopened.xConfigDatabase.UsedItemUIDs, doc.xConfigDatabase.UsedItemUIDs);
        QCOMPARE(doc.xConfigDatabase.UsedItemUIDs.size(), 201); // still held in memory after the save
    }

    // The lists of item IDs (the IDs issued, a collection's members) read back as the texts stored,
    // split at every comma, and every entry that is an item's ID holds the item's own text.
    void itemIDListsReadAsStored_data()
    {
        QTest::addColumn<QString>("joined");
        QTest::newRow("empty") << QString();
        QTest::newRow("one item") << QStringLiteral("ID1");
        QTest::newRow("empty entries") << QStringLiteral(",,");
        QTest::newRow("mixed") << QStringLiteral("ID1,,id1,Ünï 東京,missing,ID1,x,");
        // Long enough to be written as a list of its own.
        QStringList many;
        for (int i = 0; i < 1500; ++i)
            many << (i % 3 == 0 ? QStringLiteral("ID1") : i % 3 == 1 ? QStringLiteral("Ünï 東京 %1").arg(i) : QString());
        QTest::newRow("long") << many.join(QLatin1Char(','));
    }
    void itemIDListsReadAsStored()
    {
        QFETCH(QString, joined);
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(), nullptr));
        QList<std::shared_ptr<TK3Record>> items;
        for (const QString& id : {QStringLiteral("ID1"), QStringLiteral("Ünï 東京"), QStringLiteral("x")}) {
            auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
            item->UniqueID = id;
            items.append(item);
        }
        doc.SetItems(items);
        const QStringList expected = joined.isEmpty() ? QStringList() : joined.split(QLatin1Char(','));
        doc.xConfigDatabase.UsedItemUIDs = expected;
        auto members = std::make_shared<TK3Collection>(QStringLiteral("Members"));
        members->UniqueID = QStringLiteral("C1");
        members->MemberUIDs = expected;
        doc.AddCollection(members);
        const FolderItem file(path(QStringLiteral("idlists.tk3")));
        QVERIFY(doc.WriteDocumentFile(file, {}, false));

        LibraryDocument reopened;
        QVERIFY(reopened.LoadFile(file, nullptr));
        const qint64 at = reopened.ReturnCollectionArrayPosFromUID(QStringLiteral("C1"));
        QVERIFY(at >= 0);
        const QStringList& readMembers = reopened.xCollections().at(at)->MemberUIDs;
        const QStringList& readUsed = reopened.xConfigDatabase.UsedItemUIDs;
        QCOMPARE(readMembers, expected);
        QCOMPARE(readUsed, expected);
        for (const auto& item : reopened.xInventoryItems()) {
            for (const QStringList* list : {&readMembers, &readUsed}) {
                for (const QString& entry : *list) {
                    if (entry == item->UniqueID)
                        QVERIFY(entry.isSharedWith(item->UniqueID));
                }
            }
        }
    }

    void saveSettlesTheName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("other extension") << "Books.txt" << "Books.tk3";
        QTest::newRow("no extension") << "Books" << "Books.tk3";
        QTest::newRow("upper-case extension kept") << "Books.TK3" << "Books.TK3";
        QTest::newRow("dotted name") << "archive.2019.tk3" << "archive.2019.tk3";
    }

    void saveSettlesTheName()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QTemporaryDir dir;
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(), nullptr));
        const QDateTime previous = doc.xConfigDatabase.DateModified.addDays(-3);
        doc.xConfigDatabase.DateModified = previous;
        FolderItem saved;
        QVERIFY(doc.SaveDocument(FolderItem(dir.filePath(chosen)), true, {}, &saved));
        QCOMPARE(saved.path(), dir.filePath(written));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        QCOMPARE(doc.xConfigDatabase.DateModified, previous); // a copy leaves the time alone
        LibraryDocument reopened;
        QVERIFY(reopened.LoadFile(saved, nullptr));
        QVERIFY(doc.SaveDocument(FolderItem(dir.filePath(chosen)), false, {}, &saved));
        QVERIFY(doc.xConfigDatabase.DateModified > previous);
        QCOMPARE(QFileInfo(saved.path()).lastModified().toSecsSinceEpoch(),
                 doc.xConfigDatabase.DateModified.toSecsSinceEpoch());
    }

    void saveWithoutTargetShowsMessage()
    {
        QStringList shown;
        const auto previous = CoreBasicUI::SetMsgBoxPresenter(
            [&shown](const CoreBasicUI::MsgBoxMessage& m) { shown << m.headline; });
        LibraryDocument doc;
        QVERIFY(!doc.SaveDocument(FolderItem(), false));
        CoreBasicUI::SetMsgBoxPresenter(previous);
        QCOMPARE(shown, QStringList{QStringLiteral("Could not save this file.")});
    }

    // A name chosen in the dialog whose ".tk3" form names an existing file is asked about again;
    // nothing replaces that file without its own question.
    void existingSettledNameIsAskedAgain()
    {
        QTemporaryDir dir;
        const QString existing = dir.filePath("Shelf.tk3");
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("older document");
        }
        auto dialogs = std::make_shared<ScriptedDialogs>();
        const auto previous = FileDialogPresenter::install(dialogs);

        dialogs->answers = {FolderItem(dir.filePath("Shelf.txt"))};
        QVERIFY(LibraryDocument::ChooseSaveTarget("Save Database", "untitled database.tk3").isNull());
        QCOMPARE(dialogs->requests.size(), 2);
        QCOMPARE(dialogs->requests.at(1).suggestedFileName, QStringLiteral("Shelf.tk3"));
        QCOMPARE(contentsOf(existing), QByteArray("older document"));

        dialogs->requests.clear();
        dialogs->answers = {FolderItem(dir.filePath("Shelf.txt")), FolderItem(existing)};
        QCOMPARE(LibraryDocument::ChooseSaveTarget("Save Database", "x.tk3").path(), existing);
        QCOMPARE(dialogs->requests.size(), 2);

        dialogs->requests.clear();
        dialogs->answers = {FolderItem(dir.filePath("New.txt"))};
        QCOMPARE(LibraryDocument::ChooseSaveTarget("Save Database", "x.tk3").path(), dir.filePath("New.tk3"));
        QCOMPARE(dialogs->requests.size(), 1);
        // Letter case counts where the file system tells names apart.
        if (FolderItem::fileNameCaseSensitivity() == Qt::CaseSensitive) {
            dialogs->requests.clear();
            dialogs->answers = {FolderItem(dir.filePath("shelf.txt"))};
            QCOMPARE(LibraryDocument::ChooseSaveTarget("Save Database", "x.tk3").path(), dir.filePath("shelf.tk3"));
            QCOMPARE(dialogs->requests.size(), 1);
        }
        FileDialogPresenter::install(previous);
    }

    void lookups()
    {
        LibraryDocument doc;
        QCOMPARE(doc.ReturnItemArrayPosFromUID("a"), -1);
        auto make = [](const QString& id) {
            auto b = std::make_shared<TK3BorrowerAccount>();
            b->UniqueID = id;
            return b;
        };
        auto a = make("a"), dup1 = make("D"), b = make(""), dup2 = make("d"), c = make("c");
        doc.SetBorrowers({a, dup1, b, dup2, c});
        QCOMPARE(doc.ReturnBorrowerArrayPosFromUID("A"), 0);
        QCOMPARE(doc.ReturnBorrowerArrayPosFromUID("d"), 3);
        QCOMPARE(doc.ReturnBorrowerArrayPosFromUID(""), 2);
        QCOMPARE(doc.ReturnBorrowerArrayPosFromUID("zz"), -1);
        QVERIFY(doc.RemoveBorrower(a));
        QCOMPARE(doc.ReturnBorrowerArrayPosFromUID("c"), 3);
        doc.AddBorrower(make("new"));
        QCOMPARE(doc.ReturnBorrowerArrayPosFromUID("NEW"), 4);
        // An ID changed in place is found once the change is reported, and a stale entry never answers.
        c->UniqueID = QStringLiteral("renamed");
        QCOMPARE(doc.ReturnBorrowerArrayPosFromUID("c"), -1);
        doc.RecordIDsChanged();
        QCOMPARE(doc.ReturnBorrowerArrayPosFromUID("renamed"), 3);

        auto item = std::make_shared<TK3Record>(1);
        item->UniqueID = QStringLiteral("I");
        doc.AddItem(item);
        QCOMPARE(doc.ReturnItemArrayPosFromUID("i"), 0);
        doc.ChangeItemID(item, QStringLiteral("J"));
        QCOMPARE(doc.ReturnItemArrayPosFromUID("I"), -1);
        QCOMPARE(doc.ReturnItemArrayPosFromUID("j"), 0);
    }
};

QTEST_MAIN(TestLibraryDocument)
#include "tst_librarydocument.moc"
