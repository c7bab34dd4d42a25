#include "ThreadBrujiImport.h"

#include "CoreAutoComplete.h"
#include "CorePreferences.h"
#include "Database.h"
#include "DefaultLocale.h"
#include "ExtensionDate.h"
#include "FolderItem.h"
#include "LocalPreferences.h"
#include "SettingsStore.h"
#include "TK3Record.h"

#include "Bounded.h"
#include "StopWhenQuiet.h"
#include "StorePriceRows.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Hands its status over at every chance, so a test sees every progress value and can stop it.
class SteppedBrujiImport : public ThreadBrujiImport
{
protected:
    double CurrentMicroseconds() const override { return clock += 1e6; }

private:
    mutable double clock = 0;
};

struct Column {
    QString name;
    QString type;
};

// A store file as the other program writes it: a ZENTRY table of the given columns and rows.
bool writeStore(const QString& path, const QList<Column>& columns, const QList<QVariantList>& rows)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    Database db;
    if (!db.open(path, Database::OpenMode::ReadWriteCreate))
        return false;
    QStringList defs;
    QStringList marks;
    for (const Column& c : columns) {
        defs.append(Database::quoteIdentifier(c.name) + QLatin1Char(' ') + c.type);
        marks.append(QStringLiteral("?"));
    }
    if (!db.execute(QStringLiteral("CREATE TABLE ZENTRY (%1)").arg(defs.join(QStringLiteral(", ")))))
        return false;
    for (const QVariantList& row : rows) {
        if (!db.execute(QStringLiteral("INSERT INTO ZENTRY VALUES (%1)").arg(marks.join(QStringLiteral(", "))), row))
            return false;
    }
    return true;
}

QByteArray pictureBytes(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QPainter(&image).fillRect(0, 0, width / 2, height / 2, Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Seconds of a moment counted from 2001-01-01 00:00 UTC, as these stores hold dates.
double storeSeconds(const QDateTime& moment)
{
    return double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(moment));
}

QString additional(const TK3Record& item, const QString& name)
{
    for (const TK3RecordAdditionalValue& value : item.AdditionalValues) {
        if (value.Name == name)
            return value.Value;
    }
    return QStringLiteral("<none>");
}

QStringList additionalNames(const TK3Record& item)
{
    QStringList names;
    for (const TK3RecordAdditionalValue& value : item.AdditionalValues)
        names.append(value.Name);
    return names;
}

QStringList credits(const TK3Record& item)
{
    QStringList list;
    for (const TK3RecordCredits& credit : item.Credits)
        list.append(credit.Name + QLatin1Char('/') + credit.Role);
    return list;
}

} // namespace

class tst_ThreadBrujiImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void bookpediaRowsBecomeBooks();
    void pricesReadByTheirCurrency_data();
    void pricesReadByTheirCurrency();
    void cdpediaRowsBecomeMusic();
    void gamepediaRowsBecomeVideoGames();
    void dvdpediaRowsBecomeMovies();
    void covers_data();
    void covers();
    void coverThatIsNoRegularFile_data();
    void coverThatIsNoRegularFile();
    void stopReachesAnEndlessView();
    void storeFailures_data();
    void storeFailures();
    void statusesAndProgressFollowTheStores();
    void stopAtRowTenKeepsTenItems();
    void duplicateRules_data();
    void duplicateRules();
    void duplicatesAreLeftOutAndCounted();
    void stopOrFailureStillLeavesOutDuplicates_data();
    void stopOrFailureStillLeavesOutDuplicates();

private:
    QString path(const QString& name) const { return dir->filePath(name); }
    // Runs the thread to its end, serving its hand-overs; the statuses and progress values seen.
    void run(ThreadBrujiImport& thread, const std::function<void(ThreadBrujiImport&)>& onHandOver = {});
    std::unique_ptr<QTemporaryDir> dir;
    QStringList statuses;
    QList<qint64> progress;
};

void tst_ThreadBrujiImport::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(std::make_shared<SettingsStore>(dir->filePath(QStringLiteral("settings.xml"))));
    LocalPreferences::InstallPreferencesHooks();
    CoreAutoComplete::SetupDefaults();
    CorePreferences::Load();
    statuses.clear();
    progress.clear();
}

void tst_ThreadBrujiImport::cleanup()
{
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(nullptr);
    dir.reset();
}

void tst_ThreadBrujiImport::run(ThreadBrujiImport& thread, const std::function<void(ThreadBrujiImport&)>& onHandOver)
{
    thread.start();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        const auto result = thread.ServicePause([&](qint64 reason) {
            if (reason != -1)
                return;
            if (statuses.isEmpty() || statuses.constLast() != thread.LastMajorStatus)
                statuses.append(thread.LastMajorStatus);
            progress.append(thread.ProgressValue);
            if (onHandOver)
                onHandOver(thread);
        });
        if (result == ThreadQOZ::ServiceResult::Ended)
            return;
        QThread::usleep(200);
    }
    QFAIL("the import did not end");
}

void tst_ThreadBrujiImport::bookpediaRowsBecomeBooks()
{
    const QDateTime added(QDate(2014, 5, 6), QTime(10, 20, 30), Qt::UTC);
    QVERIFY(writeStore(path(QStringLiteral("Bookpedia/Database.bookpd")),
                       {{"Z_PK", "INTEGER"}, {"ztitle", "VARCHAR"}, {"ZAUTHOR", "VARCHAR"}, {"ZCOLORIST", "VARCHAR"},
                        {"ZINKER", "VARCHAR"}, {"ZDIMENSIONS", "VARCHAR"}, {"ZCUSTOM2", "VARCHAR"}, {"ZTAGS", "VARCHAR"},
                        {"ZCUSTOM1", "VARCHAR"}, {"ZCOMIC", "VARCHAR"}, {"ZGIFT", "VARCHAR"}, {"ZSIGNED", "VARCHAR"},
                        {"ZPAGES", "VARCHAR"}, {"ZPRICE", "VARCHAR"}, {"ZPAID", "VARCHAR"}, {"ZSOLDPRICE", "VARCHAR"},
                        {"ZASKINGPRICE", "VARCHAR"}, {"ZDATEADDED", "TIMESTAMP"}, {"ZRELEASEDATE", "VARCHAR"},
                        {"ZLASTREAD", "VARCHAR"}, {"ZCUSTOMDATE1", "VARCHAR"}, {"ZCUSTOMDATE2", "VARCHAR"},
                        {"ZHASBEENSOLD", "INTEGER"}, {"ZONSALE", "VARCHAR"}, {"ZISBN", "VARCHAR"},
                        {"ZLOCALELANGUAGE", "VARCHAR"}, {"ZSUMMARY", "VARCHAR"}, {"ZSHOESIZE", "VARCHAR"}},
                       {{1, "Watchmen", "Alan Moore, Dave Gibbons", "John Higgins", "Ink Person", "26 x 17 cm", "two",
                         "tag a", "one", "0", "1", "yes", "312.7", "1,299.00", "n/a", "12.50", "12.50",
                         storeSeconds(added), "2019-03-04 05:06:07", "2020-01-02T03:04:05Z", "2014-05-06 10:20:30",
                         "soon", 0, "yes", "0-306-40615-2", "en", "  spaced\nsummary ", "42"},
                        {2, QVariant(), "", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                         QVariant(), QVariant(), "0", QVariant(), "12.50", QVariant(), QVariant(), QVariant(), "soon",
                         QVariant(), QVariant(), QVariant(), QVariant(), 1, "off", QVariant(), QVariant(), QVariant(),
                         QVariant()}}));
    SteppedBrujiImport thread;
    thread.FBookpedia = FolderItem(path(QStringLiteral("Bookpedia/Database.bookpd")));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    run(thread);
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    QCOMPARE(thread.xNewRecords.size(), 2);

    const TK3Record& book = *thread.xNewRecords.at(0);
    QCOMPARE(book.RecordType, qint64(TK3Record::KindBook));
    QCOMPARE(book.Title, QStringLiteral("Watchmen"));
    QCOMPARE(book.Book().z_BookAuthor, QStringLiteral("Alan Moore, Dave Gibbons"));
    // The person is the credit's name, the role word its role, in column order.
    QCOMPARE(credits(book), QStringList({QStringLiteral("John Higgins/Colorist"), QStringLiteral("Ink Person/Inker"),
                                         QStringLiteral("26 x 17 cm/Dimensions")}));
    QCOMPARE(additionalNames(book),
             QStringList({QStringLiteral("Custom 2"), QStringLiteral("Tags"), QStringLiteral("Custom 1"),
                          QStringLiteral("Comic"), QStringLiteral("Gift"), QStringLiteral("Asking Price"),
                          QStringLiteral("Custom Date 1"), QStringLiteral("Locale Language")}));
    QCOMPARE(additional(book, QStringLiteral("Comic")), QStringLiteral("No"));
    QCOMPARE(additional(book, QStringLiteral("Gift")), QStringLiteral("1"));
    QCOMPARE(additional(book, QStringLiteral("Asking Price")), QStringLiteral("12.50"));
    QCOMPARE(additional(book, QStringLiteral("Custom Date 1")),
             ExtensionDate::NiceDateQOZ(QDateTime(QDate(2014, 5, 6), QTime(10, 20, 30)), false, false));
    QVERIFY(book.Book().z_BookSigned);
    QCOMPARE(book.Book().z_BookPages, qint64(312));
    // Amounts read with their group separators; a text without a number gives 0.
    QCOMPARE(book.ListPrice, 1299.0);
    QCOMPARE(book.PurchasePrice, 0.0);
    QCOMPARE(book.Sale().SalePrice, 12.5);
    QCOMPARE(book.Sale().SaleStatus, qint64(2));
    // A numeric date counts from 2001; date texts read as they stand.
    QCOMPARE(book.DateAdded.toUTC(), added);
    QCOMPARE(book.Book().z_BookReleasePublication, QDateTime(QDate(2019, 3, 4), QTime(5, 6, 7)));
    QCOMPARE(book.LastUsed.toUTC(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    QCOMPARE(book.ISBN, QStringLiteral("0-306-40615-2"));
    QCOMPARE(book.Summary.toString(), QStringLiteral("  spaced\nsummary "));
    QVERIFY(book.Languages.isEmpty());
    QVERIFY(book.UniqueID.isEmpty());

    // NULLs and empty texts change nothing; an unreadable date keeps the new item's time.
    const TK3Record& bare = *thread.xNewRecords.at(1);
    QCOMPARE(bare.RecordType, qint64(TK3Record::KindBook));
    QVERIFY(bare.Title.isEmpty());
    QVERIFY(bare.DateAdded >= before);
    QVERIFY(!bare.Book().z_BookSigned);
    QCOMPARE(bare.ListPrice, 12.5);
    QCOMPARE(bare.Sale().SaleStatus, qint64(1));
    QVERIFY(bare.AdditionalValues.isEmpty());
    QVERIFY(bare.Credits.isEmpty());
}

void tst_ThreadBrujiImport::pricesReadByTheirCurrency_data()
{
    TestSupport::addStorePriceRows({"ZPRICE", "ZPAID", "ZSOLDPRICE"});
}

// A store filled from a store of another region holds its prices as that region writes them.
void tst_ThreadBrujiImport::pricesReadByTheirCurrency()
{
    QFETCH(QString, locale);
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(double, amount);
    const TestSupport::DefaultLocale scope{QLocale(locale)};
    QVERIFY(writeStore(path(QStringLiteral("Bookpedia/Database.bookpd")),
                       {{"Z_PK", "INTEGER"}, {"ztitle", "VARCHAR"}, {column, "VARCHAR"}}, {{1, "Base", text}}));
    SteppedBrujiImport thread;
    thread.FBookpedia = FolderItem(path(QStringLiteral("Bookpedia/Database.bookpd")));
    run(thread);
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    QCOMPARE(thread.xNewRecords.size(), 1);
    const TK3Record& item = *thread.xNewRecords.at(0);
    const double read = column == QLatin1String("ZPRICE") ? item.ListPrice
                        : column == QLatin1String("ZPAID") ? item.PurchasePrice
                                                            : item.Sale().SalePrice;
    QCOMPARE(read, amount);
}

void tst_ThreadBrujiImport::cdpediaRowsBecomeMusic()
{
    QVERIFY(writeStore(path(QStringLiteral("CDpedia/Database.cdpd")),
                       {{"ZTITLE", "VARCHAR"}, {"ZARTIST", "VARCHAR"}, {"ZPRODUCER", "VARCHAR"}, {"ZDURATION", "VARCHAR"},
                        {"ZDISCS", "VARCHAR"}, {"ZLOCALELANGUAGE", "VARCHAR"}, {"ZLOCALE", "VARCHAR"},
                        {"ZRELEASEDATE", "VARCHAR"}, {"ZORIGINALRELEASEDATE", "REAL"}, {"ZCATALOGNUMBER", "VARCHAR"},
                        {"ZUPC", "VARCHAR"}, {"ZMIXEDBY", "VARCHAR"}},
                       {{"Kind of Blue", "Miles Davis", "Teo Macero, Irving Townsend", "1:02:03", "2.9", "English",
                         "en_US", "1997-01-01", 0.0, "CL 1355", "0 74646 49502 5", "Fred Plaut"},
                        {"Second", QVariant(), QVariant(), "45:30", QVariant(), QVariant(), QVariant(), QVariant(),
                         QVariant(), QVariant(), QVariant(), QVariant()},
                        {"Third", QVariant(), QVariant(), "4 min, 30 sec", QVariant(), QVariant(), QVariant(),
                         QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}}));
    SteppedBrujiImport thread;
    thread.FCDpedia = FolderItem(path(QStringLiteral("CDpedia/Database.cdpd")));
    run(thread);
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    QCOMPARE(thread.xNewRecords.size(), 3);
    const TK3Record& album = *thread.xNewRecords.at(0);
    QCOMPARE(album.RecordType, qint64(TK3Record::KindMusic));
    QCOMPARE(album.Music().z_MusicArtist, QStringLiteral("Miles Davis"));
    QCOMPARE(album.Music().z_MusicProducer, QStringLiteral("Teo Macero, Irving Townsend"));
    QVERIFY(album.Credits.isEmpty());
    QCOMPARE(album.Music().z_MusicDuration, qint64(62));
    QCOMPARE(album.Music().z_MusicDiscCount, qint64(2));
    QCOMPARE(album.Languages, QStringLiteral("English"));
    QCOMPARE(additionalNames(album), QStringList({QStringLiteral("Locale")}));
    QCOMPARE(album.Music().z_MusicReleaseAgain, QDateTime(QDate(1997, 1, 1), QTime(0, 0)));
    // 0 seconds is the first moment of 2001 (UTC).
    QCOMPARE(album.Music().z_MusicReleaseOriginal.toUTC(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(album.UPC, QStringLiteral("0 74646 49502 5"));
    QCOMPARE(album.Music().z_MusicMixer, QStringLiteral("Fred Plaut"));
    // An album's running time of two parts is minutes and seconds: 45 minutes 30 seconds, not 45 hours.
    QCOMPARE(thread.xNewRecords.at(1)->Music().z_MusicDuration, qint64(45));
    QCOMPARE(thread.xNewRecords.at(2)->Music().z_MusicDuration, qint64(4));
}

void tst_ThreadBrujiImport::gamepediaRowsBecomeVideoGames()
{
    const QDateTime custom(QDate(2015, 7, 8), QTime(12, 0), Qt::UTC);
    QVERIFY(writeStore(path(QStringLiteral("Gamepedia/Database.gamepd")),
                       {{"ztitle", "VARCHAR"}, {"ZHASBEENSOLD", "VARCHAR"}, {"ZONSALE", "VARCHAR"},
                        {"ZCOMPLETED", "VARCHAR"}, {"ZNOWPLAYING", "VARCHAR"}, {"ZARTIST", "VARCHAR"},
                        {"ZPRODUCER", "VARCHAR"}, {"ZREGION", "VARCHAR"}, {"ZEDITION", "VARCHAR"},
                        {"ZCUSTOM10", "VARCHAR"}, {"ZCUSTOM1", "VARCHAR"}, {"ZCUSTOMDATE1", "REAL"},
                        {"ZDATEADDED", "VARCHAR"}, {"ZPRICE", "VARCHAR"}, {"ZASKINGPRICE", "VARCHAR"},
                        {"ZPLATFORM", "VARCHAR"}, {"ZRATED", "VARCHAR"}, {"ZFORMAT", "VARCHAR"}, {"ZMOOD", "VARCHAR"}},
                       {{"Ico", "1", "0", "off", "2", "Fumito Ueda", "Kenji Kaido", "PAL", "Limited", "ten", "one",
                         storeSeconds(custom), "soon", "$1,049.99", "40", "PlayStation 2", "T", "DVD", "calm"},
                        {"Second", "no", "yes", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                         QVariant(), QVariant(), "never", "2003-09-24", QVariant(), QVariant(), QVariant(), QVariant(),
                         "", QVariant()}}));
    SteppedBrujiImport thread;
    thread.FGamepedia = FolderItem(path(QStringLiteral("Gamepedia/Database.gamepd")));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    run(thread);
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    QCOMPARE(thread.xNewRecords.size(), 2);
    const TK3Record& game = *thread.xNewRecords.at(0);
    QCOMPARE(game.RecordType, qint64(TK3Record::KindVideoGame));
    QCOMPARE(game.Title, QStringLiteral("Ico"));
    QCOMPARE(game.Sale().SaleStatus, qint64(1));
    QVERIFY(!game.VideoGame().z_VideoGameCompleted);
    QVERIFY(game.VideoGame().z_VideoGameNowPlaying);
    QCOMPARE(credits(game), QStringList({QStringLiteral("Fumito Ueda/Artist")}));
    QCOMPARE(additionalNames(game),
             QStringList({QStringLiteral("Producer"), QStringLiteral("Region"), QStringLiteral("Custom 10"),
                          QStringLiteral("Custom 1"), QStringLiteral("Custom Date 1"), QStringLiteral("Asking Price")}));
    QCOMPARE(additional(game, QStringLiteral("Custom Date 1")),
             ExtensionDate::NiceDateQOZ(custom.toLocalTime(), false, false));
    QCOMPARE(additional(game, QStringLiteral("Asking Price")), QStringLiteral("40"));
    QCOMPARE(game.NumberInSeries, QStringLiteral("Limited"));
    QCOMPARE(game.ListPrice, 1049.99);
    QCOMPARE(game.VideoGame().z_VideoGamePlatform, QStringLiteral("PlayStation 2"));
    QCOMPARE(game.VideoGame().z_VideoGameESRB, QStringLiteral("T"));
    QCOMPARE(game.MediaFormat, QStringLiteral("DVD"));
    // An unreadable date keeps the new item's time.
    QVERIFY(game.DateAdded >= before);

    const TK3Record& second = *thread.xNewRecords.at(1);
    QCOMPARE(second.Sale().SaleStatus, qint64(2));
    QCOMPARE(second.DateAdded, QDateTime(QDate(2003, 9, 24), QTime(0, 0)));
    QVERIFY(second.AdditionalValues.isEmpty()); // a custom date that gives none adds nothing
}

void tst_ThreadBrujiImport::dvdpediaRowsBecomeMovies()
{
    const QList<Column> columns = {{"ZTITLE", "VARCHAR"},     {"ZDURATION", "VARCHAR"}, {"ZDISCS", "VARCHAR"},
                                   {"zvideoformat", "VARCHAR"}, {"ZPRODUCER", "VARCHAR"}, {"ZCREATOR", "VARCHAR"},
                                   {"ZWRITER", "VARCHAR"},    {"ZDIRECTOR", "VARCHAR"}, {"ZSTARRING", "VARCHAR"},
                                   {"ZREGION", "VARCHAR"},    {"ZMEDIA", "VARCHAR"},    {"ZFORMAT", "VARCHAR"},
                                   {"ZTHEATRICAL", "VARCHAR"}, {"ZIMDB", "VARCHAR"},   {"ZHASBEENSOLD", "VARCHAR"},
                                   {"ZONSALE", "VARCHAR"}};
    const QList<QVariantList> rows = {
        {"Alien", "1:45", "2.9", "ntsc", "Walter Hill", "Dan O'Bannon", "Ronald Shusett", "Ridley Scott",
         "Sigourney Weaver, Tom Skerritt", "2", "Blu-ray", "ignored", "1979-05-25", "tt0078748", "0", "0"},
        {"B", "95 min", "x", "PAL", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant(), "no", "yes"},
        {"C", "2 hours, 5 min", QVariant(), "SECAM", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {"D", "1:30:40", QVariant(), "PAL", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {"E", "120", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}};
    QVERIFY(writeStore(path(QStringLiteral("DVDpedia/Database.dvdpd")), columns, rows));
    SteppedBrujiImport thread;
    thread.FDVDpedia = FolderItem(path(QStringLiteral("DVDpedia/Database.dvdpd")));
    run(thread);
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    QCOMPARE(thread.xNewRecords.size(), 5);
    const TK3Record& movie = *thread.xNewRecords.at(0);
    QCOMPARE(movie.RecordType, qint64(TK3Record::KindMovie));
    QCOMPARE(movie.Movie().z_MovieDuration, qint64(105));
    QCOMPARE(movie.Movie().z_MovieDiscCount, qint64(2));
    QCOMPARE(movie.Movie().z_MovieVideoFormat, qint64(0));
    QCOMPARE(credits(movie), QStringList({QStringLiteral("Walter Hill/Producer"), QStringLiteral("Dan O'Bannon/Creator")}));
    QCOMPARE(additionalNames(movie), QStringList({QStringLiteral("Writer"), QStringLiteral("IMDB #")}));
    QCOMPARE(movie.Movie().z_MovieDirector, QStringLiteral("Ridley Scott"));
    QCOMPARE(movie.Movie().z_MovieStars, QStringLiteral("Sigourney Weaver, Tom Skerritt"));
    QCOMPARE(movie.Movie().z_MovieRegionCode, QStringLiteral("2"));
    QCOMPARE(movie.MediaFormat, QStringLiteral("Blu-ray"));
    QCOMPARE(movie.Movie().z_MovieReleaseTheatre, QDateTime(QDate(1979, 5, 25), QTime(0, 0)));
    QCOMPARE(movie.Sale().SaleStatus, qint64(0));

    const QList<qint64> durations = {105, 95, 125, 90, 120};
    const QList<qint64> formats = {0, 1, 0, 1, 0};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(thread.xNewRecords.at(i)->Movie().z_MovieDuration, durations.at(i));
        QCOMPARE(thread.xNewRecords.at(i)->Movie().z_MovieVideoFormat, formats.at(i));
    }
    QCOMPARE(thread.xNewRecords.at(1)->Movie().z_MovieDiscCount, qint64(0));
    QCOMPARE(thread.xNewRecords.at(1)->Sale().SaleStatus, qint64(2));
}

void tst_ThreadBrujiImport::covers_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("imagesOn");
    QTest::addColumn<QSize>("size");     // null: no picture
    QTest::addColumn<bool>("keepsBytes"); // the picture is the file's own bytes
    const QByteArray jpeg = pictureBytes(300, 400, "JPG");
    const QByteArray png = pictureBytes(64, 32, "PNG");
    const QByteArray large = pictureBytes(2000, 1000, "JPG");
    QTest::newRow("small JPEG kept as it is") << "Bookpedia" << "AB.12" << jpeg << true << QSize(300, 400) << true;
    QTest::newRow("PNG under a .jpg name") << "CDpedia" << "X1" << png << true << QSize(64, 32) << true;
    QTest::newRow("large picture reduced") << "DVDpedia" << "L" << large << true << QSize(1024, 512) << false;
    QTest::newRow("garbage gives none") << "Gamepedia" << "G" << QByteArray("not a picture at all") << true << QSize()
                                        << false;
    QTest::newRow("images off") << "Bookpedia" << "AB.12" << jpeg << false << QSize() << false;
    // The name may not leave the "Covers" folder: this one names the file beside the store.
    QTest::newRow("name outside Covers") << "DVDpedia" << "../x" << jpeg << true << QSize() << false;
}

void tst_ThreadBrujiImport::covers()
{
    QFETCH(QString, store);
    QFETCH(QString, uid);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, imagesOn);
    QFETCH(QSize, size);
    QFETCH(bool, keepsBytes);
    CorePreferences::SetPrefsValue(QStringLiteral("ImportBrujiImages"), imagesOn, false);
    const QHash<QString, QString> files = {{"Bookpedia", "Database.bookpd"},
                                           {"CDpedia", "Database.cdpd"},
                                           {"DVDpedia", "Database.dvdpd"},
                                           {"Gamepedia", "Database.gamepd"}};
    const QString storePath = path(store + QLatin1Char('/') + files.value(store));
    QVERIFY(writeStore(storePath, {{"ZTITLE", "VARCHAR"}, {"ZUID", "VARCHAR"}}, {{"Covered", uid}}));
    if (uid.startsWith(QLatin1String("../")))
        QVERIFY(writeFile(path(store + QLatin1Char('/') + uid.mid(3) + QStringLiteral(".jpg")), bytes));
    else
        QVERIFY(writeFile(path(store + QStringLiteral("/Covers/") + uid + QStringLiteral(".jpg")), bytes));

    SteppedBrujiImport thread;
    const FolderItem file(storePath);
    if (store == QLatin1String("Bookpedia"))
        thread.FBookpedia = file;
    else if (store == QLatin1String("CDpedia"))
        thread.FCDpedia = file;
    else if (store == QLatin1String("DVDpedia"))
        thread.FDVDpedia = file;
    else
        thread.FGamepedia = file;
    run(thread);
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    QCOMPARE(thread.xNewRecords.size(), 1);
    const TK3Record& item = *thread.xNewRecords.at(0);
    QCOMPARE(item.Title, QStringLiteral("Covered"));
    if (!size.isValid()) {
        QVERIFY(item.ProductImage.isNull());
        return;
    }
    QVERIFY(!item.ProductImage.isNull());
    QCOMPARE(item.ProductImage.image().size(), size);
    QCOMPARE(item.ProductImage.hasSourceBytes(), keepsBytes);
    if (keepsBytes)
        QCOMPARE(item.ProductImage.encoded(), bytes);
}

void tst_ThreadBrujiImport::coverThatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
}

// A cover named by the store that is a named pipe or a device: that item gets no cover, the next
// one still does, and the import completes.
void tst_ThreadBrujiImport::coverThatIsNoRegularFile()
{
    QFETCH(QString, kind);
    CorePreferences::SetPrefsValue(QStringLiteral("ImportBrujiImages"), true, false);
    const QString storePath = path(QStringLiteral("DVDpedia/Database.dvdpd"));
    QVERIFY(writeStore(storePath, {{"ZTITLE", "VARCHAR"}, {"ZUID", "VARCHAR"}}, {{"Odd", "C1"}, {"Plain", "C2"}}));
    QVERIFY(QDir().mkpath(path(QStringLiteral("DVDpedia/Covers"))));
    const QString odd = path(QStringLiteral("DVDpedia/Covers/C1.jpg"));
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(odd).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), odd));
    QVERIFY(writeFile(path(QStringLiteral("DVDpedia/Covers/C2.jpg")), pictureBytes(30, 40, "JPG")));

    QVERIFY(TestSupport::RunBounded([&] {
        SteppedBrujiImport thread;
        thread.FDVDpedia = FolderItem(storePath);
        run(thread);
        QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
        QCOMPARE(thread.LastMajorStatus, QStringLiteral("Import Complete!"));
        QCOMPARE(thread.xNewRecords.size(), 2);
        QVERIFY(thread.xNewRecords.at(0)->ProductImage.isNull());
        QCOMPARE(thread.xNewRecords.at(1)->ProductImage.image().size(), QSize(30, 40));
    }));
}

// A store whose ZENTRY is an endless view gives no row, ever: Stop still ends the run, as a stop
// between rows does. The items of the store read before are kept and checked for duplicates.
void tst_ThreadBrujiImport::stopReachesAnEndlessView()
{
    CorePreferences::SetPrefsValue(QStringLiteral("ImportBrujiIgnoreDuplicates"), true, false);
    QVERIFY(writeStore(path(QStringLiteral("Bookpedia/Database.bookpd")), {{"ZTITLE", "VARCHAR"}},
                       {{"Dune"}, {"Emma"}, {"Ulysses"}}));
    const QString endless = path(QStringLiteral("DVDpedia/Database.dvdpd"));
    QVERIFY(QDir().mkpath(QFileInfo(endless).absolutePath()));
    {
        Database db;
        QVERIFY(db.open(endless));
        QVERIFY(db.execute(QStringLiteral("CREATE VIEW ZENTRY AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                          "FROM n) SELECT 'Never' AS ZTITLE FROM n WHERE x < 0")));
    }

    QVERIFY(TestSupport::RunBounded([&] {
        SteppedBrujiImport thread;
        thread.FBookpedia = FolderItem(path(QStringLiteral("Bookpedia/Database.bookpd")));
        thread.FDVDpedia = FolderItem(endless);
        TK3Record held(TK3Record::KindBook);
        held.Title = QStringLiteral("Emma");
        thread.xExistingItemKeys = {ThreadBrujiImport::KeysOf(held)};
        RunAndStopWhenQuiet(thread, QStringLiteral("Importing DVDpedia..."));
        QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
        QCOMPARE(thread.LastMajorStatus, QStringLiteral("Stopping..."));
        QCOMPARE(thread.xNewRecords.size(), 2);
        QCOMPARE(thread.xNewRecords.at(0)->Title, QStringLiteral("Dune"));
        QCOMPARE(thread.xNewRecords.at(1)->Title, QStringLiteral("Ulysses"));
        QCOMPARE(thread.SkippedDuplicates, qint64(1));
    }));
}

void tst_ThreadBrujiImport::storeFailures_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("kind"); // how the store file is made
    QTest::addColumn<QString>("message"); // its first line; empty for no error
    QTest::newRow("missing") << "Bookpedia" << "missing" << "Failed to locate the Bookpedia database.";
    QTest::newRow("missing, Gamepedia") << "Gamepedia" << "missing" << "Failed to locate the Gamepedia database.";
    QTest::newRow("text file") << "DVDpedia" << "text"
                               << "Failed to create an SQL connection to the DVDpedia database.";
    QTest::newRow("locked") << "Gamepedia" << "locked"
                            << "Failed to create an SQL connection to the Gamepedia database.";
    QTest::newRow("no ZENTRY") << "CDpedia" << "other table" << "The chosen file is not a CDpedia 5 database.";
    QTest::newRow("no ZENTRY, DVDpedia") << "DVDpedia" << "other table"
                                         << "The chosen file is not a DVDpedia 5 database.";
    QTest::newRow("empty ZENTRY") << "Gamepedia" << "empty" << "";
    QTest::newRow("named pipe") << "DVDpedia" << "fifo" << "Failed to create an SQL connection to the DVDpedia database.";
    QTest::newRow("journal a named pipe") << "DVDpedia" << "fifo journal"
                                          << "Failed to create an SQL connection to the DVDpedia database.";
}

void tst_ThreadBrujiImport::storeFailures()
{
    QFETCH(QString, store);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QHash<QString, QString> files = {{"Bookpedia", "Database.bookpd"},
                                           {"CDpedia", "Database.cdpd"},
                                           {"DVDpedia", "Database.dvdpd"},
                                           {"Gamepedia", "Database.gamepd"}};
    const QString storePath = path(store + QLatin1Char('/') + files.value(store));
    Database locker;
    if (kind == QLatin1String("text")) {
        QVERIFY(writeFile(storePath, "This is a note about films, not a database.\n"));
    } else if (kind == QLatin1String("other table")) {
        QDir().mkpath(path(store));
        Database db;
        QVERIFY(db.open(storePath));
        QVERIFY(db.execute(QStringLiteral("CREATE TABLE ZOTHER (ZTITLE VARCHAR)")));
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(writeStore(storePath, {{"ZTITLE", "VARCHAR"}}, {}));
    } else if (kind == QLatin1String("locked")) {
        QVERIFY(writeStore(storePath, {{"ZTITLE", "VARCHAR"}}, {{"Held"}}));
        QVERIFY(locker.open(storePath));
        QVERIFY(locker.execute(QStringLiteral("BEGIN EXCLUSIVE")));
    } else if (kind == QLatin1String("fifo")) {
        QDir().mkpath(path(store));
        QCOMPARE(::mkfifo(QFile::encodeName(storePath).constData(), 0600), 0);
    } else if (kind == QLatin1String("fifo journal")) {
        QVERIFY(writeStore(storePath, {{"ZTITLE", "VARCHAR"}}, {{"Held"}}));
        QCOMPARE(::mkfifo(QFile::encodeName(storePath + QStringLiteral("-journal")).constData(), 0600), 0);
    }
    // A first store read well: its items stay when the second fails.
    QVERIFY(writeStore(path(QStringLiteral("Bookpedia/first.bookpd")), {{"ZTITLE", "VARCHAR"}}, {{"Earlier"}}));

    SteppedBrujiImport thread;
    const FolderItem file(storePath);
    if (store == QLatin1String("Bookpedia"))
        thread.FBookpedia = file;
    else
        thread.FBookpedia = FolderItem(path(QStringLiteral("Bookpedia/first.bookpd")));
    if (store == QLatin1String("CDpedia"))
        thread.FCDpedia = file;
    else if (store == QLatin1String("DVDpedia"))
        thread.FDVDpedia = file;
    else if (store == QLatin1String("Gamepedia"))
        thread.FGamepedia = file;
    const auto importAndCheck = [&] {
        run(thread);
        const qsizetype earlier = store == QLatin1String("Bookpedia") ? 0 : 1;
        QCOMPARE(thread.xNewRecords.size(), earlier);
        if (message.isEmpty()) {
            QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
            QCOMPARE(statuses.constLast(), QStringLiteral("Import Complete!"));
            return;
        }
        QVERIFY(thread.HadErrors);
        QCOMPARE(thread.ErrorMessage.split(QLatin1Char('\n')).constFirst(), message);
        QCOMPARE(statuses.constLast(), QStringLiteral("Stopping..."));
        QCOMPARE(progress.constLast(), qint64(0));
    };
    // A named pipe held the import in open() for ever: bounded, in a child process (which does not
    // inherit the lock of the locked store, so that one runs here).
    if (kind.startsWith(QLatin1String("fifo")))
        QVERIFY(TestSupport::RunBounded(importAndCheck));
    else
        importAndCheck();
}

void tst_ThreadBrujiImport::statusesAndProgressFollowTheStores()
{
    for (const QString& name : {QStringLiteral("Bookpedia/Database.bookpd"), QStringLiteral("CDpedia/Database.cdpd")})
        QVERIFY(writeStore(path(name), {{"ZTITLE", "VARCHAR"}}, {{"1"}, {"2"}, {"3"}, {"4"}}));
    SteppedBrujiImport thread;
    thread.FBookpedia = FolderItem(path(QStringLiteral("Bookpedia/Database.bookpd")));
    thread.FCDpedia = FolderItem(path(QStringLiteral("CDpedia/Database.cdpd")));
    run(thread);
    QVERIFY(!thread.HadErrors);
    QCOMPARE(statuses, QStringList({QStringLiteral("Preparing..."), QStringLiteral("Compiling duplicate checker..."),
                                    QStringLiteral("Importing..."), QStringLiteral("Importing Bookpedia..."),
                                    QStringLiteral("Importing CDpedia..."), QStringLiteral("Checking for duplicates..."),
                                    QStringLiteral("Import Complete!")}));
    // Preparing, compiling, importing, then per store its start, its rows and its end.
    QCOMPARE(progress, QList<qint64>({0, 0, 0, 0, 12, 25, 37, 50, 50, 50, 62, 75, 87, 100, 100, 0, 100}));
    QCOMPARE(thread.xNewRecords.size(), 8);
}

void tst_ThreadBrujiImport::stopAtRowTenKeepsTenItems()
{
    QList<QVariantList> rows;
    for (int i = 1; i <= 20; ++i)
        rows.append({QStringLiteral("Movie %1").arg(i)});
    QVERIFY(writeStore(path(QStringLiteral("DVDpedia/Database.dvdpd")), {{"ZTITLE", "VARCHAR"}}, rows));
    QVERIFY(writeStore(path(QStringLiteral("Gamepedia/Database.gamepd")), {{"ZTITLE", "VARCHAR"}}, {{"Never"}}));
    SteppedBrujiImport thread;
    thread.FDVDpedia = FolderItem(path(QStringLiteral("DVDpedia/Database.dvdpd")));
    thread.FGamepedia = FolderItem(path(QStringLiteral("Gamepedia/Database.gamepd")));
    // Row 10 of 20 of the first of two stores hands over 25.
    run(thread, [](ThreadBrujiImport& t) {
        if (t.LastMajorStatus == QLatin1String("Importing DVDpedia...") && t.ProgressValue == 25)
            t.AskedToStop = true;
    });
    QVERIFY(!thread.HadErrors);
    QCOMPARE(thread.xNewRecords.size(), 10);
    QCOMPARE(thread.xNewRecords.constLast()->Title, QStringLiteral("Movie 10"));
    QCOMPARE(thread.LastMajorStatus, QStringLiteral("Stopping..."));
    QVERIFY(!statuses.contains(QStringLiteral("Importing Gamepedia...")));
}

void tst_ThreadBrujiImport::duplicateRules_data()
{
    QTest::addColumn<qint64>("libraryKind");
    QTest::addColumn<QString>("libraryTitle");
    QTest::addColumn<QString>("libraryCodes"); // FIELD=code, several joined by "|"
    QTest::addColumn<qint64>("newKind");
    QTest::addColumn<QString>("newTitle");
    QTest::addColumn<QString>("newCodes");
    QTest::addColumn<bool>("duplicate");
    const qint64 book = TK3Record::KindBook;
    const qint64 movie = TK3Record::KindMovie;
    QTest::newRow("same title") << book << "Dune" << "" << book << "Dune" << "" << true;
    QTest::newRow("title in other case and spacing") << book << "The Left Hand" << "" << book << "  the lefthand " << ""
                                                     << true;
    QTest::newRow("title with other punctuation") << book << "Dune!" << "" << book << "Dune" << "" << false;
    QTest::newRow("same title, other kind") << movie << "Dune" << "" << book << "Dune" << "" << false;
    QTest::newRow("same title, other ISBN") << book << "Dune" << "ISBN=0441172717" << book << "Dune" << "ISBN=0340960191"
                                            << false;
    QTest::newRow("ISBN with hyphens") << book << "Dune" << "ISBN=0306406152" << book << "Other title"
                                       << "ISBN=0-306-40615-2" << true;
    QTest::newRow("title, ISBN only on one side") << book << "Dune" << "ISBN=0441172717" << book << "Dune" << "" << true;
    QTest::newRow("title, codes in different fields") << book << "Dune" << "ISBN=0441172717" << book << "Dune"
                                                      << "EAN=9780441172719" << true;
    QTest::newRow("ISBN against EAN") << book << "A" << "ISBN=9780441172719" << book << "B" << "EAN=9780441172719" << false;
    QTest::newRow("empty title") << book << "" << "" << book << "   " << "" << false;
    QTest::newRow("SKU alone, trimmed, any case") << book << "A" << "SKU=Shelf-7 " << book << "B" << "SKU=shelf7" << true;
    QTest::newRow("MPN alone") << book << "A" << "MPN=X100" << book << "B" << "MPN=x100" << true;
    QTest::newRow("UPC leading zero") << book << "A" << "UPC=012" << book << "B" << "UPC=12" << false;
    QTest::newRow("code with inner spaces") << book << "A" << "SKU=A 1" << book << "B" << "SKU=A1" << true;
    QTest::newRow("same text, other field") << book << "A" << "MPN=X100" << book << "B" << "SKU=X100" << false;
}

void tst_ThreadBrujiImport::duplicateRules()
{
    QFETCH(qint64, libraryKind);
    QFETCH(QString, libraryTitle);
    QFETCH(QString, libraryCodes);
    QFETCH(qint64, newKind);
    QFETCH(QString, newTitle);
    QFETCH(QString, newCodes);
    QFETCH(bool, duplicate);
    const auto keys = [](qint64 kind, const QString& title, const QString& codes) {
        TK3Record item(kind);
        item.Title = title;
        for (const QString& code : codes.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            item.SetText(*TK3Record::PropertyNamed(code.section(QLatin1Char('='), 0, 0)), code.section(QLatin1Char('='), 1));
        return ThreadBrujiImport::KeysOf(item);
    };
    ThreadBrujiImport::DuplicateChecker checker;
    checker.Add(keys(libraryKind, libraryTitle, libraryCodes));
    QCOMPARE(checker.IsDuplicate(keys(newKind, newTitle, newCodes)), duplicate);
}

void tst_ThreadBrujiImport::duplicatesAreLeftOutAndCounted()
{
    QVERIFY(writeStore(path(QStringLiteral("Bookpedia/Database.bookpd")), {{"ZTITLE", "VARCHAR"}, {"ZISBN", "VARCHAR"}},
                       {{"Dune", "0441172717"}, {"Emma", QVariant()}, {"Dune", "0340960191"}, {"Middlemarch", ""}}));
    const auto library = [] {
        QList<std::shared_ptr<TK3Record>> items;
        auto dune = std::make_shared<TK3Record>(TK3Record::KindBook);
        dune->Title = QStringLiteral("Dune");
        dune->ISBN = QStringLiteral("0-441-17271-7");
        auto emma = std::make_shared<TK3Record>(TK3Record::KindMovie);
        emma->Title = QStringLiteral("Emma");
        auto march = std::make_shared<TK3Record>(TK3Record::KindBook);
        march->Title = QStringLiteral("MIDDLEMARCH");
        return QList<std::shared_ptr<TK3Record>>{dune, emma, march};
    }();
    SteppedBrujiImport thread;
    thread.FBookpedia = FolderItem(path(QStringLiteral("Bookpedia/Database.bookpd")));
    thread.xExistingItemKeys = ThreadBrujiImport::KeysOf(library);
    run(thread);
    QStringList kept;
    for (const auto& item : thread.xNewRecords)
        kept.append(item->Title + QLatin1Char(' ') + item->ISBN);
    QCOMPARE(kept, QStringList({QStringLiteral("Emma "), QStringLiteral("Dune 0340960191")}));
    QCOMPARE(thread.SkippedDuplicates, qint64(2));

    // With the setting off every item read stays.
    CorePreferences::SetPrefsValue(QStringLiteral("ImportBrujiIgnoreDuplicates"), false, false);
    SteppedBrujiImport all;
    all.FBookpedia = thread.FBookpedia;
    all.xExistingItemKeys = ThreadBrujiImport::KeysOf(library);
    run(all);
    QCOMPARE(all.xNewRecords.size(), 4);
    QCOMPARE(all.SkippedDuplicates, qint64(0));
}

void tst_ThreadBrujiImport::stopOrFailureStillLeavesOutDuplicates_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("ignoreDuplicates");
    QTest::addColumn<int>("kept");
    QTest::newRow("stopped") << true << true << 9;
    QTest::newRow("stopped, duplicates kept") << true << false << 10;
    // The books of the first store are the library's own, imported before; the second store is no database.
    QTest::newRow("second store failed") << false << true << 0;
    QTest::newRow("second store failed, duplicates kept") << false << false << 12;
}

void tst_ThreadBrujiImport::stopOrFailureStillLeavesOutDuplicates()
{
    QFETCH(bool, stop);
    QFETCH(bool, ignoreDuplicates);
    QFETCH(int, kept);
    CorePreferences::SetPrefsValue(QStringLiteral("ImportBrujiIgnoreDuplicates"), ignoreDuplicates, false);
    QList<QVariantList> rows;
    QList<std::shared_ptr<TK3Record>> library;
    const qint64 kind = stop ? TK3Record::KindMovie : TK3Record::KindBook;
    for (int i = 1; i <= (stop ? 20 : 12); ++i) {
        rows.append({QStringLiteral("Title %1").arg(i)});
        if (!stop || i == 3) {
            library.append(std::make_shared<TK3Record>(kind));
            library.constLast()->Title = QStringLiteral("Title %1").arg(i);
        }
    }
    SteppedBrujiImport thread;
    if (stop) {
        QVERIFY(writeStore(path(QStringLiteral("DVDpedia/Database.dvdpd")), {{"ZTITLE", "VARCHAR"}}, rows));
        thread.FDVDpedia = FolderItem(path(QStringLiteral("DVDpedia/Database.dvdpd")));
    } else {
        QVERIFY(writeStore(path(QStringLiteral("Bookpedia/Database.bookpd")), {{"ZTITLE", "VARCHAR"}}, rows));
        QVERIFY(writeFile(path(QStringLiteral("CDpedia/Database.cdpd")), "Not a database, only some notes.\n"));
        thread.FBookpedia = FolderItem(path(QStringLiteral("Bookpedia/Database.bookpd")));
        thread.FCDpedia = FolderItem(path(QStringLiteral("CDpedia/Database.cdpd")));
    }
    thread.xExistingItemKeys = ThreadBrujiImport::KeysOf(library);
    // Row 10 of 20 of the one store hands over 50.
    run(thread, [](ThreadBrujiImport& t) {
        if (t.LastMajorStatus == QLatin1String("Importing DVDpedia...") && t.ProgressValue == 50)
            t.AskedToStop = true;
    });
    QCOMPARE(thread.HadErrors, !stop);
    QCOMPARE(thread.xNewRecords.size(), qsizetype(kept));
    QCOMPARE(thread.SkippedDuplicates, qint64(ignoreDuplicates ? library.size() : 0));
    // A stop ends the hand-overs: the last status is read from the ended thread.
    QCOMPARE(thread.LastMajorStatus, QStringLiteral("Stopping..."));
    QCOMPARE(thread.ProgressValue, qint64(0));
}

QTEST_MAIN(tst_ThreadBrujiImport)
#include "tst_ThreadBrujiImport.moc"
