// The export file of Dorrisan: its ten tables, the rows of items, fields, pictures, collections and
// the configuration, the password form, and what a stop, a refused row and a refused commit leave.

#include "DQXDatabaseQOZ.h"
#include "ThreadExportDorrisan.h"

#include "CoreAutoComplete.h"
#include "CorePreferences.h"
#include "Database.h"
#include "ItemFieldCatalogue.h"
#include "LibraryContents.h"
#include "LocalPreferences.h"
#include "RowSet.h"
#include "SettingsStore.h"
#include "TK3BorrowRecord.h"
#include "TK3Collection.h"
#include "TK3CollectionColumn.h"
#include "TK3CollectionCondition.h"
#include "TK3Record.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

std::shared_ptr<TK3Record> item(qint64 kind, const QString& title, const QString& id)
{
    auto record = std::make_shared<TK3Record>(kind);
    record->Title = title;
    record->UniqueID = id;
    record->DateAdded = QDateTime(QDate(2019, 3, 4), QTime(5, 6, 7));
    return record;
}

std::shared_ptr<TK3Collection> collection(const QString& id, const QString& name)
{
    auto c = std::make_shared<TK3Collection>(id);
    c->Name = name;
    return c;
}

QList<QVariantList> rows(Database& db, const QString& sql)
{
    QList<QVariantList> result;
    for (RowSet set = db.select(sql); !set.atEnd(); set.next()) {
        QVariantList row;
        for (int i = 0; i < set.columnCount(); ++i)
            row.append(set.isNull(i) ? QVariant() : set.value(i));
        result.append(row);
    }
    return result;
}

} // namespace

class tst_ThreadExportDorrisan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void schemaOfTheTenTables();
    void setupAddsTheNewerColumns();
    void writesThePasswordForm();
    void fieldTypes_data();
    void fieldTypes();
    void runningIDsAndPictureRows_data();
    void runningIDsAndPictureRows();
    void collectionsAndConfiguration();
    void collectionsLeftOut();
    void collectionMembersMatchIDsWithoutCase();
    void failuresLeaveTheOldFile_data();
    void failuresLeaveTheOldFile();
    void worksOnASnapshot();
    void rowsOfEveryItem_data();
    void rowsOfEveryItem();

private:
    // Runs the export of items (with the library's loans and collections) to path; false when the
    // run did not end.
    bool run(ThreadExportDorrisan& thread, const QList<LibraryContents::ItemPtr>& items, const QString& path);
    // The database inside an export file, opened from a deciphered copy.
    bool openExport(const QString& path, Database& db);

    std::unique_ptr<QTemporaryDir> dir;
    LibraryContents library;
    const qint64 m_pipelineFrom = ThreadExportDorrisan::PipelineFromItemsForTesting();
};

void tst_ThreadExportDorrisan::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(std::make_shared<SettingsStore>(dir->filePath(QStringLiteral("settings.xml"))));
    LocalPreferences::InstallPreferencesHooks();
    CoreAutoComplete::SetupDefaults();
    CorePreferences::Load();
    library.SetItems({});
    library.SetBorrowRecords({});
    library.SetCollections({});
}

void tst_ThreadExportDorrisan::cleanup()
{
    ThreadExportDorrisan::AfterSetupForTesting() = {};
    ThreadExportDorrisan::PipelineFromItemsForTesting() = m_pipelineFrom;
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(nullptr);
    dir.reset();
}

bool tst_ThreadExportDorrisan::run(ThreadExportDorrisan& thread, const QList<LibraryContents::ItemPtr>& items,
                                   const QString& path)
{
    thread.DestinationFile = FolderItem(path);
    thread.TakeSnapshot(library, items);
    thread.start();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        if (thread.ServicePause([](qint64) {}) == ThreadQOZ::ServiceResult::Ended)
            return true;
        QTest::qWait(1);
    }
    return false;
}

bool tst_ThreadExportDorrisan::openExport(const QString& path, Database& db)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (!data.startsWith("QOZ"))
        return false;
    // Every byte of the 20-character password is the key.
    if (ThreadExportDorrisan::kExportPassword.toUtf8().size() != 20)
        return false;
    const QByteArray image = DatabaseQOZ::BlowfishMBS_Decrypt(ThreadExportDorrisan::kExportPassword, data.mid(3));
    const QString plain = path + QStringLiteral(".sqlite");
    QFile out(plain);
    if (!out.open(QIODevice::WriteOnly) || out.write(image) != image.size())
        return false;
    out.close();
    return db.open(plain) && db.selectValue(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() > 0;
}

void tst_ThreadExportDorrisan::schemaOfTheTenTables()
{
    DQXDatabaseQOZ db;
    db.SetupDatabase();
    Database& sql = *db.WorkingDatabase;
    const auto tables = rows(sql, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    QStringList names;
    for (const auto& row : tables)
        names.append(row.at(0).toString());
    QCOMPARE(names, DQXDatabaseQOZ::TableNames());
    for (const QString& table : DQXDatabaseQOZ::TableNames()) {
        QStringList columns;
        for (const auto& [name, type] : DQXDatabaseQOZ::ColumnsOf(table))
            columns.append(name + QLatin1Char(' ') + type);
        QCOMPARE(sql.selectValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                 {table})
                     .toString(),
                 QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QStringLiteral(", "))));
        const auto indexes = rows(sql, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '%1'")
                                           .arg(table));
        QCOMPARE(indexes.size(), 1);
        QCOMPARE(indexes.first().at(0).toString(), QStringLiteral("idx_%1_UniqueID").arg(table));
    }
    QCOMPARE(DQXDatabaseQOZ::ColumnsOf(QStringLiteral("Files")).last(),
             (QPair<QString, QString>(QStringLiteral("FileSize"), QStringLiteral("DOUBLE"))));
    QCOMPARE(DQXDatabaseQOZ::ColumnsOf(QStringLiteral("Fields")).at(4),
             (QPair<QString, QString>(QStringLiteral("BinaryValue"), QStringLiteral("Binary"))));
    // A second set-up changes nothing.
    const QVariant schema = sql.selectValue(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master"));
    db.SetupDatabase();
    QCOMPARE(sql.selectValue(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")), schema);
}

void tst_ThreadExportDorrisan::setupAddsTheNewerColumns()
{
    DQXDatabaseQOZ db;
    Database& sql = *db.WorkingDatabase;
    QVERIFY(sql.executeScript(QStringLiteral("CREATE TABLE Records (UniqueID INTEGER PRIMARY KEY, RecordName TEXT);"
                                             "INSERT INTO Records VALUES (7, 'Kept');"
                                             "CREATE TABLE Configuration (UniqueID INTEGER PRIMARY KEY);")));
    db.SetupDatabase();
    QStringList columns;
    for (const auto& row : rows(sql, QStringLiteral("PRAGMA table_info(Records)")))
        columns.append(row.at(1).toString());
    QCOMPARE(columns, QStringList({"UniqueID", "RecordName", "Agile1PasswordUUID", "SortOrder"}));
    QCOMPARE(sql.selectValue(QStringLiteral("SELECT RecordName FROM Records WHERE UniqueID = 7")).toString(),
             QStringLiteral("Kept"));
    // Another table present stays as it is.
    QCOMPARE(rows(sql, QStringLiteral("PRAGMA table_info(Configuration)")).size(), 1);
}

void tst_ThreadExportDorrisan::writesThePasswordForm()
{
    const QString path = dir->filePath(QStringLiteral("Shelf Export.dqx3"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older export");
    old.close();
    ThreadExportDorrisan thread;
    QVERIFY(run(thread, {item(TK3Record::KindBook, QStringLiteral("The Hobbit"), QStringLiteral("B1"))}, path));
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    QCOMPARE(thread.LastMajorStatus, QStringLiteral("Completed"));
    QCOMPARE(thread.ProgressValue, 100);
    QCOMPARE(thread.ProgressMaximum, 100);
    Database db;
    QVERIFY(openExport(path, db));
    const auto records = rows(db, QStringLiteral("SELECT UniqueID, RecordName, NamePreset, DateCreated, IsPrivate, "
                                                 "UseIcon, SortOrder, AddressBookUID FROM Records"));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().at(0).toLongLong(), 0);
    QCOMPARE(records.first().at(1).toString(), QStringLiteral("Hobbit, The"));
    QCOMPARE(records.first().at(2).toString(), QStringLiteral("Hobbit, The"));
    QCOMPARE(records.first().at(3).toString(), QStringLiteral("2019-03-04 05:06:07"));
    QCOMPARE(records.first().at(4).toLongLong(), 0);
    QCOMPARE(records.first().at(5).toLongLong(), 1);
    QVERIFY(records.first().at(6).isNull());
    QCOMPARE(records.first().at(7).toString(), QString());
}

void tst_ThreadExportDorrisan::fieldTypes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("type");
    QTest::newRow("128 characters") << QString(128, QLatin1Char('a')) << qint64(0);
    QTest::newRow("129 characters") << QString(129, QLatin1Char('a')) << qint64(4);
    QTest::newRow("128 with accents") << QString(128, QChar(0x00E9)) << qint64(0);
    // Characters outside the basic plane count as one each.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("100 emoji") << emoji.repeated(100) << qint64(0);
    QTest::newRow("128 emoji") << emoji.repeated(128) << qint64(0);
    QTest::newRow("129 emoji") << emoji.repeated(129) << qint64(4);
    QTest::newRow("LF") << "one\ntwo" << qint64(4);
    QTest::newRow("CR") << "one\rtwo" << qint64(4);
    QTest::newRow("CR LF at the end") << "one\r\n" << qint64(4);
    QTest::newRow("short") << "Fantasy" << qint64(0);
}

void tst_ThreadExportDorrisan::fieldTypes()
{
    QFETCH(QString, value);
    QFETCH(qint64, type);
    auto book = item(TK3Record::KindBook, QStringLiteral("Dune"), QStringLiteral("B1"));
    book->Genre = value;
    const QString path = dir->filePath(QStringLiteral("types.dqx3"));
    ThreadExportDorrisan thread;
    thread.IncludeItemImages = false;
    QVERIFY(run(thread, {book}, path));
    QVERIFY(!thread.HadErrors);
    Database db;
    QVERIFY(openExport(path, db));
    const auto genre = rows(db, QStringLiteral("SELECT Type, DisplayValue, BinaryValue, typeof(DisplayValue) "
                                               "FROM Fields WHERE Name = 'Genre'"));
    QCOMPARE(genre.size(), 1);
    QCOMPARE(genre.first().at(0).toLongLong(), type);
    // The text itself, line ends as they were, written as bytes.
    QCOMPARE(QString::fromUtf8(genre.first().at(1).toByteArray()), value);
    QCOMPARE(QString::fromUtf8(genre.first().at(2).toByteArray()), value);
    QCOMPARE(genre.first().at(3).toString(), QStringLiteral("blob"));
}

void tst_ThreadExportDorrisan::runningIDsAndPictureRows_data()
{
    QTest::addColumn<bool>("images");
    QTest::newRow("with item images") << true;
    QTest::newRow("without item images") << false;
}

void tst_ThreadExportDorrisan::runningIDsAndPictureRows()
{
    QFETCH(bool, images);
    auto first = item(TK3Record::KindBook, QStringLiteral("Emma"), QStringLiteral("B1"));
    first->Genre = QStringLiteral("Novel");
    auto second = item(TK3Record::KindMovie, QStringLiteral("Alien"), QStringLiteral("M1"));
    second->Genre = QStringLiteral("Horror");
    const QString path = dir->filePath(QStringLiteral("ids.dqx3"));
    ThreadExportDorrisan thread;
    thread.IncludeItemImages = images;
    QVERIFY(run(thread, {first, second}, path));
    QVERIFY(!thread.HadErrors);
    Database db;
    QVERIFY(openExport(path, db));
    const auto fields = rows(db, QStringLiteral("SELECT UniqueID, ParentRecordUID, Name, FieldOrder, Type, "
                                                "length(DisplayValue), length(BinaryValue) FROM Fields ORDER BY UniqueID"));
    QVERIFY(fields.size() > 4);
    qint64 expectedID = 1;
    qint64 lastParent = 0;
    qint64 lastOrder = -1;
    int pictures = 0;
    for (const auto& row : fields) {
        QCOMPARE(row.at(0).toLongLong(), expectedID++);
        const qint64 parent = row.at(1).toLongLong();
        QVERIFY(parent == lastParent || parent == lastParent + 1);
        if (parent != lastParent)
            lastOrder = -1;
        QVERIFY(row.at(3).toLongLong() > lastOrder); // orders rise, with gaps where values are empty
        lastOrder = row.at(3).toLongLong();
        lastParent = parent;
        if (row.at(2).toString() == QLatin1String("Image")) {
            ++pictures;
            QCOMPARE(row.at(3).toLongLong(), 0);
            QCOMPARE(row.at(4).toLongLong(), 7);
            QCOMPARE(row.at(5).toLongLong(), 0);
            QVERIFY(row.at(6).toLongLong() > 0);
        }
    }
    QCOMPARE(pictures, images ? 2 : 0);
    QCOMPARE(rows(db, QStringLiteral("SELECT UniqueID FROM Records ORDER BY rowid")),
             (QList<QVariantList>{{qint64(0)}, {qint64(1)}}));
    // The fields of each item are its kind's keys in ascending order.
    const auto names = rows(db, QStringLiteral("SELECT Name FROM Fields WHERE ParentRecordUID = 1 AND Type <> 7 "
                                               "ORDER BY FieldOrder"));
    QVERIFY(names.contains(QVariantList{QStringLiteral("Genre")}));
}

void tst_ThreadExportDorrisan::collectionsAndConfiguration()
{
    auto a = item(TK3Record::KindBook, QStringLiteral("A"), QStringLiteral("A"));
    auto b = item(TK3Record::KindBook, QStringLiteral("B"), QStringLiteral("B"));
    auto hidden = collection(QStringLiteral("H1"), QStringLiteral("Hidden"));
    hidden->Hidden = true;
    hidden->Conditions = {TK3CollectionCondition(QStringLiteral("Title"), 0, QStringLiteral("x"))};
    auto user = collection(QStringLiteral("U1"), QStringLiteral("Shelf"));
    user->MemberUIDs = {QStringLiteral("B"), QStringLiteral("gone"), QStringLiteral("A"), QStringLiteral("B")};
    user->SortedColumnDirection = -1;
    user->FontSize = 11;
    auto smart = collection(QStringLiteral("S1"), QStringLiteral("Smart"));
    smart->SmartCollection = true;
    smart->Conditions = {TK3CollectionCondition(QStringLiteral("Genre"), 0, QStringLiteral("Novel")),
                         TK3CollectionCondition(QStringLiteral("kNoSuchKey"), 1, QStringLiteral("y"))};
    TK3CollectionColumn column;
    column.DataProvider = QStringLiteral("RatingPersonal");
    column.Width = 80;
    smart->Columns = {column};
    auto next = collection(QStringLiteral("S2"), QStringLiteral("Next"));
    next->Conditions = {TK3CollectionCondition(QStringLiteral("Title"), 0, QStringLiteral("z"))};
    next->SortedColumnDirection = 0;
    library.SetCollections({collection(QStringLiteral("MASTERLIBRARY"), QString()),
                            collection(QStringLiteral("BOOKS"), QStringLiteral("Books")), hidden, user, smart,
                            collection(QStringLiteral("TRASH"), QString()), next});
    const QString path = dir->filePath(QStringLiteral("collections.dqx3"));
    ThreadExportDorrisan thread;
    thread.IncludeItemImages = false;
    QVERIFY(run(thread, {a, b}, path));
    QVERIFY(!thread.HadErrors);
    Database db;
    QVERIFY(openExport(path, db));
    QCOMPARE(rows(db, QStringLiteral("SELECT UniqueID, FieldOrder, ParentRecordUID, Name, MemberUIDs FROM Collections "
                                     "ORDER BY UniqueID")),
             (QList<QVariantList>{{qint64(1), qint64(1), QVariant(), QStringLiteral("Books"), QString()},
                                  {qint64(3), qint64(3), QVariant(), QStringLiteral("Shelf"), QStringLiteral("1,0,1")},
                                  {qint64(4), qint64(4), QVariant(), QStringLiteral("Smart"), QString()},
                                  {qint64(6), qint64(6), QVariant(), QStringLiteral("Next"), QString()}}));
    QCOMPARE(rows(db, QStringLiteral("SELECT FontSize, SmartCollection, SortedColumn, SortedColumnDirection "
                                     "FROM Collections WHERE UniqueID IN (3, 4, 6) ORDER BY UniqueID")),
             (QList<QVariantList>{{qint64(11), qint64(0), qint64(0), qint64(-1)},
                                  {qint64(13), qint64(1), qint64(0), qint64(1)},
                                  {qint64(13), qint64(0), qint64(0), qint64(0)}}));
    const auto conditions = rows(db, QStringLiteral("SELECT UniqueID, ParentRecordUID, FieldOrder, DataProvider, "
                                                    "MatchValue, Method FROM CollectionConditions ORDER BY UniqueID"));
    // The built-in collection's own rules come first; the counter runs on over collections.
    QVERIFY(conditions.size() >= 3);
    const auto& last = conditions.last();
    QCOMPARE(last.at(0).toLongLong(), qint64(conditions.size()));
    QCOMPARE(last.at(1).toLongLong(), 6);
    QCOMPARE(last.at(2).toLongLong(), 0);
    const auto& unknown = conditions.at(conditions.size() - 2);
    QCOMPARE(unknown.at(3).toString(), QStringLiteral("kNoSuchKey"));
    QCOMPARE(unknown.at(1).toLongLong(), 4);
    QCOMPARE(unknown.at(2).toLongLong(), 1);
    QCOMPARE(conditions.at(conditions.size() - 3).at(3).toString(), QStringLiteral("Genre"));
    QVERIFY(rows(db, QStringLiteral("SELECT 1 FROM CollectionConditions WHERE MatchValue = 'x'")).isEmpty());
    const auto columns = rows(db, QStringLiteral("SELECT ColumnDataProvider, ColumnWidth FROM CollectionColumns "
                                                 "WHERE ParentRecordUID = 4"));
    QCOMPARE(columns, (QList<QVariantList>{{QStringLiteral("Rating"), qint64(80)}}));
    QCOMPARE(rows(db, QStringLiteral("SELECT UniqueID, CompatibilityVersion, DefaultPresetUID, MasterCollectionCount, "
                                     "MasterPresetCount, MasterRecordCount FROM Configuration")),
             (QList<QVariantList>{{qint64(0), qint64(0), qint64(-1), qint64(4), qint64(0), qint64(2)}}));
    QCOMPARE(db.selectValue(QStringLiteral("SELECT count(*) FROM PresetRecords")).toInt(), 0);
}

void tst_ThreadExportDorrisan::collectionsLeftOut()
{
    auto user = collection(QStringLiteral("U1"), QStringLiteral("Shelf"));
    user->MemberUIDs = {QStringLiteral("A")};
    library.SetCollections({user});
    const QString path = dir->filePath(QStringLiteral("nocollections.dqx3"));
    ThreadExportDorrisan thread;
    thread.IncludeCollections = false;
    QVERIFY(run(thread, {item(TK3Record::KindBook, QStringLiteral("A"), QStringLiteral("A"))}, path));
    QVERIFY(!thread.HadErrors);
    Database db;
    QVERIFY(openExport(path, db));
    for (const char* table : {"Collections", "CollectionConditions", "CollectionColumns"})
        QCOMPARE(db.selectValue(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt(), 0);
    QCOMPARE(db.selectValue(QStringLiteral("SELECT MasterCollectionCount FROM Configuration")).toInt(), 0);
}

void tst_ThreadExportDorrisan::collectionMembersMatchIDsWithoutCase()
{
    // The library finds members whatever the letter case of their stored IDs: so does the export.
    // Members that are not exported (left out here, or unknown) stay out.
    auto first = item(TK3Record::KindBook, QStringLiteral("First"), QStringLiteral("AB12"));
    auto second = item(TK3Record::KindBook, QStringLiteral("Second"), QStringLiteral("CD34"));
    auto leftOut = item(TK3Record::KindBook, QStringLiteral("Left Out"), QStringLiteral("EF56"));
    library.SetItems({first, second, leftOut});
    auto shelf = collection(QStringLiteral("U1"), QStringLiteral("Shelf"));
    shelf->MemberUIDs = {QStringLiteral("cd34"), QStringLiteral("AB12"), QStringLiteral("ef56"), QStringLiteral("gone"),
                         QStringLiteral("aB12")};
    library.SetCollections({shelf});
    const QString path = dir->filePath(QStringLiteral("members.dqx3"));
    ThreadExportDorrisan thread;
    thread.IncludeItemImages = false;
    QVERIFY(run(thread, {first, second}, path));
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    Database db;
    QVERIFY(openExport(path, db));
    QCOMPARE(rows(db, QStringLiteral("SELECT Name, MemberUIDs FROM Collections")),
             (QList<QVariantList>{{QStringLiteral("Shelf"), QStringLiteral("1,0,0")}}));
}

void tst_ThreadExportDorrisan::failuresLeaveTheOldFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("hadErrors");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("status");
    QTest::newRow("stop") << "stop" << false << "" << "Stopping...";
    QTest::newRow("refused field row")
        << "CREATE TRIGGER refuse BEFORE INSERT ON Fields WHEN NEW.UniqueID = 3 BEGIN SELECT RAISE(ABORT, 'no room'); END"
        << true
        << "Failed to save database as the database returned an error.\n\nError Location: xSaveField.AddRow()\n"
           "Error Message: no room"
        << "Exporting...";
    QTest::newRow("refused record row")
        << "CREATE TRIGGER refuse BEFORE INSERT ON Records BEGIN SELECT RAISE(ABORT, 'no room'); END" << true
        << "Failed to save database as the database returned an error.\n\nError Location: xSaveRecord.AddRow()\n"
           "Error Message: no room"
        << "Exporting...";
    QTest::newRow("refused collection row")
        << "CREATE TRIGGER refuse BEFORE INSERT ON Collections BEGIN SELECT RAISE(ABORT, 'no room'); END" << true
        << "Failed to save database as the database returned an error.\n\nError Location: "
           "xSaveCollection.InsertRecord()\nError Message: no room"
        << "Exporting...";
    // A deferred key the configuration row breaks: the commit itself is refused.
    QTest::newRow("refused commit")
        << "PRAGMA foreign_keys = ON;"
           "CREATE TABLE Parent (id INTEGER PRIMARY KEY);"
           "CREATE TABLE Child (pid INTEGER REFERENCES Parent(id) DEFERRABLE INITIALLY DEFERRED);"
           "CREATE TRIGGER orphan AFTER INSERT ON Configuration BEGIN INSERT INTO Child VALUES (99); END"
        << true << "Failed to save database to file. See the console for debugging information." << "Exporting...";
}

void tst_ThreadExportDorrisan::failuresLeaveTheOldFile()
{
    QFETCH(QString, failure);
    QFETCH(bool, hadErrors);
    QFETCH(QString, message);
    QFETCH(QString, status);
    const QString path = dir->filePath(QStringLiteral("kept.dqx3"));
    const QByteArray before("QOZ an export made last week");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(before);
    }
    library.SetCollections({collection(QStringLiteral("U1"), QStringLiteral("Shelf"))});
    QString workingFile;
    ThreadExportDorrisan thread;
    ThreadExportDorrisan::AfterSetupForTesting() = [&](DQXDatabaseQOZ& db) {
        workingFile = db.WorkingDatabaseFile.nativePath();
        if (failure == QLatin1String("stop"))
            thread.AskedToStop = true;
        else
            QVERIFY(db.WorkingDatabase->executeScript(failure));
    };
    QList<LibraryContents::ItemPtr> items;
    for (int i = 0; i < 3; ++i) {
        auto book = item(TK3Record::KindBook, QStringLiteral("Book %1").arg(i), QStringLiteral("B%1").arg(i));
        book->Genre = QStringLiteral("Novel");
        items.append(book);
    }
    QVERIFY(run(thread, items, path));
    QCOMPARE(thread.HadErrors, hadErrors);
    QCOMPARE(thread.ErrorMessage, message);
    QCOMPARE(thread.LastMajorStatus, status);
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    QVERIFY(!workingFile.isEmpty());
    QVERIFY(!QFileInfo::exists(workingFile));
    // Nothing else is left beside the destination.
    QCOMPARE(QDir(dir->path()).entryList({QStringLiteral("*kept*")}, QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("kept.dqx3")}));
}

void tst_ThreadExportDorrisan::worksOnASnapshot()
{
    // Changes to the library after the export began do not reach the file.
    auto book = item(TK3Record::KindBook, QStringLiteral("Emma"), QStringLiteral("B1"));
    book->Genre = QStringLiteral("Novel");
    auto shelf = collection(QStringLiteral("U1"), QStringLiteral("Shelf"));
    shelf->MemberUIDs = {QStringLiteral("B1")};
    library.SetItems({book});
    library.SetCollections({shelf});
    ThreadExportDorrisan thread;
    thread.IncludeItemImages = false;
    thread.DestinationFile = FolderItem(dir->filePath(QStringLiteral("snapshot.dqx3")));
    thread.TakeSnapshot(library, {book});
    book->Genre = QStringLiteral("Changed");
    shelf->Name = QStringLiteral("Renamed");
    shelf->MemberUIDs.clear();
    library.SetItems({});
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(thread.ServicePause([](qint64) {}) == ThreadQOZ::ServiceResult::Ended, 30000);
    QVERIFY(!thread.HadErrors);
    Database db;
    QVERIFY(openExport(dir->filePath(QStringLiteral("snapshot.dqx3")), db));
    QCOMPARE(QString::fromUtf8(
                 db.selectValue(QStringLiteral("SELECT DisplayValue FROM Fields WHERE Name = 'Genre'")).toByteArray()),
             QStringLiteral("Novel"));
    QCOMPARE(rows(db, QStringLiteral("SELECT Name, MemberUIDs FROM Collections")),
             (QList<QVariantList>{{QStringLiteral("Shelf"), QStringLiteral("0")}}));
}

void tst_ThreadExportDorrisan::rowsOfEveryItem_data()
{
    QTest::addColumn<qint64>("pipelineFrom");
    QTest::newRow("made by the writer") << qint64(1000000);
    QTest::newRow("made ahead on other threads") << qint64(1);
}

void tst_ThreadExportDorrisan::rowsOfEveryItem()
{
    // Every item of every kind, made on whichever thread, gives the "Records" row and exactly the
    // "Fields" rows its display texts give: each non-empty text of its kind's sorted keys, in UTF-8
    // as both values, with its label, its place among the keys and its type code.
    QFETCH(qint64, pipelineFrom);
    ThreadExportDorrisan::PipelineFromItemsForTesting() = pipelineFrom;
    const qint64 kinds[] = {TK3Record::KindMovie,    TK3Record::KindBook,     TK3Record::KindMusic,
                            TK3Record::KindElectronics, TK3Record::KindSoftware, TK3Record::KindVideoGame,
                            TK3Record::KindMiscellaneous};
    QList<LibraryContents::ItemPtr> items;
    QList<LibraryContents::LoanPtr> loans;
    for (int i = 0; i < 700; ++i) {
        auto record = item(kinds[i % 7], QStringLiteral("The Title %1 \u00e9\u4e2d").arg(i), QStringLiteral("I%1").arg(i));
        if (i % 5 == 0)
            record->DateAdded = QDateTime();
        record->Genre = i % 3 == 0 ? QString() : QStringLiteral("Genre %1").arg(i % 11);
        record->Series = i % 4 == 0 ? QString(130 + i % 3, QLatin1Char('s')) : QStringLiteral("line\nbreak %1").arg(i);
        record->Location = i % 6 == 0 ? QStringLiteral("Shelf %1\r").arg(i) : QString();
        record->ListPrice = i % 2 ? 9.99 + i : 0;
        record->ListPriceCurrency = QStringLiteral("EUR");
        record->PurchasedDate = QDateTime(QDate(2001 + i % 20, 1 + i % 12, 1 + i % 28), QTime(12, 0));
        if (i % 9 == 0) {
            auto loan = std::make_shared<TK3BorrowRecord>();
            loan->UniqueID = QStringLiteral("L%1").arg(i);
            loan->ParentItemUID = record->UniqueID;
            loan->DateBorrowed = QDateTime(QDate(2020, 1, 2), QTime(3, 4));
            loan->DateDue = QDateTime(QDate(2020, 2, 2), QTime(3, 4));
            loans.append(loan);
        }
        items.append(record);
    }
    library.SetItems(items);
    library.SetBorrowRecords(loans);

    const QString path = dir->filePath(QStringLiteral("every.dqx3"));
    ThreadExportDorrisan thread;
    thread.IncludeItemImages = false;
    QVERIFY(run(thread, items, path));
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    QList<QVariantList> expectedFields;
    QList<QVariantList> expectedRecords;
    qint64 id = 0;
    // What the thread's own copies of the items give, as the thread itself would read them one by
    // one (a copy of an item without a date added is dated when it is made).
    for (qint64 i = 0; i < thread.xItemRefs.size(); ++i) {
        const TK3Record& record = *thread.xItemRefs.at(i);
        QStringList keys = ItemFieldCatalogue::GetAllDataProviders(false, record.RecordType, false, true, false);
        keys.sort();
        for (qsizetype j = 0; j < keys.size(); ++j) {
            const QString text = record.GetDataProviderValueAsDisplay(false, thread.Snapshot.get(), keys.at(j));
            if (text.isEmpty())
                continue;
            const qint64 type = text.toUcs4().size() > 128 || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))
                ? 4
                : 0;
            expectedFields.append({++id, i, ItemFieldCatalogue::DataProvider2English(keys.at(j)), qint64(j),
                                   text.toUtf8(), text.toUtf8(), type});
        }
        const QString name = record.GetItemName();
        expectedRecords.append({i, name, name,
                                record.DateAdded.isValid() ? QVariant(record.DateAdded.toString("yyyy-MM-dd HH:mm:ss"))
                                                           : QVariant()});
    }

    Database db;
    QVERIFY(openExport(path, db));
    const auto fields = rows(db, QStringLiteral("SELECT UniqueID, ParentRecordUID, Name, FieldOrder, DisplayValue, "
                                                "BinaryValue, Type FROM Fields ORDER BY UniqueID"));
    QCOMPARE(fields.size(), expectedFields.size());
    for (qsizetype r = 0; r < fields.size(); ++r)
        QCOMPARE(fields.at(r), expectedFields.at(r));
    QCOMPARE(rows(db, QStringLiteral("SELECT UniqueID, RecordName, NamePreset, DateCreated FROM Records ORDER BY rowid")),
             expectedRecords);
    QCOMPARE(db.selectValue(QStringLiteral("SELECT count(*) FROM Records WHERE DateModified IS NULL "
                                           "OR length(DateModified) <> 19")).toInt(), 0);
}

QTEST_MAIN(tst_ThreadExportDorrisan)
#include "tst_ThreadExportDorrisan.moc"
