// The pictures of an opened document stay in its working copy and are read when used: none is
// lost from one save to the next, a save whose pictures cannot be read fails and leaves the old
// file alone, the pictures stay readable after every kind of save and on records that outlive
// the document, and the working copy goes with the last picture that needs it.
#include "Database.h"
#include "DocumentPictureSource.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LibraryItemStorage.h"
#include "RowSet.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"
#include "ThreadGetItemIcons.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

#include <sys/stat.h>

namespace {

QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

QImage cover(int seed)
{
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(QColor(seed * 37 % 256, seed * 11 % 256, 90));
    return image;
}

// The kinds of stored picture: decodable JPEG and PNG, bytes that no reader here decodes, and a
// picture far larger than a database page.
QByteArray pictureBytes(int i)
{
    switch (i % 4) {
    case 0:
        return encode(cover(i), "jpg");
    case 1:
        return encode(cover(i), "png");
    case 2:
        return QByteArray("\x00\x01 not a picture format ", 24) + QByteArray::number(i);
    default: {
        QByteArray big(i < 8 ? 300 * 1024 : 9000, Qt::Uninitialized);
        QRandomGenerator generator{quint32(i)};
        generator.fillRange(reinterpret_cast<quint32*>(big.data()), big.size() / 4);
        return big;
    }
    }
}

std::shared_ptr<TK3Record> item(int i)
{
    static const qint64 kinds[] = {0, 1, 3, 4, 5, 6, 7};
    auto record = std::make_shared<TK3Record>(kinds[i % 7]);
    record->UniqueID = QStringLiteral("ITEM-%1").arg(i, 5, 10, QLatin1Char('0'));
    record->Title = QStringLiteral("Títle %1 東京").arg(i);
    if (i % 5 != 4) // some items have no picture
        record->ProductImage = EncodedPicture::fromEncoded(pictureBytes(i));
    return record;
}

// Writes a document of count items to path.
void writeDocument(const QString& path, int count)
{
    LibraryDocument doc;
    QVERIFY(doc.LoadFile(FolderItem()));
    QList<std::shared_ptr<TK3Record>> items;
    for (int i = 0; i < count; ++i)
        items.append(item(i));
    doc.SetItems(items);
    QString failure;
    QVERIFY2(doc.WriteDocumentFile(FolderItem(path), {}, false, &failure), qPrintable(failure));
}

// Every row of every library table in stored order, each cell with its stored type; the
// Configuration row without its modification time.
QStringList allRows(const QString& path)
{
    QStringList result;
    Database db;
    if (!db.open(path, Database::OpenMode::ReadOnly))
        return {QStringLiteral("cannot open")};
    for (const QString& table : TK3DatabaseQOZ::TableNames()) {
        for (RowSet rs = db.select(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table)); !rs.atEnd(); rs.next()) {
            QString row = table;
            for (int c = 0; c < rs.columnCount(); ++c) {
                if (rs.columnName(c) == QLatin1String("DateModified"))
                    continue;
                const QVariant value = rs.value(c);
                row += QLatin1Char('|') + (value.isValid() ? QString::fromLatin1(value.typeName()) : QStringLiteral("NULL"))
                       + QLatin1Char(':') + QString::fromLatin1(value.toByteArray().toHex());
            }
            result << row;
        }
    }
    return result;
}

// The picture blob of every item by ID.
QHash<QString, QByteArray> storedPictures(const QString& path)
{
    QHash<QString, QByteArray> pictures;
    Database db;
    db.open(path, Database::OpenMode::ReadOnly);
    for (RowSet rs = db.select(QStringLiteral("SELECT ParentRecordUID, ValuePicture FROM ItemFields WHERE Name = 'ProductImage'"));
         !rs.atEnd(); rs.next())
        pictures.insert(rs.text(0), rs.blob(1));
    return pictures;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The working copies in the program's private temporary folder.
QStringList workingCopies()
{
    return QDir(FolderItem::temporaryFolder().path()).entryList({QStringLiteral("QOZTemp-*")}, QDir::Files);
}

// Every picture of items matches what item(i) gave, read through image() and encoded().
void verifyPictures(const QList<std::shared_ptr<TK3Record>>& items)
{
    for (const auto& record : items) {
        const int i = record->UniqueID.mid(5).toInt();
        if (i % 5 == 4) {
            QVERIFY(record->ProductImage.isNull());
            continue;
        }
        QCOMPARE(record->ProductImage.encoded(), pictureBytes(i));
        if (i % 4 < 2)
            QCOMPARE(record->ProductImage.image().size(), QSize(120, 160));
        else
            QVERIFY(record->ProductImage.image().isNull());
    }
}

} // namespace

class TestDocumentPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(!FolderItem::temporaryFolder().isNull());
    }

    // Saved, opened and saved again, a document gives the same rows, its pictures byte for byte,
    // though none was read at opening; with one reader and the rows made on the saving thread,
    // and with several readers and the rows made on a second thread.
    void saveOpenSaveKeepsEveryPicture_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("few items") << 12;
        QTest::newRow("many items, several readers") << 4200;
    }
    void saveOpenSaveKeepsEveryPicture()
    {
        QFETCH(int, count);
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.tk3"));
        const QString second = dir.filePath(QStringLiteral("second.tk3"));
        writeDocument(first, count);
        LibraryDocument doc;
        QString message;
        QVERIFY2(doc.LoadFile(FolderItem(first), &message), qPrintable(message));
        for (const auto& record : doc.xInventoryItems())
            QVERIFY(record->ProductImage.isNull() || record->ProductImage.isInDocument());
        QString failure;
        QVERIFY2(doc.WriteDocumentFile(FolderItem(second), {}, false, &failure), qPrintable(failure));
        const QStringList before = allRows(first);
        const QStringList after = allRows(second);
        QCOMPARE(after.size(), before.size());
        for (qsizetype r = 0; r < before.size(); ++r)
            QVERIFY2(after.at(r) == before.at(r), qPrintable(QString::number(r)));
        verifyPictures(doc.xInventoryItems());
    }

    // After opening, one picture is replaced and one item copied: the replaced picture is saved
    // anew, the copy with the bytes of the picture it was copied from, the others unchanged.
    void replacedAndCopiedAfterOpening()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.tk3"));
        const QString second = dir.filePath(QStringLiteral("second.tk3"));
        writeDocument(first, 12);
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(first)));
        const auto items = doc.xInventoryItems();
        QImage replacement(30, 20, QImage::Format_ARGB32);
        replacement.fill(QColor(1, 2, 3, 200));
        items.at(0)->ProductImage = replacement;
        auto copy = std::make_shared<TK3Record>(*items.at(3));
        copy->UniqueID = QStringLiteral("COPY");
        doc.AddItem(copy);
        QVERIFY(doc.WriteDocumentFile(FolderItem(second), {}, false));

        const QHash<QString, QByteArray> old = storedPictures(first);
        const QHash<QString, QByteArray> saved = storedPictures(second);
        QCOMPARE(saved.size(), old.size() + 1);
        QCOMPARE(saved.value(QStringLiteral("COPY")), pictureBytes(3));
        QCOMPARE(QImage::fromData(saved.value(QStringLiteral("ITEM-00000"))).convertToFormat(QImage::Format_ARGB32),
                 replacement);
        for (auto it = old.cbegin(); it != old.cend(); ++it) {
            if (it.key() != QLatin1String("ITEM-00000"))
                QCOMPARE(saved.value(it.key()), it.value());
        }
    }

    // The working copy is damaged after opening: the save fails with its message, writes nothing,
    // and the old file stays byte for byte; never is an item written without its picture.
    void unreadablePictureFailsSave_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("damage");
        for (const int count : {12, 2600}) {
            const QString size = count < 100 ? QStringLiteral("few, ") : QStringLiteral("many, ");
            QTest::newRow(qPrintable(size + QStringLiteral("picture row gone"))) << count << QStringLiteral("delete");
            QTest::newRow(qPrintable(size + QStringLiteral("picture changed"))) << count << QStringLiteral("update");
            QTest::newRow(qPrintable(size + QStringLiteral("copy emptied"))) << count << QStringLiteral("truncate");
        }
    }
    void unreadablePictureFailsSave()
    {
        QFETCH(int, count);
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Library.tk3"));
        writeDocument(path, count);
        const QByteArray before = fileBytes(path);

        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(path)));
        const std::shared_ptr<DocumentPictureSource> source = doc.PictureSource();
        QVERIFY(source);
        const QString copy = source->file().path();
        if (damage == QLatin1String("truncate")) {
            QVERIFY(QFile::resize(copy, 0));
        } else {
            Database writer;
            QVERIFY(writer.open(copy, Database::OpenMode::ReadWrite));
            const QString change = damage == QLatin1String("delete")
                                       ? QStringLiteral("DELETE FROM ItemFields WHERE ParentRecordUID = 'ITEM-00007'")
                                       : QStringLiteral("UPDATE ItemFields SET ValuePicture = x'0102' "
                                                        "WHERE ParentRecordUID = 'ITEM-00007' AND Name = 'ProductImage'");
            QVERIFY(writer.execute(change));
            QCOMPARE(writer.changes() > 0, true);
        }
        QString failure;
        QVERIFY(!doc.WriteDocumentFile(FolderItem(path), {}, false, &failure));
        QVERIFY2(failure.startsWith(QStringLiteral("Failed to save database as the database returned an error.")),
                 qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("A picture could not be read from the working copy of the document")),
                 qPrintable(failure));
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("Library.tk3")});
        // The item itself says so too when asked for its bytes.
        const auto items = doc.xInventoryItems();
        QByteArray bytes;
        QVERIFY(!items.at(7)->ProductImage.readEncoded(&bytes));
        QVERIFY(items.at(7)->ProductImage.image().isNull());
    }

    // The pictures stay readable after a save beside the file, through the private working file,
    // under another name and in the password form; and from a document opened in the password form.
    void readableAfterEverySave_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("save beside") << QStringLiteral("beside");
        QTest::newRow("save through the working file") << QStringLiteral("fallback");
        QTest::newRow("save as") << QStringLiteral("save as");
        QTest::newRow("password form") << QStringLiteral("password");
    }
    void readableAfterEverySave()
    {
        QFETCH(QString, route);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Library.tk3"));
        const QString other = dir.filePath(QStringLiteral("Other name.tk3"));
        writeDocument(path, 12);
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(path)));
        const QString password = QStringLiteral("Pässwort");
        if (route == QLatin1String("beside")) {
            QVERIFY(doc.WriteDocumentFile(FolderItem(path), {}, false));
        } else if (route == QLatin1String("save as")) {
            FolderItem savedAs;
            QVERIFY(doc.SaveDocument(FolderItem(other), false, {}, &savedAs));
            QCOMPARE(savedAs.path(), other);
        } else {
            TK3DatabaseQOZ db;
            QVERIFY(db.SetupDatabase());
            QVERIFY(doc.SaveDocumentDB(db));
            const bool plain = route == QLatin1String("fallback");
            QVERIFY(db.SaveAndCloseDatabase(false, FolderItem(plain ? path : other), plain ? QString() : password, true));
        }
        verifyPictures(doc.xInventoryItems());
        QVERIFY(doc.WriteDocumentFile(FolderItem(path), {}, false));
        verifyPictures(doc.xInventoryItems());

        if (route == QLatin1String("password")) {
            TK3DatabaseQOZ db;
            QCOMPARE(db.LoadFile(FolderItem(other), password), qint64(DatabaseQOZ::LoadOK));
            const auto items = LibraryItemStorage::LoadItems(db);
            QCOMPARE(items.size(), 12);
            QVERIFY(items.at(0)->ProductImage.isInDocument());
            verifyPictures(items);
        }
    }

    // The working copy is a private file of the program's temporary folder that stays while a
    // picture needs it: after the document is cleared or opened again, on a record copy, and goes
    // with the last such picture. A document without pictures keeps no copy.
    void workingCopyGoesWithLastPicture()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Library.tk3"));
        writeDocument(path, 12);
        const QStringList before = workingCopies();

        auto doc = std::make_unique<LibraryDocument>();
        QVERIFY(doc->LoadFile(FolderItem(path)));
        QString copy = doc->PictureSource()->file().path();
        QCOMPARE(QFileInfo(copy).absolutePath(), FolderItem::temporaryFolder().path());
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(copy).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);

        // Opened again: the first copy goes, a new one serves the new items.
        QVERIFY(doc->LoadFile(FolderItem(path)));
        QVERIFY(!QFile::exists(copy));
        copy = doc->PictureSource()->file().path();
        QCOMPARE(workingCopies().size(), before.size() + 1);

        // A record copy outlives the document.
        auto kept = std::make_unique<TK3Record>(*doc->xInventoryItems().at(0));
        doc.reset();
        QVERIFY(QFile::exists(copy));
        QCOMPARE(kept->ProductImage.encoded(), pictureBytes(0));
        QCOMPARE(kept->ProductImage.image().size(), QSize(120, 160));
        kept.reset();
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(workingCopies(), before);

        // No pictures: nothing is kept.
        const QString plain = dir.filePath(QStringLiteral("No pictures.tk3"));
        {
            LibraryDocument empty;
            QVERIFY(empty.LoadFile(FolderItem()));
            auto record = item(4);
            QVERIFY(record->ProductImage.isNull());
            empty.SetItems({record});
            QVERIFY(empty.WriteDocumentFile(FolderItem(plain), {}, false));
        }
        LibraryDocument opened;
        QVERIFY(opened.LoadFile(FolderItem(plain)));
        QVERIFY(!opened.PictureSource());
        QCOMPARE(workingCopies(), before);
    }

    // A table of item fields made otherwise than this program makes it: without rowids, with a
    // column that takes the name "rowid", or with its names in other letters and a column more. Its pictures are read all the same, and saved again.
    void unusualFieldsTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("without rowids")
            << QStringLiteral("CREATE TABLE ItemFields (RawID INTEGER PRIMARY KEY, UniqueID TEXT, ParentRecordUID TEXT, "
                              "Name TEXT, Value TEXT, ValuePicture PICTURE, Type INTEGER) WITHOUT ROWID");
        QTest::newRow("a column named rowid")
            << QStringLiteral("CREATE TABLE ItemFields (RawID INTEGER, rowid INTEGER, UniqueID TEXT, ParentRecordUID TEXT, "
                              "Name TEXT, Value TEXT, ValuePicture PICTURE, Type INTEGER)");
        QTest::newRow("names in other letters, a column more")
            << QStringLiteral("CREATE TABLE ItemFields (RawID INTEGER PRIMARY KEY, Extra TEXT DEFAULT 'x', uniqueid TEXT, "
                              "parentrecorduid TEXT, name TEXT, value TEXT, valuepicture PICTURE, type INTEGER)");
    }
    void unusualFieldsTable()
    {
        QFETCH(QString, table);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Unusual.tk3"));
        const QByteArray first = pictureBytes(0);
        const QByteArray second = pictureBytes(3);
        {
            TK3DatabaseQOZ db;
            QVERIFY(db.WorkingDatabase->execute(table));
            QVERIFY(db.SetupDatabase());
            QVERIFY(db.WorkingDatabase->executeScript(
                "INSERT INTO EntireInventory (UniqueID, RecordType) VALUES ('A', 0), ('B', 1);"
                "INSERT INTO ItemFields (RawID, ParentRecordUID, Name, Value, Type) VALUES (1, 'A', 'Title', 'Alpha', 8);"));
            // Where a column is named rowid, it holds the other row's number.
            const QString insert = table.contains(QLatin1String("rowid INTEGER"))
                                       ? QStringLiteral("INSERT INTO ItemFields (RawID, rowid, ParentRecordUID, Name, Value, ValuePicture, Type) "
                                                        "VALUES (?, ?, ?, 'ProductImage', '', ?, -501)")
                                       : QStringLiteral("INSERT INTO ItemFields (RawID, ParentRecordUID, Name, Value, ValuePicture, Type) "
                                                        "VALUES (?, ?, 'ProductImage', '', ?, -501)");
            const bool named = table.contains(QLatin1String("rowid INTEGER"));
            QVERIFY(db.WorkingDatabase->execute(insert, named ? QVariantList{2, 3, QStringLiteral("A"), first}
                                                               : QVariantList{2, QStringLiteral("A"), first}));
            QVERIFY(db.WorkingDatabase->execute(insert, named ? QVariantList{3, 2, QStringLiteral("B"), second}
                                                               : QVariantList{3, QStringLiteral("B"), second}));
            QVERIFY(db.SaveAndCloseDatabase(false, FolderItem(path), QString(), true));
        }
        LibraryDocument doc;
        QString message;
        QVERIFY2(doc.LoadFile(FolderItem(path), &message), qPrintable(message));
        const auto items = doc.xInventoryItems();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0)->Title, QStringLiteral("Alpha"));
        QCOMPARE(items.at(0)->ProductImage.encoded(), first);
        QCOMPARE(items.at(1)->ProductImage.encoded(), second);
        // Rows without rowids are read with their pictures' bytes.
        QCOMPARE(items.at(1)->ProductImage.isInDocument(), !table.contains(QLatin1String("WITHOUT ROWID")));
        const QString again = dir.filePath(QStringLiteral("Again.tk3"));
        QVERIFY(doc.WriteDocumentFile(FolderItem(again), {}, false));
        const QHash<QString, QByteArray> saved = storedPictures(again);
        QCOMPARE(saved.value(QStringLiteral("A")), first);
        QCOMPARE(saved.value(QStringLiteral("B")), second);
    }

    // The icons thread reads the pictures while a save reads them on its row-maker thread.
    // A picture cell read from the opened document (where blobs stay in the file) gives what
    // reading the whole row gives, for every kind of value the cell may hold.
    void pictureCellReadAsStored_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("none"); // no picture comes of it
        QTest::newRow("blob") << QString() << false;
        QTest::newRow("null") << QStringLiteral("NULL") << true;
        QTest::newRow("empty blob") << QStringLiteral("x''") << true;
        QTest::newRow("text") << QStringLiteral("'not a blob'") << false;
        QTest::newRow("empty text") << QStringLiteral("''") << true;
        QTest::newRow("integer") << QStringLiteral("42") << false;
    }
    void pictureCellReadAsStored()
    {
        QFETCH(QString, cell);
        QFETCH(bool, none);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Library.tk3"));
        writeDocument(path, 4);
        const QString where = QStringLiteral("WHERE ParentRecordUID = 'ITEM-00001' AND Name = 'ProductImage'");
        QByteArray expected;
        bool expectedNull = true;
        {
            Database db;
            QVERIFY(db.open(path, Database::OpenMode::ReadWrite));
            if (!cell.isEmpty())
                QVERIFY(db.execute(QStringLiteral("UPDATE ItemFields SET ValuePicture = %1 ").arg(cell) + where));
            RowSet rs = db.select(QStringLiteral("SELECT * FROM ItemFields ") + where);
            QVERIFY(!rs.atEnd());
            const QVariant value = TK3Record::LoadFromDBRecord_FieldValue(rs, TK3Record::ItemFieldsColumns(rs));
            if (value.isValid()) {
                expectedNull = value.value<EncodedPicture>().isNull();
                expected = value.value<EncodedPicture>().encoded();
            }
        }
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(path)));
        QVERIFY(doc.PictureSource());
        const EncodedPicture& picture = doc.xInventoryItems().at(1)->ProductImage;
        QCOMPARE(picture.isNull(), expectedNull);
        QByteArray bytes;
        if (!picture.isNull())
            QVERIFY(picture.readEncoded(&bytes));
        QCOMPARE(bytes, expected);
        QCOMPARE(expectedNull, none);
    }

    void iconsWhileSaving()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Library.tk3"));
        writeDocument(path, 2600);
        LibraryDocument doc;
        QVERIFY(doc.LoadFile(FolderItem(path)));
        const QHash<QString, QByteArray> stored = storedPictures(path);

        ThreadGetItemIcons icons;
        icons.SetParameters(1, 64, 64, false, false, {});
        icons.CreatePendingArrays(doc.xInventoryItems(), {});
        icons.start();
        // The save runs on a thread of its own, so that the icons thread, whose results this one
        // takes, runs all the while.
        QString failure;
        bool saved = false;
        std::thread saver([&] { saved = doc.WriteDocumentFile(FolderItem(path), {}, false, &failure); });
        QHash<QString, PictureQOZ> made;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 120000
               && icons.ServicePause([&](qint64) { made.insert(icons.TakeProcessedIconsItems()); })
                      != ThreadQOZ::ServiceResult::Ended)
            QThread::msleep(2);
        saver.join();
        QVERIFY2(saved, qPrintable(failure));
        QCOMPARE(made.size(), 2600);
        QCOMPARE(storedPictures(path), stored);
    }
};

QTEST_MAIN(TestDocumentPictures)
#include "tst_documentpictures.moc"
