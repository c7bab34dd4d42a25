// Saving a library document: the items' rows written by the bulk writer are those of the items'
// own export, a save of an opened document gives back every row, and a save that fails leaves
// the old file as it was.
#include "Database.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LibraryItemStorage.h"
#include "RowSet.h"
#include "SmartFolderItemQOZ.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QStringList kItemTables{QStringLiteral("EntireInventory"), QStringLiteral("ItemFields"),
                              QStringLiteral("ItemCredits"),     QStringLiteral("ItemProperties"),
                              QStringLiteral("ItemGeneralValues"), QStringLiteral("ItemReviews"),
                              QStringLiteral("ItemMusicTracks")};

// Text that is not plain ASCII, some with a lone surrogate (stored as "?", as QString::toUtf8 gives it).
QString unusual(int i)
{
    QString text = QStringLiteral("Zoë's \"Œuvre\" 東京 Москва ✓ %1").arg(i);
    if (i % 5 == 0)
        text += QChar(0xD800);
    return text;
}

QByteArray smallPicture()
{
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(QColor(10, 120, 200, 180));
    return EncodedPicture(image).encoded();
}

// An item of a kind with every stored property given a value by its table entry (those of other
// kinds too: they are not written), parts in a given order, some empty values.
std::shared_ptr<TK3Record> richItem(qint64 kind, int i, const FolderItem& linked)
{
    auto item = std::make_shared<TK3Record>(kind);
    item->UniqueID = QStringLiteral("ITEM-%1-ÄÖ").arg(i);
    const QDateTime when(QDate(2001 + i % 20, 1 + i % 12, 1 + i % 28), QTime(i % 24, 7, 9));
    using PK = TK3Record::PropertyKind;
    for (const TK3Record::Property& p : TK3Record::Properties()) {
        if (p.storedName.isEmpty() || p.name == QLatin1String("UniqueID") || p.name == QLatin1String("RecordType"))
            continue;
        switch (p.kind) {
        case PK::Text:
            // Every seventh text stays empty: it has no row.
            item->SetText(p, (i + int(p.typeCode)) % 7 == 0 ? QString() : unusual(i) + p.name);
            break;
        case PK::Integer:
            item->Edit<qint64>(p) = i % 4 == 0 ? 0 : qint64(i) * 1000003;
            break;
        case PK::SortDirection:
            item->Edit<qint64>(p) = i % 3 - 1;
            break;
        case PK::Number:
            item->Edit<double>(p) = i % 4 == 1 ? 0 : 0.1 + i / 3.0;
            break;
        case PK::Single:
            item->Edit<float>(p) = float(i) / 7.0f;
            break;
        case PK::Flag:
            item->Edit<bool>(p) = i % 2 == 0;
            break;
        case PK::Date:
            item->Edit<QDateTime>(p) = i % 6 == 0 ? QDateTime() : when;
            break;
        case PK::Picture:
            item->Edit<EncodedPicture>(p) = i % 3 == 0 ? EncodedPicture::fromEncoded(smallPicture()) : EncodedPicture();
            break;
        case PK::FileReference:
            if (i % 4 == 2)
                item->Edit<std::shared_ptr<SmartFolderItemQOZ>>(p) = SmartFolderItemQOZ::Create(linked);
            break;
        default:
            break;
        }
    }
    // An item read without a DateAdded gets the time of reading: every item has one.
    item->DateAdded = when;
    // A summary mostly in Japanese (held as UTF-16), with a lone surrogate on some.
    if (i % 3 == 1)
        item->Summary = QStringLiteral("長い要約の文章").repeated(20) + unusual(i);
    // Quantity 0 is a real count and has its row.
    if (i % 8 == 0)
        item->Quantity = 0;
    for (int c = 0; c < i % 4; ++c)
        item->Credits.append(TK3RecordCredits(unusual(c), c == 1 ? QString() : QStringLiteral("Role %1").arg(c)));
    for (int r = 0; r < i % 3; ++r) {
        TK3RecordReview review;
        review.Title = unusual(r);
        // Review texts in every form: Latin, a lone surrogate, mostly Japanese.
        review.Content = QStringLiteral("Review %1 of item %2 ").arg(r).arg(i)
                         + (r == 1 ? QStringLiteral("東京物語の長い感想、とても良い映画でした。") : unusual(i + r));
        review.ReviewDate = r == 0 ? when : QDateTime();
        review.Rating = r + 0.5;
        item->ProductReviews.append(review);
    }
    for (int a = 0; a < i % 3; ++a)
        item->AdditionalValues.append(TK3RecordAdditionalValue(QStringLiteral("Key %1").arg(a), unusual(a)));
    item->z_MiscellaneousItemsCustomFields = {TK3RecordAdditionalValue(QStringLiteral("Colour"), unusual(i)),
                                              TK3RecordAdditionalValue(QString(), QString())};
    for (int t = 0; t < (kind == TK3Record::KindMusic ? 5 : 2); ++t) {
        TK3RecordMusicTrack track;
        track.Name = unusual(t);
        track.Number = 5 - t; // the list order, not the number, is the stored order
        track.Disc = 1 + t / 3;
        track.Duration = 3.5 + t / 3.0;
        if (t == 1) {
            track.EditExtras().Link = SmartFolderItemQOZ::Create(linked);
            track.EditExtras().LinkComments = unusual(t + 7);
        }
        if (t == 2)
            track.EditExtras().Comments = unusual(t + 3);
        item->z_MusicTracks.append(track);
    }
    return item;
}

QList<std::shared_ptr<TK3Record>> richItems(int count, const FolderItem& linked)
{
    static const qint64 kinds[] = {0, 1, 3, 4, 5, 6, 7, -1};
    QList<std::shared_ptr<TK3Record>> items;
    for (int i = 0; i < count; ++i) {
        auto item = richItem(kinds[i % 8] == -1 ? 0 : kinds[i % 8], i, linked);
        if (kinds[i % 8] == -1)
            item->RecordType = -1; // a kind that names none: only the general group is written
        items.append(item);
    }
    return items;
}

// Every row of a table in RawID order, each cell with its stored type.
QStringList tableRows(Database& db, const QString& table)
{
    QStringList result;
    RowSet rows = db.select(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Database::quoteIdentifier(table)));
    for (; !rows.atEnd(); rows.next()) {
        QStringList cells;
        for (int c = 0; c < rows.columnCount(); ++c) {
            const QVariant value = rows.value(c);
            const QString type = value.isValid() ? QString::fromLatin1(value.typeName()) : QStringLiteral("NULL");
            cells << type + QLatin1Char(':')
                         + (value.typeId() == QMetaType::QByteArray ? QString::fromLatin1(value.toByteArray().toHex())
                                                                    : value.toString());
        }
        result << cells.join(QLatin1Char('|'));
    }
    return result;
}

QStringList tableRows(const QString& path, const QString& table)
{
    Database db;
    if (!db.open(path, Database::OpenMode::ReadOnly))
        return {QStringLiteral("cannot open")};
    return tableRows(db, table);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A link's own text, as stored.
QString linkText(const QString& link)
{
    char text[4096];
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), text, sizeof text);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(text, int(length)));
}

// Only the document is in its folder: no file of a save is left behind.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestDocumentSave : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    FolderItem mLinked;

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        mLinked = FolderItem(mDir.filePath(QStringLiteral("linked file.txt")));
        QFile linked(mLinked.path());
        QVERIFY(linked.open(QIODevice::WriteOnly));
        linked.write("x");
    }

    // The bulk writer gives the very rows, types and order that the items' own export gives, on
    // the writing thread (few items) and with the rows made on a second thread (many).
    void bulkRowsMatchItemExport_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("few items") << 24;
        QTest::newRow("many items, two threads") << 2600;
    }
    void bulkRowsMatchItemExport()
    {
        QFETCH(int, count);
        const auto items = richItems(count, mLinked);

        TK3DatabaseQOZ bulk;
        QVERIFY(bulk.SetupDatabase());
        bulk.TransactionBegin();
        QString failure;
        QVERIFY2(LibraryItemStorage::SaveItems(bulk, items, &failure), qPrintable(failure));
        QVERIFY(bulk.TransactionCommit());

        TK3DatabaseQOZ reference;
        QVERIFY(reference.SetupDatabase());
        reference.TransactionBegin();
        for (const auto& item : items) {
            QVERIFY(reference.WorkingDatabase->insertRow(QStringLiteral("EntireInventory"), item->ExportAsDBRecord_Basics()));
            QVERIFY(item->ExportAsDBRecord_Fields(reference));
        }
        QVERIFY(reference.TransactionCommit());

        for (const QString& table : kItemTables) {
            const QStringList expected = tableRows(*reference.WorkingDatabase, table);
            QVERIFY2(!expected.isEmpty(), qPrintable(table));
            const QStringList written = tableRows(*bulk.WorkingDatabase, table);
            QCOMPARE(written.size(), expected.size());
            for (qsizetype r = 0; r < expected.size(); ++r)
                QVERIFY2(written.at(r) == expected.at(r), qPrintable(table + QStringLiteral(": ") + written.at(r)
                                                                      + QStringLiteral(" != ") + expected.at(r)));
        }
    }

    // Saved, opened and saved again, a document gives the same rows in every table; the file is
    // whole and nothing else is left in its folder. A large library goes the threaded road both
    // ways: its rows are made on a second thread and it is read by several readers at once.
    void saveOpenSaveKeepsEveryRow_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("few items") << 40;
        QTest::newRow("many items, threaded save and read") << 4200;
    }
    void saveOpenSaveKeepsEveryRow()
    {
        QFETCH(int, count);
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.tk3"));
        const QString second = dir.filePath(QStringLiteral("second.tk3"));
        {
            LibraryDocument doc;
            QVERIFY(doc.LoadFile(FolderItem()));
            doc.SetItems(richItems(count, mLinked));
            auto borrower = std::make_shared<TK3BorrowerAccount>();
            borrower->UniqueID = QStringLiteral("B-1");
            borrower->FirstName = unusual(1);
            doc.SetBorrowers({borrower});
            auto loan = std::make_shared<TK3BorrowRecord>();
            loan->UniqueID = QStringLiteral("L-1");
            loan->ParentBorrowerUID = borrower->UniqueID;
            loan->ParentItemUID = QStringLiteral("ITEM-1-ÄÖ");
            loan->DateBorrowed = QDateTime(QDate(2024, 3, 1), QTime(10, 0));
            doc.SetBorrowRecords({loan});
            auto collection = std::make_shared<TK3Collection>(unusual(2));
            collection->MemberUIDs = {QStringLiteral("ITEM-1-ÄÖ"), QStringLiteral("ITEM-2-ÄÖ")};
            QList<std::shared_ptr<TK3Collection>> collections = doc.xCollections();
            collections.append(collection);
            doc.SetCollections(collections);
            QString failure;
            QVERIFY2(doc.WriteDocumentFile(FolderItem(first), {}, false, &failure), qPrintable(failure));
        }
        {
            LibraryDocument doc;
            QString message;
            QVERIFY2(doc.LoadFile(FolderItem(first), &message), qPrintable(message));
            QCOMPARE(doc.xInventoryItems().size(), count);
            QString failure;
            QVERIFY2(doc.WriteDocumentFile(FolderItem(second), {}, false, &failure), qPrintable(failure));
        }
        for (const QString& table : TK3DatabaseQOZ::TableNames()) {
            if (table == QLatin1String("Configuration"))
                continue; // carries the time of each save
            const QStringList rows = tableRows(first, table);
            const QStringList again = tableRows(second, table);
            for (qsizetype r = 0; r < std::max(rows.size(), again.size()); ++r)
                QVERIFY2(again.value(r) == rows.value(r), qPrintable(table + QStringLiteral(": ") + again.value(r)
                                                                  + QStringLiteral(" != ") + rows.value(r)));
            if (kItemTables.contains(table))
                QVERIFY2(!rows.isEmpty(), qPrintable(table));
        }
        Database db;
        QVERIFY(db.open(second, Database::OpenMode::ReadOnly));
        QCOMPARE(db.selectValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(folderEntries(dir.path()), QStringList({QStringLiteral("first.tk3"), QStringLiteral("second.tk3")}));
    }

    // A row the database refuses midway: the save reports it, and the old file stays as it was.
    void refusedRowLeavesOldFile_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("few items") << 30;
        QTest::newRow("many items, two threads") << 2600;
    }
    void refusedRowLeavesOldFile()
    {
        QFETCH(int, count);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Library.tk3"));
        {
            LibraryDocument doc;
            QVERIFY(doc.LoadFile(FolderItem()));
            doc.SetItems(richItems(5, mLinked));
            QVERIFY(doc.WriteDocumentFile(FolderItem(path), {}, false));
        }
        const QByteArray before = fileBytes(path);
        QVERIFY(!before.isEmpty());

        auto items = richItems(count, mLinked);
        items[count - 10]->Title = QStringLiteral("refuse me");
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        QVERIFY(db.WorkingDatabase->execute(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON ItemFields WHEN NEW.Value = 'refuse me' "
            "BEGIN SELECT RAISE(ABORT, 'the row was refused'); END")));
        db.TransactionBegin();
        QString failure;
        QVERIFY(!LibraryItemStorage::SaveItems(db, items, &failure));
        QVERIFY2(failure.startsWith(QStringLiteral("Failed to save database as the database returned an error.")),
                 qPrintable(failure));
        QVERIFY(failure.contains(QStringLiteral("ExportRecordFields")));
        QVERIFY(!db.RecordedFailure().isEmpty());
        db.TransactionCommit();
        QVERIFY(!db.SaveAndCloseDatabase(false, FolderItem(path), QString(), true));
        QCOMPARE(fileBytes(path), before);
    }

    // The disk fills up midway through writing the new file (a file size limit stands in for a
    // full disk): the save fails, the old file is byte for byte as it was, and the partial file
    // is gone.
    void fullDiskLeavesOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Library.tk3"));
        {
            LibraryDocument doc;
            QVERIFY(doc.LoadFile(FolderItem()));
            doc.SetItems(richItems(5, mLinked));
            QVERIFY(doc.WriteDocumentFile(FolderItem(path), {}, false));
        }
        const QByteArray before = fileBytes(path);

        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(path)));
        doc.SetItems(richItems(600, mLinked));
        rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old;
        limited.rlim_cur = 256 * 1024;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
        QString failure;
        const bool saved = doc.WriteDocumentFile(FolderItem(path), {}, false, &failure);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(!saved);
        QVERIFY(!failure.isEmpty());
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("Library.tk3")});
    }

    // A save over a file keeps its permissions.
    void replacementKeepsPermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Library.tk3"));
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem()));
        doc.SetItems(richItems(3, mLinked));
        QVERIFY(doc.WriteDocumentFile(FolderItem(path), {}, false));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        QVERIFY(doc.WriteDocumentFile(FolderItem(path), {}, false));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 0777), 0640);
        QCOMPARE(tableRows(path, QStringLiteral("EntireInventory")).size(), 3);
    }

    // A save through a symbolic link replaces the file the link reaches; the link stays a link.
    void saveThroughLinkReplacesItsTarget_data()
    {
        QTest::addColumn<QString>("linkName");
        QTest::newRow("link beside the document") << QStringLiteral("Link.tk3");
        QTest::newRow("link in another folder") << QStringLiteral("elsewhere/Link.tk3");
    }

    void saveThroughLinkReplacesItsTarget()
    {
        QFETCH(QString, linkName);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("elsewhere"))));
        const QString real = dir.filePath(QStringLiteral("Library.tk3"));
        const QString link = dir.filePath(linkName);
        {
            LibraryDocument doc;
            QVERIFY(doc.LoadFile(FolderItem()));
            doc.SetItems(richItems(2, mLinked));
            QVERIFY(doc.WriteDocumentFile(FolderItem(real), {}, false));
        }
        QVERIFY(QFile::link(real, link));

        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(link)));
        doc.SetItems(richItems(4, mLinked));
        FolderItem saved;
        QVERIFY(doc.SaveDocument(FolderItem(link), false, {}, &saved));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), real);
        QCOMPARE(tableRows(real, QStringLiteral("EntireInventory")).size(), 4);
        // Nothing of the save is left in either folder.
        QStringList expected{QStringLiteral("Library.tk3"), QStringLiteral("elsewhere")};
        if (!linkName.contains(QLatin1Char('/')))
            expected << QStringLiteral("Link.tk3");
        QStringList entries = folderEntries(dir.path());
        entries.sort();
        expected.sort();
        QCOMPARE(entries, expected);
        QCOMPARE(folderEntries(dir.filePath(QStringLiteral("elsewhere"))).size(), linkName.contains(QLatin1Char('/')) ? 1 : 0);
    }

    // A save through a link writes the file the system reaches by it, ".." after a linked folder
    // included; the link keeps its text and every other library its file and items. A save onto
    // a link whose text the system cannot walk writes no other file.
    void saveThroughLinkWritesTheFileTheSystemReaches_data()
    {
        QTest::addColumn<QString>("made");    // the link
        QTest::addColumn<QString>("target");  // its text; '@' is the folder of the fixture
        QTest::addColumn<QString>("opened");  // the name saved to; empty: the link's own
        QTest::addColumn<QString>("written"); // "=": none
        QTest::newRow(".. after a linked folder") << "in-link.tk3" << "lnk/../lib.tk3" << "" << "far/lib.tk3";
        QTest::newRow("absolute, .. after a linked folder") << "abs.tk3" << "@/lnk/../lib.tk3" << "" << "far/lib.tk3";
        QTest::newRow("../ reached through a linked folder") << "far/in/up.tk3" << "../lib.tk3" << "lnk/up.tk3" << "far/lib.tk3";
        QTest::newRow(".. after a missing folder") << "miss.tk3" << "missing/../lib.tk3" << "" << "=";
        QTest::newRow(".. after a file") << "after-file.tk3" << "lib.tk3/../lib.tk3" << "" << "=";
        QTest::newRow(".. after a real folder") << "sub-link.tk3" << "sub/../lib.tk3" << "" << "lib.tk3";
        QTest::newRow("../ in a real folder") << "sub/up.tk3" << "../lib.tk3" << "" << "lib.tk3";
        QTest::newRow("../ by its own folder") << "far/in/up.tk3" << "../lib.tk3" << "" << "far/lib.tk3";
        QTest::newRow("../../x") << "a/b/deep.tk3" << "../../x.tk3" << "" << "x.tk3";
        QTest::newRow("a/b/x") << "ab.tk3" << "a/b/x.tk3" << "" << "a/b/x.tk3";
        QTest::newRow("into a linked folder, no ..") << "x.tk3" << "lnk/lib2.tk3" << "" << "far/in/lib2.tk3";
        QTest::newRow("chain of two") << "sub/chain.tk3" << "up.tk3" << "" << "lib.tk3";
        QTest::newRow("dangling") << "dangling.tk3" << "gone.tk3" << "" << "gone.tk3";
    }

    void saveThroughLinkWritesTheFileTheSystemReaches()
    {
        QFETCH(QString, made);
        QFETCH(QString, target);
        QFETCH(QString, opened);
        QFETCH(QString, written);
        QTemporaryDir dir;
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const auto at = [&root](const QString& name) { return root + QLatin1Char('/') + name; };
        for (const char* folder : {"far/in", "sub", "a/b"})
            QVERIFY(QDir().mkpath(at(QLatin1String(folder))));
        QVERIFY(QFile::link(QStringLiteral("far/in"), at(QStringLiteral("lnk"))));
        const QStringList libraries{QStringLiteral("far/lib.tk3"), QStringLiteral("lib.tk3")};
        QHash<QString, QPair<dev_t, ino_t>> files;
        for (int i = 0; i < libraries.size(); ++i) {
            LibraryDocument doc;
            QVERIFY(doc.LoadFile(FolderItem()));
            doc.SetItems(richItems(2 + i, mLinked));
            QVERIFY(doc.WriteDocumentFile(FolderItem(at(libraries.at(i))), {}, false));
        }
        const auto fileOf = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qMakePair(st.st_dev, st.st_ino) : qMakePair(dev_t(0), ino_t(0));
        };
        for (const QString& library : libraries)
            files.insert(library, fileOf(at(library)));
        if (made == QLatin1String("sub/chain.tk3"))
            QVERIFY(QFile::link(QStringLiteral("../lib.tk3"), at(QStringLiteral("sub/up.tk3"))));
        target.replace(QLatin1Char('@'), root);
        QVERIFY(QFile::link(target, at(made)));
        const QString name = at(opened.isEmpty() ? made : opened);

        LibraryDocument doc;
        if (libraries.contains(written)) {
            // The open reads the file the system reaches.
            QVERIFY(doc.LoadFile(FolderItem(name)));
            QCOMPARE(doc.xInventoryItems().size(), libraries.indexOf(written) + 2);
        } else {
            QVERIFY(doc.LoadFile(FolderItem()));
        }
        doc.SetItems(richItems(4, mLinked));
        FolderItem saved;
        if (written == QLatin1String("=")) {
            // As with a loop: the save is refused, and the link is all it could have written.
            QVERIFY(!doc.SaveDocument(FolderItem(name), false, {}, &saved));
        } else {
            QVERIFY(doc.SaveDocument(FolderItem(name), false, {}, &saved));
            QCOMPARE(tableRows(at(written), QStringLiteral("EntireInventory")).size(), 4);
        }
        QVERIFY(QFileInfo(at(made)).isSymLink());
        QCOMPARE(linkText(at(made)), target);
        for (int i = 0; i < libraries.size(); ++i) {
            if (libraries.at(i) == written)
                continue;
            QCOMPARE(fileOf(at(libraries.at(i))), files.value(libraries.at(i)));
            QCOMPARE(tableRows(at(libraries.at(i)), QStringLiteral("EntireInventory")).size(), 2 + i);
        }
    }

    // The side file of a save stays within the file system's name limit, however long the
    // document's name: a name of 80 CJK letters (240 bytes) saves.
    void longNamesSave_data()
    {
        QTest::addColumn<int>("letters");
        QTest::newRow("77 letters") << 77;
        QTest::newRow("80 letters") << 80;
    }

    void longNamesSave()
    {
        QFETCH(int, letters);
        QTemporaryDir dir;
        const QString name = QString(letters, QChar(0x66F8)) + QStringLiteral(".tk3");
        const QString path = dir.filePath(name);
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem()));
        doc.SetItems(richItems(2, mLinked));
        for (int round = 0; round < 2; ++round) {
            QVERIFY(doc.SaveDocument(FolderItem(path), false));
            QCOMPARE(tableRows(path, QStringLiteral("EntireInventory")).size(), 2);
            QCOMPARE(folderEntries(dir.path()), QStringList{name});
        }
    }

    // The side file a save killed midway left is removed when the document opens and before the
    // next save; one that a running save holds, and files that are no side files, stay.
    void abandonedSideFilesAreRemoved_data()
    {
        QTest::addColumn<bool>("atOpen");
        QTest::newRow("when the document opens") << true;
        QTest::newRow("before a save") << false;
    }

    void abandonedSideFilesAreRemoved()
    {
        QFETCH(bool, atOpen);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Library.tk3"));
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem()));
        doc.SetItems(richItems(2, mLinked));
        QVERIFY(doc.WriteDocumentFile(FolderItem(path), {}, false));

        // A killed save: its side file, with the library's bytes in it, and nobody holding it.
        const FolderItem abandoned = FolderItem(path).createSideFile();
        QVERIFY(!abandoned.isNull());
        {
            QFile partial(abandoned.path());
            QVERIFY(partial.open(QIODevice::WriteOnly));
            partial.write(fileBytes(path));
        }
        // A save running elsewhere holds its side file locked.
        int held = -1;
        const FolderItem running = FolderItem(path).createSideFile(&held);
        QVERIFY(!running.isNull());
        QVERIFY(held >= 0);
        auto release = qScopeGuard([held] { ::close(held); });
        // Not a side file of ours.
        const QString foreign = dir.filePath(QStringLiteral(".Library.tk3.abcdefghijkl.part"));
        QVERIFY(QFile(foreign).open(QIODevice::WriteOnly));

        if (atOpen) {
            LibraryDocument reopened;
            QVERIFY(reopened.LoadFile(FolderItem(path)));
        } else {
            QVERIFY(doc.SaveDocument(FolderItem(path), false));
        }
        QVERIFY(!abandoned.exists());
        QVERIFY(running.exists());
        QVERIFY(QFileInfo::exists(foreign));
        QCOMPARE(tableRows(path, QStringLiteral("EntireInventory")).size(), 2);
    }
};

QTEST_MAIN(TestDocumentSave)
#include "tst_documentsave.moc"
