// Items written into a document file and read back as the document load reads them: by one reader
// and by several, with parts in and out of order, shared texts edited afterwards, and damaged files.
#include "Database.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LibraryItemStorage.h"
#include "RowSet.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"
#include "TextInterner.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <optional>
#include <stdexcept>

namespace {

using Items = QList<std::shared_ptr<TK3Record>>;

const QStringList kItemTables = {"EntireInventory", "ItemFields",  "ItemCredits",      "ItemProperties",
                                 "ItemGeneralValues", "ItemReviews", "ItemMusicTracks"};

// A value for every stored field of the item's kind: empty, Latin, accented and non-Latin texts in
// turn, pictures on some, dates, numbers and flags.
void fillEveryField(TK3Record& item, int i)
{
    static const QStringList texts = {QString(), QStringLiteral("Rock"), QStringLiteral("Ærø Æblegrød — «ça»"),
                                      QStringLiteral("東京の物語 ドラマ"), QStringLiteral("Ωμέγα Ελληνικά"),
                                      QStringLiteral("line one\nline two\ttab \"quoted\" 'single'")};
    for (const qint64 group : {qint64(-1), item.RecordType}) {
        int n = 0;
        for (const TK3Record::Property* p : TK3Record::StoredGroup(group)) {
            ++n;
            using PK = TK3Record::PropertyKind;
            switch (p->kind) {
            case PK::Text:
                if (p->name != QLatin1String("UniqueID"))
                    item.SetText(*p, texts.at((i + n) % texts.size()));
                break;
            case PK::Integer:
                item.Edit<qint64>(*p) = (i * 37 + n) % 1000;
                break;
            case PK::SortDirection:
                item.Edit<qint64>(*p) = (i + n) % 3 - 1;
                break;
            case PK::Number:
                item.Edit<double>(*p) = (i % 7) * 1.25 + n / 100.0;
                break;
            case PK::Single:
                item.Edit<float>(*p) = float(i % 11) / 2.0f;
                break;
            case PK::Flag:
                item.Edit<bool>(*p) = (i + n) % 2 == 0;
                break;
            case PK::Date:
                if ((i + n) % 4 != 0)
                    item.Edit<QDateTime>(*p) =
                        QDateTime(QDate(1990 + i % 30, 1 + i % 12, 1 + n % 28), QTime(i % 24, n % 60, i % 60));
                break;
            case PK::Picture:
                if (i % 9 == 0) {
                    QImage image(6 + i % 5, 4, QImage::Format_ARGB32);
                    image.fill(QColor(i % 255, 40, 200, 180));
                    item.Edit<EncodedPicture>(*p) = image;
                }
                break;
            default:
                break;
            }
        }
    }
}

Items makeItems(int count)
{
    static const qint64 kinds[] = {0, 1, 3, 4, 5, 6, 7};
    static const QStringList people = {QStringLiteral("Zoë Ørsted"), QStringLiteral("山田 太郎"),
                                       QStringLiteral("Ann Lee"), QString()};
    Items items;
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<TK3Record>(kinds[i % 7]);
        item->UniqueID = QStringLiteral("ITEM-%1").arg(i, 6, 10, QLatin1Char('0'));
        fillEveryField(*item, i);
        for (int c = 0; c < i % 4; ++c)
            item->Credits.append(TK3RecordCredits(people.at((i + c) % people.size()),
                                                  c == 0 ? QStringLiteral("Author") : QStringLiteral("Übersetzer")));
        if (i % 5 == 0) {
            TK3RecordReview review;
            review.Title = QStringLiteral("Review %1").arg(i);
            review.Content = QStringLiteral("長い感想 %1").arg(i).repeated(20);
            review.Reviewer = people.at(i % people.size());
            item->ProductReviews.append(review);
        }
        for (int a = 0; a < i % 3; ++a)
            item->AdditionalValues.append(TK3RecordAdditionalValue(QStringLiteral("Key %1").arg(a), people.at(a)));
        if (item->RecordType == TK3Record::KindMiscellaneous)
            item->z_MiscellaneousItemsCustomFields.append(TK3RecordAdditionalValue(QStringLiteral("Shelf"), QString::number(i)));
        if (item->RecordType == TK3Record::KindMusic) {
            for (int t = 0; t < 1 + i % 13; ++t) {
                TK3RecordMusicTrack track;
                track.Name = QStringLiteral("Track %1 — ソング").arg(t);
                track.Artist = people.at(t % people.size());
                track.Number = t + 1;
                track.Duration = 60.5 + t;
                item->z_MusicTracks.append(track);
            }
        }
        items.append(item);
    }
    return items;
}

// Every row the items give in the item tables, as text, table by table in writing order: two item
// lists with the same rows are the same library.
QStringList rowsOf(const Items& items)
{
    TK3DatabaseQOZ db;
    if (!db.SetupDatabase())
        return {QStringLiteral("no database")};
    db.TransactionBegin();
    if (!LibraryItemStorage::SaveItems(db, items))
        return {QStringLiteral("not saved")};
    db.TransactionCommit();
    QStringList lines;
    for (const QString& table : kItemTables) {
        RowSet rows = db.WorkingDatabase->select(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        // "|name=" of each column, made once for the table's rows.
        QStringList labels;
        for (const QString& name : rows.columnNames())
            labels.append(QLatin1Char('|') + name + QLatin1Char('='));
        for (; !rows.atEnd(); rows.next()) {
            QString line = table;
            for (int c = 0; c < labels.size(); ++c) {
                const QVariant value = rows.value(c);
                line += labels.at(c);
                if (value.typeId() == QMetaType::QByteArray)
                    line += QLatin1String(value.toByteArray().toHex());
                else
                    line += value.toString();
            }
            lines.append(line);
        }
    }
    return lines;
}

bool writeDocument(const Items& items, const QString& path)
{
    TK3DatabaseQOZ db;
    if (!db.SetupDatabase())
        return false;
    db.TransactionBegin();
    if (!LibraryItemStorage::SaveItems(db, items) || !db.TransactionCommit())
        return false;
    return db.SaveAndCloseDatabase(false, FolderItem(path), QString(), true);
}

Items readDocument(const QString& path, int readers)
{
    TK3DatabaseQOZ db;
    if (db.LoadFile(FolderItem(path), QString()) != DatabaseQOZ::LoadOK || !db.SetupDatabase())
        return {};
    bool repair = false;
    return LibraryItemStorage::LoadItems(db, &repair, readers);
}

} // namespace

class TestLibraryItemStorage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The rows of a part table stored in other orders than the writer's: the lists still come in
    // "FieldOrder" order, the same from one reader and from several.
    void sameItemsFromOneAndSeveralReaders_data()
    {
        QTest::addColumn<QString>("partOrder");
        QTest::addColumn<QString>("fieldOrder");
        QTest::newRow("as written") << QString() << QString();
        QTest::newRow("each item's rows reversed") << QStringLiteral("rowid DESC") << QStringLiteral("rowid DESC");
        // Every item's last part, then every one before it...: no item's rows are together.
        QTest::newRow("items interleaved") << QStringLiteral("FieldOrder DESC, ParentRecordUID")
                                           << QStringLiteral("Name, ParentRecordUID");
    }
    void sameItemsFromOneAndSeveralReaders()
    {
        QFETCH(QString, partOrder);
        QFETCH(QString, fieldOrder);
        // The items, their rows and their document are the same for every row: made once, and the
        // document copied for each row to reorder.
        if (!m_twoThousand) {
            TwoThousand made;
            made.written = makeItems(2000);
            made.path = m_dir.filePath(QStringLiteral("library-2000.tk3"));
            QVERIFY(writeDocument(made.written, made.path));
            made.expected = rowsOf(made.written);
            m_twoThousand = std::move(made);
        }
        const Items& written = m_twoThousand->written;
        QString name = QStringLiteral("library-%1.tk3").arg(QLatin1String(QTest::currentDataTag()));
        const QString path = m_dir.filePath(name.replace(QLatin1Char(' '), QLatin1Char('-')));
        QVERIFY(QFile::copy(m_twoThousand->path, path));
        if (!partOrder.isEmpty()) {
            // The rows written again in another order, under new rowids.
            Database database;
            QVERIFY(database.open(path, Database::OpenMode::ReadWrite));
            for (const QString& table : QStringList{"ItemCredits", "ItemMusicTracks", "ItemProperties", "ItemFields"}) {
                const QString order = table == QLatin1String("ItemFields") ? fieldOrder : partOrder;
                QStringList columns;
                for (RowSet rows = database.select(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(table));
                     columns.isEmpty();)
                    columns = rows.columnNames();
                columns.removeAll(QStringLiteral("RawID"));
                const QString list = columns.join(QLatin1Char(','));
                QVERIFY(database.execute(QStringLiteral("CREATE TABLE Reordered AS SELECT * FROM %1 ORDER BY %2").arg(table, order)));
                QVERIFY(database.execute(QStringLiteral("DELETE FROM %1").arg(table)));
                QVERIFY(database.execute(
                    QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM Reordered ORDER BY rowid").arg(table, list)));
                QVERIFY(database.execute(QStringLiteral("DROP TABLE Reordered")));
            }
        }
        const QStringList& expected = m_twoThousand->expected;
        QVERIFY(expected.size() > 20000);
        const Items one = readDocument(path, 1);
        QCOMPARE(one.size(), written.size());
        const QStringList fromOne = rowsOf(one);
        QCOMPARE(fromOne.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(fromOne.at(i), expected.at(i));
        for (const int readers : {2, 4, 7}) {
            const Items several = readDocument(path, readers);
            QCOMPARE(several.size(), written.size());
            QCOMPARE(rowsOf(several), expected);
        }
    }

    // Where a compactly held text's characters lie.
    static const void* heldAt(const CompactText& text)
    {
        return text.isUtf8() ? static_cast<const void*>(text.utf8().data()) : text.utf16().data();
    }

    // Equal short texts read into many items share one buffer; an item that edits its value later
    // changes only its own.
    void sharedTextsStayIndependent()
    {
        const Items written = makeItems(40);
        const QString path = m_dir.filePath(QStringLiteral("shared.tk3"));
        QVERIFY(writeDocument(written, path));
        for (const int readers : {1, 3}) {
            const Items read = readDocument(path, readers);
            QCOMPARE(read.size(), 40);
            const TK3Record::Property& genre = *TK3Record::PropertyNamed(QStringLiteral("Genre"));
            // Items 0 and 6 hold the same genre (texts come round every six fields).
            TK3Record& first = *read.at(0);
            TK3Record& second = *read.at(6);
            QVERIFY(!first.TextIsEmpty(genre));
            QCOMPARE(first.GetText(genre), second.GetText(genre));
            // One reader shares each short text between its items: they hold one copy of it.
            if (readers == 1) {
                int shared = 0;
                for (const TK3Record::Property* p : TK3Record::StoredGroup(-1)) {
                    const auto* ref = std::get_if<TK3Record::FieldRef<CompactText>>(&p->member);
                    if (!ref)
                        continue;
                    const CompactText& a = first.Get(*ref);
                    const CompactText& b = second.Get(*ref);
                    if (a.isEmpty() || a != b || a.toUtf8().size() > TextInterner::kLongestShared)
                        continue;
                    QCOMPARE(heldAt(a), heldAt(b));
                    ++shared;
                }
                QVERIFY(shared > 5);
            }
            const QString before = second.GetText(genre);
            first.SetText(genre, QLatin1Char('#') + before.mid(1) + QStringLiteral(" edited"));
            QCOMPARE(second.GetText(genre), before);
            QVERIFY(first.GetText(genre).startsWith(QLatin1Char('#')));
            // The same for the parts: a credit's role shared with other items.
            QVERIFY(read.at(1)->Credits.size() >= 1 && read.at(5)->Credits.size() >= 1);
            QCOMPARE(read.at(1)->Credits.at(0).Role, QStringLiteral("Author"));
            read.at(1)->Credits[0].Role[0] = QLatin1Char('a');
            QCOMPARE(read.at(5)->Credits.at(0).Role, QStringLiteral("Author"));
            QCOMPARE(read.at(1)->Credits.at(0).Role, QStringLiteral("author"));
        }
    }

    // A file damaged inside the item tables (the schema still reads): the load fails with the
    // not-valid message, whichever reader meets the damage, and never opens with rows missing.
    // Items of one identity in other letter cases, far apart in the library (in different readers'
    // parts): the rows of all of them go to the last one, each item's own key comes back, and the
    // repair is asked for; the same from one reader and from several.
    void repeatedIdentityGoesToTheLastItem_data()
    {
        QTest::addColumn<int>("readers");
        QTest::newRow("one reader") << 1;
        QTest::newRow("five readers") << 5;
    }
    void repeatedIdentityGoesToTheLastItem()
    {
        QFETCH(int, readers);
        Items written = makeItems(6000);
        const QString id = written.at(3000)->UniqueID;
        written[10]->UniqueID = id.toLower();
        written[5900]->UniqueID = QString(id).replace(QLatin1String("ITEM"), QLatin1String("Item"));
        const QString path = m_dir.filePath(QStringLiteral("repeated-%1.tk3").arg(readers));
        QVERIFY(writeDocument(written, path));

        TK3DatabaseQOZ db;
        QCOMPARE(db.LoadFile(FolderItem(path), QString()), qint64(DatabaseQOZ::LoadOK));
        QVERIFY(db.SetupDatabase());
        bool repair = false;
        QList<QString> keys;
        std::optional<QString> repeated;
        const Items read = LibraryItemStorage::LoadItems(db, &repair, readers, &keys, &repeated);
        QVERIFY(repair);
        // The first repeat read is told, as the later item holds its ID.
        QCOMPARE(repeated, std::optional<QString>(written.at(3000)->UniqueID));
        QCOMPARE(read.size(), written.size());
        QCOMPARE(keys.size(), read.size());
        for (const qsizetype i : {qsizetype(0), qsizetype(10), qsizetype(3000), qsizetype(5900), read.size() - 1})
            QCOMPARE(keys.at(i), read.at(i)->UniqueID.toCaseFolded());
        // The last of the three has the credits of all of them, its own last.
        const Items three = {written.at(10), written.at(3000), written.at(5900)};
        QList<TK3RecordCredits> credits;
        for (const auto& item : three)
            credits.append(item->Credits);
        QVERIFY(read.at(10)->Credits.isEmpty());
        QVERIFY(read.at(3000)->Credits.isEmpty());
        QCOMPARE(read.at(5900)->Credits.size(), credits.size());
        QCOMPARE(read.at(5900)->Credits.constLast().Name, credits.constLast().Name);
        QCOMPARE(read.at(5900)->Title, written.at(5900)->Title);
        // Every other item as written.
        QCOMPARE(read.at(11)->Title, written.at(11)->Title);
        QCOMPARE(read.at(11)->Credits.size(), written.at(11)->Credits.size());
    }

    // Which identity a load tells as repeated: an empty one alone is no repeat (it is repaired),
    // two empty ones are, and IDs that differ in letter case only are one ID.
    void repeatedIdentityIsTold_data()
    {
        QTest::addColumn<QString>("ids"); // the EntireInventory UniqueID cells as SQL writes them
        QTest::addColumn<bool>("repair");
        QTest::addColumn<QString>("repeated"); // "-": none
        QTest::newRow("distinct") << "'a', 'b'" << false << "-";
        QTest::newRow("one empty") << "'a', ''" << true << "-";
        QTest::newRow("one NULL") << "NULL, 'a'" << true << "-";
        QTest::newRow("two empty") << "'', 'a', ''" << true << "";
        QTest::newRow("NULL and empty") << "NULL, ''" << true << "";
        QTest::newRow("letter case") << "'abc', 'b', 'ABC'" << true << "ABC";
        QTest::newRow("first repeat told") << "'a', 'b', 'b', 'a'" << true << "b";
    }
    void repeatedIdentityIsTold()
    {
        QFETCH(QString, ids);
        QFETCH(bool, repair);
        QFETCH(QString, repeated);
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        QStringList rows;
        for (const QString& id : ids.split(QStringLiteral(", ")))
            rows << QStringLiteral("(%1, 1)").arg(id);
        QVERIFY(db.WorkingDatabase->execute(QStringLiteral("INSERT INTO EntireInventory (UniqueID, RecordType) VALUES ")
                                            + rows.join(QStringLiteral(", "))));
        bool needsRepair = false;
        std::optional<QString> told;
        const Items read = LibraryItemStorage::LoadItems(db, &needsRepair, 1, nullptr, &told);
        QCOMPARE(read.size(), rows.size());
        QCOMPARE(needsRepair, repair);
        QCOMPARE(told, repeated == QLatin1String("-") ? std::nullopt : std::optional<QString>(repeated));
    }

    // A document whose items' rows carry rowids far from where this program puts them (rows another
    // tool inserted or moved, the file intact): the items open all the same, by the document's own
    // load and by several readers, with every value as written.
    void largeRowidsOpen_data()
    {
        QTest::addColumn<qint64>("firstRowid"); // where the first item's rows go; 0: where written
        QTest::addColumn<qint64>("lastRowid");  // where the last item's rows end; 0: where written
        const qint64 lowest = std::numeric_limits<qint64>::min();
        const qint64 highest = std::numeric_limits<qint64>::max();
        QTest::newRow("own rowids") << qint64(0) << qint64(0);
        QTest::newRow("400,000,000") << qint64(0) << qint64(400'000'000);
        QTest::newRow("40,000,000,000") << qint64(0) << qint64(40'000'000'000);
        QTest::newRow("2^40") << qint64(0) << (qint64(1) << 40);
        QTest::newRow("2^63-1") << qint64(0) << highest;
        QTest::newRow("-2^63 and 2^63-1") << lowest << highest;
    }
    void largeRowidsOpen()
    {
        QFETCH(qint64, firstRowid);
        QFETCH(qint64, lastRowid);
        const Items written = makeItems(12);
        QString tag = QString::fromLatin1(QTest::currentDataTag());
        tag.replace(QRegularExpression(QStringLiteral("[^0-9a-z]+")), QStringLiteral("-"));
        const QString path = m_dir.filePath(QStringLiteral("Sparse%1.tk3").arg(tag));
        QVERIFY(writeDocument(written, path));
        {
            // The item's rows of every item table moved together, in their order, to the new end.
            Database database;
            QVERIFY(database.open(path, Database::OpenMode::ReadWrite));
            auto move = [&](const Items::value_type& item, qint64 to, bool last) {
                for (const QString& table : kItemTables) {
                    const QString owner = table == QLatin1String("EntireInventory") ? QStringLiteral("UniqueID")
                                                                                    : QStringLiteral("ParentRecordUID");
                    const QString extreme = last ? QStringLiteral("max") : QStringLiteral("min");
                    RowSet rows = database.select(
                        QStringLiteral("SELECT %1(RawID) FROM %2 WHERE %3 = ?").arg(extreme, table, owner),
                        {item->UniqueID});
                    if (rows.atEnd() || rows.isNull(0))
                        continue;
                    const qint64 end = rows.integer(0);
                    rows = RowSet();
                    // RawID - end first: no step of the sum leaves the 64 bits.
                    if (!database.execute(
                            QStringLiteral("UPDATE %1 SET RawID = RawID - ? + ? WHERE %2 = ?").arg(table, owner),
                            {end, to, item->UniqueID}))
                        return false;
                }
                return true;
            };
            QVERIFY(firstRowid == 0 || move(written.constFirst(), firstRowid, false));
            QVERIFY(lastRowid == 0 || move(written.constLast(), lastRowid, true));
            RowSet check = database.select(QStringLiteral("SELECT min(RawID), max(RawID) FROM EntireInventory"));
            QCOMPARE(check.integer(0), firstRowid != 0 ? firstRowid : qint64(1));
            QCOMPARE(check.integer(1), lastRowid != 0 ? lastRowid : qint64(12));
        }
        const QStringList expected = rowsOf(written);

        LibraryDocument doc;
        QString message;
        QVERIFY2(doc.LoadFile(FolderItem(path), &message), qPrintable(message));
        QCOMPARE(doc.xInventoryItems().size(), written.size());
        QCOMPARE(rowsOf(doc.xInventoryItems()), expected);
        for (const int readers : {1, 3}) {
            const Items read = readDocument(path, readers);
            QCOMPARE(read.size(), written.size());
            QCOMPARE(rowsOf(read), expected);
        }
    }

    void damagedFileIsRefused_data()
    {
        QTest::addColumn<int>("readers");
        QTest::newRow("one reader") << 1;
        QTest::newRow("four readers") << 4;
    }
    void damagedFileIsRefused()
    {
        QFETCH(int, readers);
        const QString path = m_dir.filePath(QStringLiteral("damaged-%1.tk3").arg(readers));
        QVERIFY(writeDocument(makeItems(2000), path));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 size = file.size();
            // Pages in the second half hold item rows; the schema's first page is left alone.
            QVERIFY(file.seek(size / 2));
            QVERIFY(file.write(QByteArray(int(size / 4), '\xA5')) == size / 4);
        }
        const QByteArray damaged = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        bool threw = false;
        try {
            readDocument(path, readers);
        } catch (const std::runtime_error&) {
            threw = true;
        }
        QVERIFY(threw);

        LibraryDocument doc;
        QString message;
        QVERIFY(!doc.LoadFile(FolderItem(path), &message));
        QCOMPARE(message, LibraryDocument::NotValidMessage(FolderItem(path)));
        QVERIFY(doc.xInventoryItems().isEmpty());
        // The user's file is never written.
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), damaged);
    }

    // What each kind of table definition is taken for: as SQLite holds it, whatever the comments
    // of the stored text say, the name's letter case ignored.
    void kindOfTable_data()
    {
        using Kind = LibraryItemStorage::TableKind;
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        const QString columns = QStringLiteral("CREATE TABLE T (RawID INTEGER PRIMARY KEY, Name TEXT, Picture PICTURE)");
        QTest::newRow("with rowids") << columns << "T" << int(Kind::Stored);
        QTest::newRow("without rowid") << columns + " WITHOUT ROWID" << "T" << int(Kind::WithoutRowid);
        QTest::newRow("without rowid, a /* */ comment after")
            << columns + " without rowid /* made by (another program) */" << "T" << int(Kind::WithoutRowid);
        QTest::newRow("without rowid, a -- comment after")
            << columns + " WITHOUT ROWID -- a comment (v2)\n" << "T" << int(Kind::WithoutRowid);
        QTest::newRow("without rowid, a comment holding ) among the columns")
            << "CREATE TABLE T (RawID INTEGER PRIMARY KEY /* ) */, Name TEXT) /* ( */ WITHOUT ROWID" << "T"
            << int(Kind::WithoutRowid);
        // SQLite keeps a comment after the columns only where options follow them; another tool
        // may write the stored text itself.
        QTest::newRow("with rowids, strict, a comment naming WITHOUT ROWID")
            << "CREATE TABLE T (RawID INTEGER PRIMARY KEY, Name TEXT) STRICT /* not WITHOUT ROWID */" << "T"
            << int(Kind::Stored);
        QTest::newRow("with rowids, a comment naming WITHOUT ROWID written into the stored text")
            << columns + "; PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = sql || ' /* not WITHOUT ROWID */' "
                         "WHERE name = 'T'"
            << "T" << int(Kind::Stored);
        QTest::newRow("with rowids, a comment of WITHOUT ROWID among the columns")
            << "CREATE TABLE T (RawID INTEGER PRIMARY KEY, Name TEXT /* ) WITHOUT ROWID */)" << "T"
            << int(Kind::Stored);
        QTest::newRow("a view") << columns + "; CREATE VIEW V AS SELECT * FROM T" << "V" << int(Kind::View);
        QTest::newRow("a view of a missing table") << "CREATE VIEW V AS SELECT * FROM Nowhere" << "V" << int(Kind::View);
        QTest::newRow("a view calling an unknown function")
            << columns + "; CREATE VIEW V AS SELECT nosuchfunction(Name) FROM T" << "V" << int(Kind::View);
        QTest::newRow("a circular view")
            << columns + "; CREATE VIEW V AS SELECT * FROM T; CREATE VIEW W AS SELECT * FROM V; DROP VIEW V;"
                         "CREATE VIEW V AS SELECT * FROM W"
            << "V" << int(Kind::View);
        QTest::newRow("a view naming more columns than it gives")
            << columns + "; CREATE VIEW V (a, b, c, d) AS SELECT RawID FROM T" << "V" << int(Kind::View);
        const QString fts = QStringLiteral("CREATE VIRTUAL TABLE F USING fts5(Name, Notes)");
        QTest::newRow("an FTS5 table") << fts << "F" << int(Kind::Virtual);
        QTest::newRow("an FTS5 table's data") << fts << "F_data" << int(Kind::Stored);
        QTest::newRow("an FTS5 table's content") << fts << "F_content" << int(Kind::Stored);
        QTest::newRow("an FTS5 table's index") << fts << "F_idx" << int(Kind::WithoutRowid);
        QTest::newRow("an FTS5 table's configuration") << fts << "F_config" << int(Kind::WithoutRowid);
        QTest::newRow("a virtual table of a module not loaded")
            << "PRAGMA writable_schema = ON; INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) "
               "VALUES ('table', 'X', 'X', 0, 'CREATE VIRTUAL TABLE X USING nosuchmodule(a, b)')"
            << "X" << int(Kind::Virtual);
        QTest::newRow("a missing name") << columns << "Missing" << int(Kind::Missing);
        QTest::newRow("a name in other letters") << columns + " WITHOUT ROWID" << "t" << int(Kind::WithoutRowid);
        QTest::newRow("a view named in other letters") << columns + "; CREATE VIEW Vista AS SELECT * FROM T" << "VISTA"
                                                       << int(Kind::View);
        QTest::newRow("an index's name") << columns + "; CREATE INDEX I ON T (Name)" << "I" << int(Kind::Missing);
    }
    void kindOfTable()
    {
        QFETCH(QString, script);
        QFETCH(QString, name);
        QFETCH(int, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("kinds.tk3"));
        {
            Database made;
            QVERIFY(made.open(path));
            QVERIFY2(made.executeScript(script), qPrintable(made.errorMessage()));
        }
        Database database;
        QVERIFY(database.open(path, Database::OpenMode::ReadOnly));
        QCOMPARE(int(LibraryItemStorage::KindOfTable(database, name)), kind);
        QCOMPARE(LibraryItemStorage::IsStoredWithRowids(database, name), kind == int(LibraryItemStorage::TableKind::Stored));
    }

private:
    QTemporaryDir m_dir;
    // 2000 items of every kind, the rows they give and their document as written, read only.
    struct TwoThousand {
        Items written;
        QStringList expected;
        QString path;
    };
    std::optional<TwoThousand> m_twoThousand;
};

QTEST_MAIN(TestLibraryItemStorage)
#include "tst_LibraryItemStorage.moc"
