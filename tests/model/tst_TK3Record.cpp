#include "Database.h"
#include "DatabaseRow.h"
#include "Dictionary.h"
#include "FolderItem.h"
#include "ExtensionDate.h"
#include "ItemFieldArms.h"
#include "LibraryItemStorage.h"
#include "LocalZone.h"
#include "RowSet.h"
#include "SmartFolderItemQOZ.h"
#include "TK3BorrowRecord.h"
#include "TK3Collection.h"
#include "TK3CollectionCondition.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"
#include "TK3RecordReview.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <cmath>
#include <limits>
#include <utility>
#include <variant>

using ItemList = QList<std::shared_ptr<TK3Record>>;
using Kind = TK3Record::PropertyKind;

namespace {

QImage testImage(int size, QRgb colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    image.setPixel(0, 0, qRgba(1, 2, 3, 255));
    return image;
}

QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// The general forms a loan's and a review's date column were written in, which their writers
// must give character for character.
QString loanDateByFormatter(const QDateTime& value)
{
    return value.date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString reviewDateByFormatter(const QDateTime& value)
{
    const QDateTime local = value.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

// A date of a writer's table, made in the local zone of the test: in local time as a document's
// read makes it (a time the clocks skip is the first moment after the skip), or at an offset.
constexpr int kLocalTime = std::numeric_limits<int>::min();

QDateTime writerValue(const QDate& day, const QTime& time, int offset)
{
    return offset == kLocalTime ? ExtensionDate::LocalMomentOnDay(day, time) : QDateTime(day, time, QTimeZone(offset));
}

// The dates of a row: its own, or with a seed that many dates of years 1 to 9999 at any time of
// day (with its milliseconds), in local time, UTC and at offsets east and west.
QList<QDateTime> writerValues(const QDate& day, const QTime& time, int offset, quint32 seed)
{
    if (seed == 0)
        return {writerValue(day, time, offset)};
    QRandomGenerator rng(seed);
    const QDate first(1, 1, 1);
    const int days = int(first.daysTo(QDate(9999, 12, 31))) + 1;
    const int offsets[] = {kLocalTime, 0, 5 * 3600 + 1800, -10 * 3600, 14 * 3600};
    QList<QDateTime> values;
    for (int i = 0; i < 2000; ++i) {
        const QDate d = first.addDays(rng.bounded(days));
        const QTime t = QTime::fromMSecsSinceStartOfDay(int(rng.bounded(86400000)));
        values.append(writerValue(d, t, offsets[rng.bounded(int(std::size(offsets)))]));
    }
    return values;
}

// Every property of the item set to a value other than its default.
void fillEverything(TK3Record& item, const FolderItem& linkedFile, int seed)
{
    int n = seed;
    for (const TK3Record::Property& p : TK3Record::Properties()) {
        ++n;
        if (p.name == u"RecordType" || p.name == u"UniqueID")
            continue;
        const QVariant member = item.PropertyValue(p);
        switch (p.kind) {
        case Kind::Text:
            item.SetText(p, p.name + QStringLiteral(" ✓ value\nline ") + QString::number(n));
            break;
        case Kind::Integer:
            item.Edit<qint64>(p) = (n % 2 ? -1 : 1) * (qint64(1) << 40) * n;
            break;
        case Kind::SortDirection:
            item.Edit<qint64>(p) = n % 2 ? TK3Record::SortDescending : TK3Record::SortAscending;
            break;
        case Kind::Number:
            item.Edit<double>(p) = n / 3.0 + 0.1;
            break;
        case Kind::Single:
            item.Edit<float>(p) = 4.3f + n;
            break;
        case Kind::Flag:
            item.Edit<bool>(p) = true;
            break;
        case Kind::Date:
            item.Edit<QDateTime>(p) =
                QDateTime(QDate(1990 + n % 30, 1 + n % 12, 1 + n % 28), QTime(n % 24, n % 60, (n * 7) % 60, 250),
                          QTimeZone((n % 2 ? 1 : -1) * (5 * 3600 + 1800)));
            break;
        case Kind::Picture:
            item.Edit<EncodedPicture>(p) = testImage(16, qRgba(n % 256, 20, 30, 255));
            break;
        case Kind::FileReference:
            item.Edit<std::shared_ptr<SmartFolderItemQOZ>>(p) =
                SmartFolderItemQOZ::Create(linkedFile);
            break;
        default:
            break;
        }
    }
    item.Credits = {TK3RecordCredits("Ann", "Director"), TK3RecordCredits("Bo", ""), TK3RecordCredits("Ann", "Director")};
    TK3RecordReview review;
    review.Content = "Good";
    review.ReviewDate = QDateTime(QDate(2020, 2, 29), QTime(13, 14, 15), QTimeZone(-7 * 3600));
    review.Rating = 3.25;
    item.ProductReviews = {review, TK3RecordReview()};
    item.AdditionalValues = {TK3RecordAdditionalValue("Shelf", "B4"), TK3RecordAdditionalValue()};
    item.z_MiscellaneousItemsCustomFields = {TK3RecordAdditionalValue("Colour", "red")};
    TK3RecordMusicTrack track;
    track.Name = "One";
    track.Duration = 3 + 20.0 / 60;
    track.EditExtras().Link = SmartFolderItemQOZ::Create(linkedFile);
    TK3RecordMusicTrack second;
    second.Name = "Two";
    second.Number = 2;
    item.z_MusicTracks = {track, second};
}

bool storedFor(const TK3Record::Property& p, qint64 recordType)
{
    return p.typeCode != 0 && (p.recordType == -1 || p.recordType == recordType);
}

QVariant comparable(const TK3Record& item, const TK3Record::Property& p)
{
    const QVariant v = item.PropertyValue(p);
    switch (p.kind) {
    case Kind::Date:
        return v.isValid() ? QVariant(v.toDateTime().toSecsSinceEpoch()) : QVariant();
    case Kind::Picture:
        return v.isValid() ? QVariant(v.value<EncodedPicture>().image().convertToFormat(QImage::Format_ARGB32)) : QVariant();
    case Kind::FileReference:
        return v.isValid() ? QVariant(v.value<std::shared_ptr<SmartFolderItemQOZ>>()->GetXML()) : QVariant();
    default:
        return v;
    }
}

// The address of each property's named field, to check that the table reaches that very field.
using FieldAddress = const void* (*)(const TK3Record&);
const QHash<QString, FieldAddress>& namedFields()
{
#define ITEM(f) {QStringLiteral(#f), [](const TK3Record& r) -> const void* { return &r.f; }}
#define IN(block, f) {QStringLiteral(#f), [](const TK3Record& r) -> const void* { return &r.block().f; }}
    static const QHash<QString, FieldAddress> fields{
        ITEM(UniqueID), ITEM(RecordType), IN(Extras, Legacy_UniqueID), ITEM(DateAdded), ITEM(LastUsed), ITEM(WasLastImport),
        ITEM(WasInTrash), ITEM(Wanted), IN(Extras, TemporaryQuorvelData), ITEM(Title), ITEM(Summary), ITEM(AdditionalNotes),
        ITEM(Genre), ITEM(Series), ITEM(NumberInSeries), ITEM(Collection), ITEM(Awards), ITEM(Country), ITEM(Languages),
        ITEM(Condition), ITEM(Location), ITEM(MediaFormat), ITEM(RatingPersonal), ITEM(Quantity), ITEM(Rental), ITEM(URL),
        IN(Extras, SerialNumber), ITEM(ProductImage), ITEM(ArtworkURL), ITEM(LinkToFile), ITEM(EAN), ITEM(ISBN), ITEM(ISBN13),
        ITEM(UPC), ITEM(MPN), ITEM(SKU), ITEM(ListPrice), ITEM(ListPriceCurrency), ITEM(NewValue), ITEM(NewValueCurrency),
        ITEM(UsedValue), ITEM(UsedValueCurrency), ITEM(PurchasedDate), ITEM(PurchasedFrom), ITEM(PurchasePrice),
        ITEM(PurchasePriceCurrency), IN(Extras, PurchaseURL), ITEM(Credits), IN(Extras, CreditsSortColumn), IN(Extras, CreditsSortDirection),
        ITEM(ProductReviews), IN(Extras, ReviewSortColumn), IN(Extras, ReviewSortDirection), ITEM(AdditionalValues),
        IN(Extras, AdditionalValuesSortColumn), IN(Extras, AdditionalValuesSortDirection), ITEM(z_MiscellaneousItemsCustomFields),
        ITEM(z_MusicTracks),
        IN(Sale, SaleStatus), IN(Sale, SaleDate), IN(Sale, SalePrice), IN(Sale, SalePriceCurrency), IN(Sale, SaleLocation),
        IN(Sale, SaleTransactionID), IN(Sale, SaleURL), IN(Sale, SaleBuyerName), IN(Sale, SaleBuyerAddress),
        IN(Sale, SaleBuyerEMail), IN(Sale, SaleBuyerPhone),
        IN(Music, z_MusicTracksSortColumn), IN(Music, z_MusicTracksSortDirection), IN(Music, z_MusicTracksColumnWidths),
        IN(Book, z_BookAuthor), IN(Book, z_BookCopyright), IN(Book, z_BookCurrentPage), IN(Book, z_BookDeweyDecimal),
        IN(Book, z_BookEdition), IN(Book, z_BookEditor), IN(Book, z_BookFirstRead), IN(Book, z_BookIllustrator),
        IN(Book, z_BookLCCN), IN(Book, z_BookPages), IN(Book, z_BookPlacePublished), IN(Book, z_BookPublisher),
        IN(Book, z_BookReadingLevel), IN(Book, z_BookReleasePublication), IN(Book, z_BookSigned), IN(Book, z_BookTranslator),
        IN(Electronics, z_HardwareBrand), IN(Electronics, z_HardwareDimHeight), IN(Electronics, z_HardwareDimLength),
        IN(Electronics, z_HardwareDimWeight), IN(Electronics, z_HardwareDimWidth), IN(Electronics, z_HardwareFeatures),
        IN(Electronics, z_HardwareMainColor), IN(Electronics, z_HardwareManufacturer), IN(Electronics, z_HardwarePlatform),
        IN(Electronics, z_HardwareReleased), IN(Electronics, z_HardwareWarranty),
        IN(Miscellaneous, z_MiscellaneousItemsReleased),
        IN(Movie, z_MovieAspectRatio), IN(Movie, z_MovieAudioFormat), IN(Movie, z_MovieCinematographer),
        IN(Movie, z_MovieComposer), IN(Movie, z_MovieContentRating), IN(Movie, z_MovieDirector), IN(Movie, z_MovieDiscCount),
        IN(Movie, z_MovieDuration), IN(Movie, z_MovieFeatures), IN(Movie, z_MoviePictureFormat), IN(Movie, z_MovieRegionCode),
        IN(Movie, z_MovieReleaseHome), IN(Movie, z_MovieReleaseTheatre), IN(Movie, z_MovieStars), IN(Movie, z_MovieStudio),
        IN(Movie, z_MovieSubtitleLanguages), IN(Movie, z_MovieVideoFormat),
        IN(Music, z_MusicArtist), IN(Music, z_MusicAudioFormat), IN(Music, z_MusicComposer), IN(Music, z_MusicConductor),
        IN(Music, z_MusicDiscCount), IN(Music, z_MusicDuration), IN(Music, z_MusicLabel), IN(Music, z_MusicMixer),
        IN(Music, z_MusicOrchestra), IN(Music, z_MusicProducer), IN(Music, z_MusicReleaseAgain),
        IN(Music, z_MusicReleaseOriginal), IN(Music, z_MusicSpecialRemarks),
        IN(Software, z_SoftwareASR), IN(Software, z_SoftwareDeveloper), IN(Software, z_SoftwareDeveloperEMail),
        IN(Software, z_SoftwareDeveloperURL), IN(Software, z_SoftwareFeatures), IN(Software, z_SoftwareLicenseKey),
        IN(Software, z_SoftwareLicenseType), IN(Software, z_SoftwarePlatform), IN(Software, z_SoftwarePublisher),
        IN(Software, z_SoftwareReleased), IN(Software, z_SoftwareVersion),
        IN(VideoGame, z_VideoGameAchievements), IN(VideoGame, z_VideoGameASR), IN(VideoGame, z_VideoGameBestTime),
        IN(VideoGame, z_VideoGameCheats), IN(VideoGame, z_VideoGameCompleted), IN(VideoGame, z_VideoGameDeveloper),
        IN(VideoGame, z_VideoGameDeveloperEMail), IN(VideoGame, z_VideoGameDeveloperURL),
        IN(VideoGame, z_VideoGameDifficulty), IN(VideoGame, z_VideoGameESRB), IN(VideoGame, z_VideoGameFeatures),
        IN(VideoGame, z_VideoGameHighScore), IN(VideoGame, z_VideoGameLicenseKey), IN(VideoGame, z_VideoGameLicenseType),
        IN(VideoGame, z_VideoGameMultiplayerMode), IN(VideoGame, z_VideoGameNowPlaying),
        IN(VideoGame, z_VideoGameNumberPlayers), IN(VideoGame, z_VideoGamePlatform), IN(VideoGame, z_VideoGamePublisher),
        IN(VideoGame, z_VideoGameReleased), IN(VideoGame, z_VideoGameSpecialEdition),
    };
#undef ITEM
#undef IN
    return fields;
}

TK3Record::Block blockOf(const TK3Record::Property& p)
{
    return std::visit([](auto ref) { return ref.block; }, p.member);
}

// The blocks an item holds, as a bit set by block number.
int heldBlocks(const TK3Record& item)
{
    int held = 0;
    for (int b = 1; b <= TK3Record::kBlockCount; ++b)
        if (item.HasBlock(TK3Record::Block(b)))
            held |= 1 << b;
    return held;
}

} // namespace

class tst_TK3Record : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir mDir;
    FolderItem mLinked;

    // Saves the items as a document file and opens it again: what a user gets after reopening.
    ItemList saveAndReopen(const ItemList& items, bool* needsRepair = nullptr)
    {
        return reopen(saveDocument(items), needsRepair);
    }

    // Saves the items as a new document file; its path.
    QString saveDocument(const ItemList& items)
    {
        const QString path = mDir.filePath(QStringLiteral("library-%1.tk3").arg(QRandomGenerator::global()->generate()));
        {
            TK3DatabaseQOZ db;
            if (!db.SetupDatabase())
                qFatal("schema");
            db.TransactionBegin();
            QString message;
            if (!LibraryItemStorage::SaveItems(db, items, &message))
                qFatal("save failed: %s", qPrintable(message));
            db.TransactionCommit();
            if (!db.SaveAndCloseDatabase(false, FolderItem(path), QString(), true))
                qFatal("save and close failed");
        }
        return path;
    }

    ItemList reopen(const QString& path, bool* needsRepair = nullptr)
    {
        TK3DatabaseQOZ db;
        if (db.LoadFile(FolderItem(path), QString()) != 0 || !db.SetupDatabase())
            qFatal("reopen failed");
        return LibraryItemStorage::LoadItems(db, needsRepair);
    }

    static std::shared_ptr<TK3Record> makeItem(qint64 kind, const QString& uid)
    {
        auto item = std::make_shared<TK3Record>(kind);
        item->UniqueID = uid;
        return item;
    }

    // The ItemFields rows written for the item, as "Name|Type|Value" in write order.
    static QStringList fieldRows(TK3Record& item, bool* ok = nullptr)
    {
        TK3DatabaseQOZ db;
        db.SetupDatabase();
        const bool written = item.ExportAsDBRecord_Fields(db);
        if (ok)
            *ok = written;
        QStringList rows;
        for (RowSet rs = db.WorkingDatabase->select("SELECT * FROM ItemFields ORDER BY RawID"); !rs.atEnd(); rs.next())
            rows << rs.text("Name") + '|' + rs.text("Type") + '|' + rs.text("Value");
        return rows;
    }

private slots:
    void initTestCase()
    {
        qputenv("TZ", "America/New_York");
        tzset();
        QVERIFY(mDir.isValid());
        const QString path = mDir.filePath(QStringLiteral("linked file.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        mLinked = FolderItem(path);
    }

    void propertyTable()
    {
        const auto& all = TK3Record::Properties();
        QCOMPARE(all.size(), 162);
        qsizetype stored = 0;
        for (const auto& p : all) {
            if (p.typeCode != 0)
                ++stored;
            QCOMPARE(TK3Record::PropertyNamed(p.name.toUpper()), &p);
        }
        QCOMPARE(stored, 153);
        QCOMPARE(TK3Record::StoredGroup(-1).size(), 60);
        const QList<QPair<qint64, int>> sizes{{1, 16}, {4, 11}, {7, 1}, {0, 17}, {3, 16}, {5, 11}, {6, 21}, {2, 0}, {9, 0}};
        for (const auto& [kind, size] : sizes)
            QCOMPARE(TK3Record::StoredGroup(kind).size(), size);
        QCOMPARE(TK3Record::StoredPropertyNamed("propertiessortcolumn")->name, QStringLiteral("AdditionalValuesSortColumn"));
        QVERIFY(!TK3Record::StoredPropertyNamed("AdditionalValuesSortColumn"));
        QVERIFY(!TK3Record::StoredPropertyNamed("UniqueID"));
        QVERIFY(!TK3Record::PropertyNamed("NoSuchField"));
    }

    void constructorKind_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<qint64>("kind");
        for (qint64 k : {0, 1, 3, 4, 5, 6, 7})
            QTest::addRow("%lld", k) << k << k;
        QTest::newRow("2") << qint64(2) << qint64(0);
        QTest::newRow("-1") << qint64(-1) << qint64(0);
        QTest::newRow("8") << qint64(8) << qint64(0);
    }

    void constructorKind()
    {
        QFETCH(qint64, code);
        QFETCH(qint64, kind);
        QCOMPARE(TK3Record(code).RecordType, kind);
    }

    void newItemDefaults()
    {
        const QDateTime before = QDateTime::currentDateTime();
        const TK3Record item(5);
        QVERIFY(item.DateAdded >= before && item.DateAdded <= QDateTime::currentDateTime());
        QCOMPARE(item.Quantity, qint64(1));
        QVERIFY(item.Extras().TemporaryQuorvelData.isEmpty());
        const TK3Record defaults(0);
        for (const auto& p : TK3Record::Properties()) {
            if (p.name == u"DateAdded" || p.name == u"Quantity" || p.name == u"RecordType")
                continue;
            const QVariant v = item.PropertyValue(p);
            switch (p.kind) {
            case Kind::Text: QVERIFY2(v.toString().isEmpty(), qPrintable(p.name)); break;
            case Kind::Integer:
            case Kind::SortDirection:
            case Kind::Number:
            case Kind::Single: QVERIFY2(v.toDouble() == 0, qPrintable(p.name)); break;
            case Kind::Flag: QVERIFY2(!v.toBool(), qPrintable(p.name)); break;
            case Kind::Date:
            case Kind::Picture:
            case Kind::FileReference: QVERIFY2(!v.isValid(), qPrintable(p.name)); break;
            default: break;
            }
        }
        QVERIFY(item.Credits.isEmpty() && item.ProductReviews.isEmpty() && item.AdditionalValues.isEmpty()
                && item.z_MiscellaneousItemsCustomFields.isEmpty() && item.z_MusicTracks.isEmpty());
    }

    void copyIsIndependent()
    {
        TK3Record item(3);
        fillEverything(item, mLinked, 1);
        item.EditExtras().TemporaryQuorvelData.insert("k", 1);
        const TK3Record copy(item);
        QVERIFY(copy.Extras().TemporaryQuorvelData.isEmpty());
        for (const auto& p : TK3Record::Properties()) {
            if (p.kind != Kind::Dictionary)
                QVERIFY2(comparable(copy, p) == comparable(item, p), qPrintable(p.name));
        }
        QVERIFY(copy.LinkToFile.get() != item.LinkToFile.get());
        QVERIFY(copy.z_MusicTracks.at(0).Extras().Link.get() != item.z_MusicTracks.at(0).Extras().Link.get());
        QCOMPARE(copy.Credits, item.Credits);

        // A source without a date added gives a copy added at the moment of copying.
        TK3Record undated(1);
        undated.DateAdded = QDateTime();
        const QDateTime before = QDateTime::currentDateTime();
        const TK3Record undatedCopy(undated);
        QVERIFY(undatedCopy.DateAdded.isValid());
        QVERIFY(undatedCopy.DateAdded >= before.addSecs(-1));
        QVERIFY(undatedCopy.DateAdded <= QDateTime::currentDateTime().addSecs(1));
        TK3Record assigned(1);
        assigned = undated;
        QVERIFY(assigned.DateAdded.isValid());
    }

    void copyKeepsEveryBlock()
    {
        // Every field of every kind set, the blocks included; a copy and an assignment keep them all
        // and share nothing the original can change afterwards.
        TK3Record item(1);
        fillEverything(item, mLinked, 7);
        TK3Record assigned(4);
        assigned.EditElectronics().z_HardwareBrand = QStringLiteral("gone");
        assigned = item;
        const TK3Record copy(item);
        for (const TK3Record* other : std::initializer_list<const TK3Record*>{&copy, &assigned}) {
            QCOMPARE(heldBlocks(*other), heldBlocks(item));
            for (const auto& p : TK3Record::Properties())
                if (p.kind != Kind::Dictionary)
                    QVERIFY2(comparable(*other, p) == comparable(item, p), qPrintable(p.name));
        }
        const QString author = item.Book().z_BookAuthor;
        QVERIFY(!author.isEmpty());
        item.EditBook().z_BookAuthor = QStringLiteral("changed");
        item.EditSale().SalePrice = -1;
        item.EditVideoGame().z_VideoGameCompleted = false;
        QCOMPARE(copy.Book().z_BookAuthor, author);
        QCOMPARE(assigned.Book().z_BookAuthor, author);
        QVERIFY(copy.Sale().SalePrice > 0 && assigned.Sale().SalePrice > 0);
        QVERIFY(copy.VideoGame().z_VideoGameCompleted && assigned.VideoGame().z_VideoGameCompleted);
        QVERIFY(&copy.Book() != &item.Book());

        // An item without blocks assigned over one with blocks leaves none behind.
        assigned = TK3Record(1);
        QCOMPARE(heldBlocks(assigned), 0);
        QVERIFY(assigned.Book().z_BookAuthor.isEmpty());
        QVERIFY(assigned.Electronics().z_HardwareBrand.isEmpty());
    }

    void absentBlockReadsDefault()
    {
        const TK3Record item(1);
        QCOMPARE(heldBlocks(item), 0);
        for (const auto& p : TK3Record::Properties()) {
            if (blockOf(p) == TK3Record::Block::Item)
                continue;
            const QVariant value = item.PropertyValue(p);
            switch (p.kind) {
            case Kind::Text: QVERIFY2(item.GetText(p).isNull(), qPrintable(p.name)); break;
            case Kind::Integer:
            case Kind::SortDirection: QVERIFY2(item.Get<qint64>(p) == 0, qPrintable(p.name)); break;
            case Kind::Number: QVERIFY2(item.Get<double>(p) == 0, qPrintable(p.name)); break;
            case Kind::Flag: QVERIFY2(!item.Get<bool>(p), qPrintable(p.name)); break;
            case Kind::Date: QVERIFY2(!item.Get<QDateTime>(p).isValid() && !value.isValid(), qPrintable(p.name)); break;
            case Kind::Dictionary: QVERIFY2(item.Get<Dictionary>(p).isEmpty(), qPrintable(p.name)); break;
            default: QFAIL(qPrintable(p.name + " of an unexpected kind in a block"));
            }
        }
        QVERIFY(item.Movie().z_MovieDirector.isEmpty());
        QCOMPARE(item.Sale().SaleStatus, qint64(0));
        QVERIFY(!item.Music().z_MusicReleaseAgain.isValid());
        // Reading made no block, and neither does writing the item out.
        QCOMPARE(heldBlocks(item), 0);
        TK3Record saved(item);
        QVERIFY(fieldRows(saved).size() > 0);
        QCOMPARE(heldBlocks(saved), 0);
    }

    void propertyReachesNamedField_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto& p : TK3Record::Properties())
            QTest::newRow(qPrintable(p.name)) << p.name;
    }

    void propertyReachesNamedField()
    {
        QFETCH(QString, name);
        const TK3Record::Property* p = TK3Record::PropertyNamed(name);
        QVERIFY(p);
        QVERIFY2(namedFields().contains(name), "the test lacks this field");
        // An item of another kind than the field's: a field of a block it lacks is set and read
        // back through the table and by its name.
        TK3Record item(p->recordType == TK3Record::KindMiscellaneous ? TK3Record::KindMovie : TK3Record::KindMiscellaneous);
        const TK3Record::Block block = blockOf(*p);
        QVERIFY(!item.HasBlock(block) || block == TK3Record::Block::Item);
        const void* read = std::visit([&item](auto ref) -> const void* { return &std::as_const(item).Get(ref); }, p->member);
        QVERIFY(!item.HasBlock(block) || block == TK3Record::Block::Item);
        const void* written = std::visit([&item](auto ref) -> const void* { return &item.Edit(ref); }, p->member);
        QVERIFY(item.HasBlock(block));
        QCOMPARE(heldBlocks(item), block == TK3Record::Block::Item ? 0 : 1 << int(block));
        QCOMPARE(written, namedFields().value(name)(item));
        QCOMPARE(std::visit([&item](auto ref) -> const void* { return &std::as_const(item).Get(ref); }, p->member), written);
        if (block != TK3Record::Block::Item)
            QVERIFY(read != written); // the shared defaults until then
        // The kind-specific fields lie in their kind's block, the sale fields in theirs.
        static const QHash<QString, TK3Record::Block> prefixes{
            {"z_Book", TK3Record::Block::Book},       {"z_Hardware", TK3Record::Block::Electronics},
            {"z_Movie", TK3Record::Block::Movie},     {"z_MusicTracks", TK3Record::Block::Music},
            {"z_Music", TK3Record::Block::Music},     {"z_Software", TK3Record::Block::Software},
            {"z_VideoGame", TK3Record::Block::VideoGame}, {"Sale", TK3Record::Block::Sale},
            {"z_MiscellaneousItemsReleased", TK3Record::Block::Miscellaneous}, {"Legacy_UniqueID", TK3Record::Block::Extras},
            {"TemporaryQuorvelData", TK3Record::Block::Extras}, {"SerialNumber", TK3Record::Block::Extras},
            {"PurchaseURL", TK3Record::Block::Extras}, {"CreditsSort", TK3Record::Block::Extras},
            {"ReviewSort", TK3Record::Block::Extras}, {"AdditionalValuesSort", TK3Record::Block::Extras}};
        TK3Record::Block expected = TK3Record::Block::Item;
        for (auto it = prefixes.begin(); it != prefixes.end(); ++it)
            if (name.startsWith(it.key()) && !(name == u"z_MusicTracks"))
                expected = it.value();
        QCOMPARE(int(block), int(expected));

        // A text property, whichever type holds it, is written and read back the same through
        // every path that works on fields by key: none reads it as the other type.
        if (p->kind != Kind::Text)
            return;
        const qint64 ownKind = TK3Record::IsRecordKind(p->recordType) ? p->recordType : TK3Record::KindBook;
        bool searched = false;
        for (const auto& entry : ItemFieldArms::SearchArms(ownKind))
            searched = searched || entry.first == name;
        // Latin text (held as UTF-8 where held compactly) and mostly Japanese text (as UTF-16).
        for (const QString& value : {QStringLiteral("Zoë's ✓ %1 note").arg(name), QStringLiteral("東京物語の感想 %1").arg(name)}) {
            auto own = makeItem(ownKind, QStringLiteral("text-path"));
            own->SetText(*p, value);
            QCOMPARE(own->GetText(*p), value);
            QVERIFY(!own->TextIsEmpty(*p));
            QCOMPARE(own->PropertyValue(*p).toString(), value);
            QCOMPARE(TK3Record(*own).GetText(*p), value);
            const TK3FieldValue shown = own->GetDataProviderValueAsClass(false, nullptr, name);
            const bool shownAsStored = shown.RawValue.typeId() == QMetaType::QString && shown.RawValue.toString() == value;
            // The quick search finds it (letter case ignored) exactly where it searches the field.
            QCOMPARE(own->ContainsString(value.toUpper()), searched);
            QCOMPARE(own->ContainsString(QStringLiteral("✓ absent")), false);
            if (shownAsStored) {
                QCOMPARE(shown.DisplayValue, value);
                TK3Collection smart(QStringLiteral("smart"));
                smart.SmartCollection = true;
                smart.Conditions = {TK3CollectionCondition(name, TK3CollectionCondition::Contains, value.mid(2, 5)),
                                    TK3CollectionCondition(name, TK3CollectionCondition::Is, value)};
                QVERIFY(own->ItemMatchesCriteria(nullptr, smart));
            }
            if (p->storedName.isEmpty())
                continue;
            QString stored;
            QVERIFY(own->StoredFieldText(*p, stored));
            QCOMPARE(stored, value);
            QVERIFY(fieldRows(*own).contains(p->storedName + QStringLiteral("|8|") + value));
            const ItemList back = saveAndReopen({own});
            QCOMPARE(back.size(), 1);
            QCOMPARE(back.at(0)->GetText(*p), value);
            own->SetSingleFieldValue(p->storedName, QStringLiteral("set by key"));
            QCOMPARE(own->GetText(*p), QStringLiteral("set by key"));
            own->SetText(*p, QString());
            QVERIFY(own->TextIsEmpty(*p));
            QVERIFY(own->GetText(*p).isEmpty());
            QVERIFY(!own->StoredFieldText(*p, stored));
        }
    }

    // Bytes that are not valid UTF-8 in a document's compactly held texts, long and short (short
    // ones are shared between items as read), read as QString::fromUtf8 reads them (each bad
    // sequence one U+FFFD), and are saved back as that text: the same as for every other text.
    void invalidUtf8ReadAsReplacement_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("latin1") << QByteArray("caf\xE9 cr\xE8me, a long summary");
        QTest::newRow("truncated") << QByteArray("ends in the middle \xE6\x9D");
        QTest::newRow("encoded surrogate") << QByteArray("x\xED\xA0\x80y");
        QTest::newRow("japanese with a bad byte") << QByteArray("\xE6\x9D\xB1\xFF\xE4\xBA\xAC\xE6\x9D\xB1");
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF" "starts with a mark");
    }
    void invalidUtf8ReadAsReplacement()
    {
        QFETCH(QByteArray, bytes);
        const QString expected = QString::fromUtf8(bytes);
        auto item = makeItem(TK3Record::KindBook, QStringLiteral("bad-bytes"));
        item->Summary = QStringLiteral("s");
        item->AdditionalNotes = QStringLiteral("n");
        item->URL = QStringLiteral("u");
        item->ArtworkURL = QStringLiteral("a");
        item->Genre = QStringLiteral("g");
        item->EAN = QStringLiteral("e");
        item->EditBook().z_BookAuthor = QStringLiteral("b");
        item->EditSale().SaleBuyerName = QStringLiteral("s");
        TK3RecordReview review;
        review.Content = QStringLiteral("c");
        item->ProductReviews = {review};
        // A document written, then changed by hand.
        QString path = saveDocument({item});
        {
            Database raw;
            QVERIFY(raw.open(path));
            QVERIFY(raw.execute(QStringLiteral("UPDATE ItemFields SET Value = CAST(? AS TEXT) WHERE Name IN "
                                               "('Summary', 'AdditionalNotes', 'URL', 'ArtworkURL', 'Genre', 'EAN', "
                                               "'z_BookAuthor', 'SaleBuyerName')"),
                                {bytes}));
            QVERIFY(raw.execute(QStringLiteral("UPDATE ItemReviews SET Content = CAST(? AS TEXT)"), {bytes}));
        }
        const ItemList read = reopen(path);
        QCOMPARE(read.size(), 1);
        const TK3Record& back = *read.at(0);
        for (const CompactText* text : {&back.Summary, &back.AdditionalNotes, &back.URL, &back.ArtworkURL,
                                        &back.Genre, &back.EAN, &back.Book().z_BookAuthor, &back.Sale().SaleBuyerName,
                                        &back.ProductReviews.at(0).Content})
            QCOMPARE(text->toString(), expected);
        // Saved again: the text as read, in UTF-8.
        path = saveDocument(read);
        Database raw;
        QVERIFY(raw.open(path));
        RowSet rows = raw.select(QStringLiteral("SELECT CAST(Value AS BLOB) FROM ItemFields WHERE Name IN "
                                                "('Summary', 'AdditionalNotes', 'URL', 'ArtworkURL', 'Genre', 'EAN', "
                                                "'z_BookAuthor', 'SaleBuyerName') UNION ALL "
                                                "SELECT CAST(Content AS BLOB) FROM ItemReviews"));
        int count = 0;
        for (; !rows.atEnd(); rows.next(), ++count)
            QCOMPARE(rows.blob(0), expected.toUtf8());
        QCOMPARE(count, 9);
    }

    void otherKindFieldOnItem()
    {
        // A movie field set on a book (as a single field value, an import or a bulk edit does)
        // makes the movie block and reads back; the book is saved as before: its own and the
        // general fields, the sale fields among them, and no other kind's.
        auto book = makeItem(1, QStringLiteral("book"));
        book->SetSingleFieldValue(QStringLiteral("z_MovieDirector"), QStringLiteral("Agnès Varda"));
        book->SetSingleFieldValue(QStringLiteral("SalePrice"), 12.5);
        book->EditBook().z_BookAuthor = QStringLiteral("山田 太郎");
        QCOMPARE(book->Movie().z_MovieDirector, QStringLiteral("Agnès Varda"));
        QVERIFY(book->HasBlock(TK3Record::Block::Movie));
        QCOMPARE(book->Sale().SalePrice, 12.5);
        const QStringList rows = fieldRows(*book);
        QVERIFY(!rows.join('\n').contains(QStringLiteral("Varda")));
        const ItemList back = saveAndReopen({book});
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.at(0)->Book().z_BookAuthor, QStringLiteral("山田 太郎"));
        QCOMPARE(back.at(0)->Sale().SalePrice, 12.5);
        QVERIFY(back.at(0)->Movie().z_MovieDirector.isEmpty());
        QCOMPARE(heldBlocks(*back.at(0)), (1 << int(TK3Record::Block::Book)) | (1 << int(TK3Record::Block::Sale)));
        // A reopened item without sale or kind fields holds no block at all.
        const ItemList plain = saveAndReopen({makeItem(6, QStringLiteral("game"))});
        QCOMPARE(heldBlocks(*plain.at(0)), 0);
    }

    void setupFinalDict_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("text to quantity") << "Quantity" << QVariant("12abc") << "Quantity" << QVariant(qint64(12));
        QTest::newRow("no number") << "quantity" << QVariant("abc") << "Quantity" << QVariant(qint64(0));
        QTest::newRow("fraction") << "Quantity" << QVariant(-2.9) << "Quantity" << QVariant(qint64(-2));
        QTest::newRow("big text") << "z_BookPages" << QVariant("9007199254740993") << "z_BookPages"
                                  << QVariant(qint64(9007199254740993LL));
        QTest::newRow("yes") << "Rental" << QVariant("yes") << "Rental" << QVariant(true);
        QTest::newRow("one") << "Rental" << QVariant("1") << "Rental" << QVariant(true);
        QTest::newRow("no") << "Rental" << QVariant("no") << "Rental" << QVariant(false);
        QTest::newRow("off") << "Rental" << QVariant("off") << "Rental" << QVariant(false);
        QTest::newRow("zero") << "Rental" << QVariant("0") << "Rental" << QVariant(false);
        QTest::newRow("empty flag") << "Rental" << QVariant("") << "Rental" << QVariant(false);
        QTest::newRow("nothing to text") << "Title" << QVariant() << "Title" << QVariant(QString());
        QTest::newRow("number to text") << "Title" << QVariant(qint64(42)) << "Title" << QVariant("42");
        QTest::newRow("direction -1") << "PropertiesSortDirection" << QVariant("-1") << "AdditionalValuesSortDirection"
                                      << QVariant(qint64(-1));
        QTest::newRow("direction 2") << "PropertiesSortDirection" << QVariant(qint64(2))
                                     << "AdditionalValuesSortDirection" << QVariant(qint64(0));
        QTest::newRow("stored name only") << "AdditionalValuesSortColumn" << QVariant(qint64(3))
                                          << "AdditionalValuesSortColumn" << QVariant(qint64(0));
        QTest::newRow("identity not set") << "UniqueID" << QVariant("other") << "UniqueID" << QVariant("mine");
        QTest::newRow("single text") << "RatingPersonal" << QVariant("4.5 stars") << "RatingPersonal" << QVariant(4.5f);
        QTest::newRow("number text") << "ListPrice" << QVariant("12.25") << "ListPrice" << QVariant(12.25);
        QTest::newRow("date text") << "SaleDate" << QVariant("2013-10-12T10:05:09+02:00") << "SaleDate"
                                   << QVariant(QDateTime(QDate(2013, 10, 12), QTime(8, 5, 9), QTimeZone::utc()).toSecsSinceEpoch());
        QTest::newRow("bad date clears") << "DateAdded" << QVariant("") << "DateAdded" << QVariant();
        QTest::newRow("picture untouched by text") << "ProductImage" << QVariant("x") << "ProductImage" << QVariant();
    }

    void setupFinalDict()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        TK3Record item(0);
        item.UniqueID = "mine";
        item.LoadFromDBRecord_SetupFinalDict(Dictionary{{key, value}}, false);
        const TK3Record::Property* p = TK3Record::PropertyNamed(property);
        QVERIFY(p);
        QCOMPARE(comparable(item, *p), expected);
        QVERIFY(item.AdditionalValues.isEmpty());
    }

    void setupFinalDictKeepsUnmatched()
    {
        TK3Record item(0);
        item.AdditionalValues.append(TK3RecordAdditionalValue("First", "1"));
        const Dictionary dict{{"Shelf", "B4"}, {"Title", "T"}, {"Legacy_UniqueID", qint64(7)}};
        item.LoadFromDBRecord_SetupFinalDict(dict, true);
        QCOMPARE(item.Title, QStringLiteral("T"));
        QCOMPARE(item.Extras().Legacy_UniqueID, qint64(0));
        QCOMPARE(item.AdditionalValues,
                 (QList<TK3RecordAdditionalValue>{{"First", "1"}, {"Shelf", "B4"}, {"Legacy_UniqueID", "7"}}));
        TK3Record other(0);
        other.LoadFromDBRecord_SetupFinalDict(dict, false);
        QVERIFY(other.AdditionalValues.isEmpty());
    }

    void fieldRowTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type"); // the Type cell as SQL writes it; empty: the table has no Type column
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        const QDateTime added(QDate(2001, 2, 3), QTime(4, 5, 6), QTimeZone::utc());
        QTest::newRow("type 2") << "Quantity" << "2" << QVariant("5") << QVariant(qint64(5));
        QTest::newRow("type 3") << "SaleStatus" << "3" << QVariant("-3") << QVariant(qint64(-3));
        QTest::newRow("type 7") << "LastUsed" << "7" << QVariant("2001-02-03 04:05:06")
                                << QVariant(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)).toSecsSinceEpoch());
        QTest::newRow("type 38") << "LastUsed" << "38" << QVariant("2001-02-03T04:05:06Z")
                                 << QVariant(added.toSecsSinceEpoch());
        QTest::newRow("type 99 keeps text") << "Title" << "99" << QVariant("kept?") << QVariant("kept?");
        QTest::newRow("null type") << "Title" << "NULL" << QVariant("kept?") << QVariant("kept?");
        QTest::newRow("type 0") << "Title" << "0" << QVariant("kept?") << QVariant("kept?");
        QTest::newRow("no type column") << "Title" << "" << QVariant("kept?") << QVariant("kept?");
        QTest::newRow("title of type 3") << "Title" << "3" << QVariant("Dune") << QVariant("Dune");
        QTest::newRow("title of type 11") << "Title" << "11" << QVariant("Maybe") << QVariant("Maybe");
        QTest::newRow("title of type 38") << "Title" << "38" << QVariant("2001-02-03T04:05:06Z")
                                          << QVariant("2001-02-03T04:05:06Z");
        QTest::newRow("genre of type 5") << "Genre" << "5" << QVariant("Jazz") << QVariant("Jazz");
        QTest::newRow("date of type 3") << "DateAdded" << "3" << QVariant("2001-02-03T04:05:06Z")
                                        << QVariant(added.toSecsSinceEpoch());
        QTest::newRow("date of type 8") << "DateAdded" << "8" << QVariant("2001-02-03T04:05:06Z")
                                        << QVariant(added.toSecsSinceEpoch());
        QTest::newRow("date of null type") << "DateAdded" << "NULL" << QVariant("2001-02-03T04:05:06Z")
                                           << QVariant(added.toSecsSinceEpoch());
        QTest::newRow("code stored as text") << "Quantity" << "'8'" << QVariant("12") << QVariant(qint64(12));
        QTest::newRow("code stored as text 3") << "Title" << "'3'" << QVariant("kept?") << QVariant("kept?");
        QTest::newRow("quantity of type 8") << "Quantity" << "8" << QVariant("12") << QVariant(qint64(12));
        QTest::newRow("quantity lots of type 3") << "Quantity" << "3" << QVariant("lots") << QVariant(qint64(0));
        QTest::newRow("quantity of type 99") << "Quantity" << "99" << QVariant("12") << QVariant(qint64(12));
        QTest::newRow("quantity of type 11") << "Quantity" << "11" << QVariant("12") << QVariant(qint64(12));
        QTest::newRow("rental yes of type 8") << "Rental" << "8" << QVariant("yes") << QVariant(true);
        QTest::newRow("rental of type 3") << "Rental" << "3" << QVariant("1") << QVariant(true);
        QTest::newRow("rental of null type") << "Rental" << "NULL" << QVariant("True") << QVariant(true);
        QTest::newRow("price of null type") << "ListPrice" << "NULL" << QVariant("0.1") << QVariant(0.1);
        QTest::newRow("price of type 38") << "ListPrice" << "38" << QVariant("0.1") << QVariant(0.1);
        QTest::newRow("rating of type 99") << "RatingPersonal" << "99" << QVariant("4.3") << QVariant(4.3f);
        QTest::newRow("sort direction of type 8") << "PropertiesSortDirection" << "8" << QVariant("-1")
                                                  << QVariant(qint64(-1));
        QTest::newRow("sort direction of null type") << "PropertiesSortDirection" << "NULL" << QVariant("-1")
                                                     << QVariant(qint64(-1));
        QTest::newRow("quantity of null type") << "Quantity" << "NULL" << QVariant("12") << QVariant(qint64(12));
        QTest::newRow("rating of null type") << "RatingPersonal" << "NULL" << QVariant("4.3") << QVariant(4.3f);
        QTest::newRow("title of type 'abc'") << "Title" << "'abc'" << QVariant("kept?") << QVariant("kept?");
        QTest::newRow("quantity of type 'abc'") << "Quantity" << "'abc'" << QVariant("12") << QVariant(qint64(12));
        QTest::newRow("date of type 'abc'") << "DateAdded" << "'abc'" << QVariant("2001-02-03T04:05:06Z")
                                            << QVariant(added.toSecsSinceEpoch());
        QTest::newRow("null value") << "Title" << "8" << QVariant() << QVariant(QString());
        QTest::newRow("empty date") << "DateAdded" << "38" << QVariant("") << QVariant();
        QTest::newRow("type 5") << "ListPrice" << "5" << QVariant("0.1") << QVariant(0.1);
        QTest::newRow("type 4") << "RatingPersonal" << "4" << QVariant("4.3") << QVariant(4.3f);
        QTest::newRow("true") << "Rental" << "11" << QVariant("True") << QVariant(true);
        QTest::newRow("picture null") << "ProductImage" << "-501" << QVariant("") << QVariant();
        QTest::newRow("picture of type 8, none stored") << "ProductImage" << "8" << QVariant("") << QVariant();
    }

    void fieldRowTypes()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        Database& wd = *db.WorkingDatabase;
        QVERIFY(wd.execute("INSERT INTO EntireInventory (UniqueID, RecordType) VALUES ('a', 0)"));
        if (type.isEmpty()) {
            QVERIFY(wd.execute("ALTER TABLE ItemFields DROP COLUMN Type"));
            QVERIFY(wd.execute("INSERT INTO ItemFields (ParentRecordUID, Name, Value) VALUES ('a', ?, ?)", {name, value}));
        } else {
            QVERIFY(wd.execute(QStringLiteral("INSERT INTO ItemFields (ParentRecordUID, Name, Value, Type) "
                                              "VALUES ('a', ?, ?, %1)").arg(type), {name, value}));
        }
        const ItemList items = LibraryItemStorage::LoadItems(db);
        QCOMPARE(items.size(), 1);
        QCOMPARE(comparable(*items.at(0), *TK3Record::StoredPropertyNamed(name)), expected);

        // The same row through a field dictionary gives the same item.
        Dictionary dict;
        RowSet rs = wd.select("SELECT * FROM ItemFields");
        TK3Record::LoadFromDBRecord_AddToDictFromDBField(rs, dict);
        QCOMPARE(dict.count(), 1);
        QCOMPARE(dict.keyAt(0).toString(), name);
        TK3Record viaDict(0);
        viaDict.LoadFromDBRecord_SetupFinalDict(dict, false);
        QCOMPARE(comparable(viaDict, *TK3Record::StoredPropertyNamed(name)), expected);
    }

    // The writers of a loan's date columns and of a review's date give the text of the general forms,
    // character for character: in every zone, on days and at times its clocks skip or repeat, on the
    // first and last days of months and years, and for years the four-digit form does not hold.
    void dateColumnWriters_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("offset"); // kLocalTime: in local time
        QTest::addColumn<quint32>("seed"); // not 0: many random dates instead
        const QTime midnight(0, 0), last(23, 59, 59, 999), noon(12, 0);
        for (const QByteArray zone : {"Europe/Berlin", "UTC", "America/New_York", "Pacific/Apia"}) {
            const auto row = [&zone](const char* label, const QDate& day, const QTime& time, int offset) {
                QTest::addRow("%s %s", zone.constData(), label) << zone << day << time << offset << quint32(0);
            };
            for (const int year : {1, 999, 1000, 2024, 9999}) {
                for (const int month : {1, 2, 6, 12}) {
                    const QDate firstDay(year, month, 1);
                    const QByteArray label = firstDay.toString(Qt::ISODate).toLatin1();
                    row(label + " 00:00:00", firstDay, midnight, kLocalTime);
                    row(label + " last day 23:59:59", firstDay.addDays(firstDay.daysInMonth() - 1), last, kLocalTime);
                    row(label + " 00:00:00 UTC", firstDay, midnight, 0);
                    row(label + " last day 23:59:59 UTC", firstDay.addDays(firstDay.daysInMonth() - 1), last, 0);
                }
            }
            row("2024-02-29", QDate(2024, 2, 29), QTime(8, 40, 27), kLocalTime);
            row("2023-02-28 23:59:59", QDate(2023, 2, 28), last, kLocalTime);
            row("0001-01-01 00:00:00 +14:00", QDate(1, 1, 1), midnight, 14 * 3600);
            row("9999-12-31 23:59:59 -10:00", QDate(9999, 12, 31), last, -10 * 3600);
            row("2024-03-10 02:30:00", QDate(2024, 3, 10), QTime(2, 30), kLocalTime);
            row("2024-03-10 07:30:00 UTC", QDate(2024, 3, 10), QTime(7, 30), 0);
            row("2024-11-03 01:30:00", QDate(2024, 11, 3), QTime(1, 30), kLocalTime);
            row("2024-11-03 05:30:00 UTC", QDate(2024, 11, 3), QTime(5, 30), 0);
            row("2024-11-03 06:30:00 UTC", QDate(2024, 11, 3), QTime(6, 30), 0);
            row("2024-03-31 02:30:00", QDate(2024, 3, 31), QTime(2, 30), kLocalTime);
            row("2024-10-27 02:30:00", QDate(2024, 10, 27), QTime(2, 30), kLocalTime);
            row("2011-12-29 23:59:59", QDate(2011, 12, 29), last, kLocalTime);
            row("2011-12-30 12:00:00", QDate(2011, 12, 30), noon, kLocalTime);
            row("2011-12-30 12:00:00 UTC", QDate(2011, 12, 30), noon, 0);
            row("2011-12-31 00:00:00", QDate(2011, 12, 31), midnight, kLocalTime);
            QTest::addRow("%s random", zone.constData()) << zone << QDate() << QTime() << 0 << quint32(1 + zone.size());
        }
    }
    void dateColumnWriters()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QFETCH(int, offset);
        QFETCH(quint32, seed);
        const TestSupport::LocalZone local(zone);
        for (const QDateTime& value : writerValues(day, time, offset, seed)) {
            QVERIFY(value.isValid());
            const QString where = value.toString(Qt::ISODateWithMs);
            QCOMPARE(TK3BorrowRecord::DateToColumnText(value), loanDateByFormatter(value));
            QVERIFY2(TK3RecordReview::DateToColumnText(value) == reviewDateByFormatter(value),
                     qPrintable(where + QStringLiteral(": ") + TK3RecordReview::DateToColumnText(value)
                                + QStringLiteral(" against ") + reviewDateByFormatter(value)));
        }
    }

    // A loan's and a review's stored date texts read with their writers: the same date and the same
    // text kept (or none) as the comparison with the general forms gives, and so the same text saved.
    void storedDateTextsOfLoansAndReviews_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<bool>("review");
        QTest::addColumn<QString>("text"); // QString(): NULL
        const struct {
            const char* label;
            QString text;
        } texts[] = {
            {"day", QStringLiteral("2023-12-30")},
            {"day and blank", QStringLiteral("2023-12-30 ")},
            {"one-digit fields", QStringLiteral("2023-1-5")},
            {"date-time", QStringLiteral("2021-12-30 08:40:27")},
            {"date-time with T", QStringLiteral("2021-12-30T08:40:27")},
            {"time stamp", QStringLiteral("2021-12-30T08:40:27Z")},
            {"skipped hour", QStringLiteral("2024-03-10 02:30:00")},
            {"repeated hour", QStringLiteral("2024-11-03 01:30:00")},
            {"skipped day", QStringLiteral("2011-12-30")},
            {"skipped day at noon", QStringLiteral("2011-12-30 12:00:00")},
            {"year 999", QStringLiteral("0999-01-01")},
            {"year 1 date-time", QStringLiteral("0001-01-01 00:00:00")},
            {"year 9999 date-time", QStringLiteral("9999-12-31 23:59:59")},
            {"seconds", QStringLiteral("1707163505")},
            {"no date", QStringLiteral("soon")},
            {"empty", QStringLiteral("")},
            {"NULL", QString()},
        };
        for (const QByteArray zone : {"Europe/Berlin", "UTC", "America/New_York", "Pacific/Apia"}) {
            for (const bool review : {false, true}) {
                for (const auto& t : texts)
                    QTest::addRow("%s %s %s", zone.constData(), review ? "review" : "loan", t.label)
                        << zone << review << t.text;
            }
        }
    }
    void storedDateTextsOfLoansAndReviews()
    {
        QFETCH(QByteArray, zone);
        QFETCH(bool, review);
        QFETCH(QString, text);
        const TestSupport::LocalZone local(zone);
        const ExtensionDate::StoredDateText::OwnForm writer =
            review ? &TK3RecordReview::DateToColumnText : &TK3BorrowRecord::DateToColumnText;
        const ExtensionDate::StoredDateText::OwnForm formatter = review ? &reviewDateByFormatter : &loanDateByFormatter;
        QDateTime byWriter, byFormatter;
        const auto read = ExtensionDate::StoredDateText::Read(text.isNull(), text, writer, &byWriter);
        const auto expected = ExtensionDate::StoredDateText::Read(text.isNull(), text, formatter, &byFormatter);
        QCOMPARE(byWriter, byFormatter);
        QCOMPARE(byWriter.isValid(), byFormatter.isValid());
        QCOMPARE(read.Kept(), expected.Kept());
        QVERIFY(read == expected);
        QCOMPARE(read.HeldText(), expected.HeldText());
        const QString saved = read.TextToWrite(byWriter, writer);
        QCOMPARE(saved, expected.TextToWrite(byFormatter, formatter));
        QCOMPARE(saved.isNull(), expected.TextToWrite(byFormatter, formatter).isNull());
    }

    void emptyItemRows()
    {
        TK3Record item(0);
        item.UniqueID = "u";
        const QStringList rows = fieldRows(item);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.at(0).startsWith("DateAdded|38|"));
        QCOMPARE(rows.at(1), QStringLiteral("Quantity|3|1"));
    }

    void valueTexts()
    {
        TK3Record item(1);
        item.DateAdded = QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc());
        item.Quantity = 0; // a real count: written, so it does not come back as 1
        item.Title = " ";
        item.ListPrice = 0.1;
        item.NewValue = std::nan("");
        item.UsedValue = -0.0;
        item.RatingPersonal = 4.3f;
        item.Rental = true;
        item.EditExtras().AdditionalValuesSortColumn = 2;
        item.EditExtras().CreditsSortDirection = TK3Record::SortNone;
        item.EditBook().z_BookPages = -12;
        item.EditMovie().z_MovieStars = "not stored: a movie field of a book";
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QStringList rows = fieldRows(item);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(rows, (QStringList{"DateAdded|38|1970-01-01T00:00:00Z", "ListPrice|5|0.1", "NewValue|5|nan",
                                    "PropertiesSortColumn|3|2", "Quantity|3|0", "RatingPersonal|4|4.3",
                                    "Rental|11|True", "Title|8| ", "z_BookPages|3|-12"}));
    }

    void pictureAndLinkRows()
    {
        TK3Record item(0);
        item.UniqueID = "u";
        item.ProductImage = testImage(8, qRgba(200, 0, 0, 255));
        item.LinkToFile = SmartFolderItemQOZ::Create(mLinked);
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        QVERIFY(item.ExportAsDBRecord_Fields(db));
        for (RowSet rs = db.WorkingDatabase->select("SELECT * FROM ItemFields"); !rs.atEnd(); rs.next()) {
            QVERIFY(rs.isNull("UniqueID"));
            QCOMPARE(rs.text("ParentRecordUID"), QStringLiteral("u"));
            if (rs.text("Name") == "ProductImage") {
                QCOMPARE(rs.integer("Type"), qint64(-501));
                QCOMPARE(rs.text("Value"), QString());
                QVERIFY(!rs.isNull("Value"));
                QVERIFY(rs.blob("ValuePicture").startsWith("\x89PNG"));
            } else {
                QVERIFY(rs.isNull("ValuePicture"));
            }
            if (rs.text("Name") == "LinkToFile") {
                QCOMPARE(rs.integer("Type"), qint64(-500));
                QCOMPARE(rs.text("Value"), item.LinkToFile->GetXML());
            }
        }
    }

    // An item of one of the seven kinds writes the general group and its own; an item of any other
    // code writes every group, in group order, and every part list: what it was read with may
    // belong to any kind.
    void partRowsByKind_data()
    {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<int>("customFields");
        QTest::addColumn<int>("tracks");
        QTest::addColumn<bool>("everyGroup");
        QTest::newRow("book") << qint64(1) << 0 << 0 << false;
        QTest::newRow("music") << qint64(3) << 0 << 2 << false;
        QTest::newRow("misc") << qint64(7) << 1 << 0 << false;
        QTest::newRow("movie") << qint64(0) << 0 << 0 << false;
        QTest::newRow("kind 2") << qint64(2) << 1 << 2 << true;
        QTest::newRow("kind -1") << qint64(-1) << 1 << 2 << true;
        QTest::newRow("kind 99") << qint64(99) << 1 << 2 << true;
        QTest::newRow("kind 2^63-1") << std::numeric_limits<qint64>::max() << 1 << 2 << true;
    }

    void partRowsByKind()
    {
        QFETCH(qint64, kind);
        QFETCH(int, customFields);
        QFETCH(int, tracks);
        QFETCH(bool, everyGroup);
        TK3Record item(0);
        fillEverything(item, mLinked, 3);
        item.RecordType = kind;
        item.UniqueID = "owner";
        QStringList expected;
        for (qint64 group = -1; group <= TK3Record::KindMiscellaneous; ++group) {
            if (group != -1 && group != kind && !everyGroup)
                continue;
            for (const TK3Record::Property* p : TK3Record::StoredGroup(group))
                expected << p->storedName;
        }
        // Both writers: the item's own export and the document's rows.
        for (const bool document : {false, true}) {
            TK3DatabaseQOZ db;
            QVERIFY(db.SetupDatabase());
            if (document)
                QVERIFY(LibraryItemStorage::SaveItems(db, {std::make_shared<TK3Record>(item)}));
            else
                QVERIFY(item.ExportAsDBRecord_Fields(db));
            Database& wd = *db.WorkingDatabase;
            QCOMPARE(wd.selectValue("SELECT count(*) FROM ItemGeneralValues").toInt(), customFields);
            QCOMPARE(wd.selectValue("SELECT count(*) FROM ItemMusicTracks").toInt(), tracks);
            QCOMPARE(wd.selectValue("SELECT group_concat(FieldOrder) FROM ItemReviews WHERE ParentRecordUID = 'owner' "
                                    "AND UniqueID IS NULL").toString(), QStringLiteral("0,1"));
            QCOMPARE(wd.selectValue("SELECT count(*) FROM ItemCredits").toInt(), 3);
            QStringList names;
            for (RowSet rs = wd.select("SELECT Name FROM ItemFields ORDER BY rowid"); !rs.atEnd(); rs.next())
                names << rs.text(0);
            QCOMPARE(names, expected);
        }
    }

    void refusedInsertStops()
    {
        TK3Record item(3);
        fillEverything(item, mLinked, 5);
        item.UniqueID = "u";
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        QVERIFY(db.WorkingDatabase->execute("CREATE TRIGGER refuse BEFORE INSERT ON ItemFields WHEN NEW.Name = 'Genre' "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QVERIFY(!item.ExportAsDBRecord_Fields(db));
        Database& wd = *db.WorkingDatabase;
        QCOMPARE(wd.selectValue("SELECT max(Name) FROM ItemFields").toString(), QStringLiteral("EAN")); // the rows before stay
        QCOMPARE(wd.selectValue("SELECT count(*) FROM ItemReviews").toInt(), 0);

        // A refused part row stops as well, and the save of the document fails with its message.
        TK3DatabaseQOZ db2;
        QVERIFY(db2.SetupDatabase());
        QVERIFY(db2.WorkingDatabase->execute("CREATE TRIGGER refuse BEFORE INSERT ON ItemCredits "
                                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QString message;
        QVERIFY(!LibraryItemStorage::SaveItems(db2, {std::make_shared<TK3Record>(item)}, &message));
        QCOMPARE(message, QStringLiteral("Failed to save database as the database returned an error.\n\n"
                                         "Error Location: xInventoryItems.ExportRecordFields()"));
        QCOMPARE(db2.WorkingDatabase->selectValue("SELECT count(*) FROM ItemMusicTracks").toInt(), 0);
        QVERIFY(!db2.RecordedFailure().isEmpty());
    }

    void roundTrip_data()
    {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<bool>("full");
        for (qint64 k : {0, 1, 3, 4, 5, 6, 7}) {
            QTest::addRow("kind %lld full", k) << k << true;
            QTest::addRow("kind %lld defaults", k) << k << false;
        }
    }

    void roundTrip()
    {
        QFETCH(qint64, kind);
        QFETCH(bool, full);
        auto item = makeItem(kind, QStringLiteral("item-%1").arg(kind));
        if (full)
            fillEverything(*item, mLinked, int(kind));
        const ItemList items = saveAndReopen({item});
        QCOMPARE(items.size(), 1);
        const TK3Record& back = *items.at(0);
        QCOMPARE(back.UniqueID, item->UniqueID);
        QCOMPARE(back.RecordType, kind);
        for (const auto& p : TK3Record::Properties()) {
            if (p.kind == Kind::Dictionary || p.typeCode == 0)
                continue;
            if (storedFor(p, kind))
                QVERIFY2(comparable(back, p) == comparable(*item, p), qPrintable(p.name));
            else
                QVERIFY2(comparable(back, p) == comparable(TK3Record(kind), p), qPrintable(p.name));
        }
        QCOMPARE(back.Extras().Legacy_UniqueID, qint64(0));
        QCOMPARE(back.Credits, item->Credits);
        QCOMPARE(back.AdditionalValues, item->AdditionalValues);
        QCOMPARE(back.ProductReviews.size(), item->ProductReviews.size());
        for (qsizetype i = 0; i < back.ProductReviews.size(); ++i) {
            QCOMPARE(back.ProductReviews.at(i).Content, item->ProductReviews.at(i).Content);
            QCOMPARE(back.ProductReviews.at(i).ReviewDate.toSecsSinceEpoch(),
                     item->ProductReviews.at(i).ReviewDate.toSecsSinceEpoch());
            QCOMPARE(back.ProductReviews.at(i).Rating, item->ProductReviews.at(i).Rating);
        }
        QCOMPARE(back.z_MiscellaneousItemsCustomFields,
                 kind == 7 ? item->z_MiscellaneousItemsCustomFields : QList<TK3RecordAdditionalValue>());
        QCOMPARE(back.z_MusicTracks.size(), kind == 3 ? item->z_MusicTracks.size() : 0);
        for (qsizetype i = 0; i < back.z_MusicTracks.size(); ++i) {
            QCOMPARE(back.z_MusicTracks.at(i).Name, item->z_MusicTracks.at(i).Name);
            QCOMPARE(back.z_MusicTracks.at(i).Duration, item->z_MusicTracks.at(i).Duration);
            QCOMPARE(bool(back.z_MusicTracks.at(i).Extras().Link), bool(item->z_MusicTracks.at(i).Extras().Link));
        }
        if (!full) {
            QCOMPARE(back.Quantity, qint64(1));
            QCOMPARE(back.DateAdded.toSecsSinceEpoch(), item->DateAdded.toSecsSinceEpoch());
        }
    }

    void quantityZeroSurvives()
    {
        auto item = makeItem(0, "q");
        item->Quantity = 0;
        QCOMPARE(saveAndReopen({item}).at(0)->Quantity, qint64(0));
    }

    void partsComeBackInOrder()
    {
        // Part rows written out of order (as another writer might) come back by FieldOrder per owner;
        // rows of equal position keep the order they were stored in.
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        Database& wd = *db.WorkingDatabase;
        QVERIFY(wd.executeScript("INSERT INTO EntireInventory (UniqueID, RecordType) VALUES ('a', 0), ('b', 0), ('c', 0);"
                                 "INSERT INTO ItemCredits (ParentRecordUID, FieldOrder, Name) VALUES "
                                 "('c', 0, 'c0'), ('c', 1, 'c1'), ('b', 1, 'b1'), ('a', 2, 'a2'), ('a', 0, 'a0'),"
                                 "('b', 0, 'b0'), ('a', 1, 'a1'), ('nobody', 0, 'orphan'), ('a', 1, 'a1 again');"));
        const ItemList items = LibraryItemStorage::LoadItems(db);
        QCOMPARE(items.size(), 3);
        auto names = [](const TK3Record& r) {
            QStringList n;
            for (const auto& c : r.Credits)
                n << c.Name;
            return n;
        };
        QCOMPARE(names(*items.at(0)), (QStringList{"a0", "a1", "a1 again", "a2"}));
        QCOMPARE(names(*items.at(1)), (QStringList{"b0", "b1"}));
        QCOMPARE(names(*items.at(2)), (QStringList{"c0", "c1"}));
    }

    // A document's stored dates, read and saved again: each is saved as it was stored, also in a
    // form the program does not write and where its zone offset is one no zone has, as "+15:00"
    // is: that one is no date, and its text neither moves nor is lost at a save.
    void storedTimeStampsSaveAsRead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("readable");
        QTest::newRow("+02:00") << "2013-10-12T10:05:09+02:00" << true;
        QTest::newRow("+0200") << "2013-10-12T10:05:09+0200" << true;
        QTest::newRow("Z") << "2013-10-12T10:05:09Z" << true;
        QTest::newRow("-14:00") << "2013-10-12T10:05:09-14:00" << true;
        QTest::newRow("+15:00") << "2013-10-12T10:05:09+15:00" << false;
        QTest::newRow("+99999999:00") << "2013-10-12T10:05:09+99999999:00" << false;
        QTest::newRow("+596524:00") << "2013-10-12T10:05:09+596524:00" << false;
        QTest::newRow("+00:99999999") << "2013-10-12T10:05:09+00:99999999" << false;
        QTest::newRow("+1e300:00") << "2013-10-12T10:05:09+1e300:00" << false;
    }
    void storedTimeStampsSaveAsRead()
    {
        QFETCH(QString, stored);
        QFETCH(bool, readable);
        const QString saved = stored;
        auto item = makeItem(TK3Record::KindBook, QStringLiteral("dated"));
        item->DateAdded = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
        item->PurchasedDate = item->DateAdded;
        QString path = saveDocument({item});
        {
            Database raw;
            QVERIFY(raw.open(path));
            QVERIFY(raw.execute(QStringLiteral("UPDATE ItemFields SET Value = ? WHERE Name IN ('DateAdded', 'PurchasedDate')"),
                                {stored}));
        }
        const ItemList read = reopen(path);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.at(0)->PurchasedDate.isValid(), readable);
        QCOMPARE(read.at(0)->DateAdded.isValid(), readable);
        path = saveDocument(read);
        Database raw;
        QVERIFY(raw.open(path));
        for (const char* name : {"DateAdded", "PurchasedDate"}) {
            const QVariant value = raw.selectValue(QStringLiteral("SELECT Value FROM ItemFields WHERE Name = ?"),
                                                   {QString::fromLatin1(name)});
            QVERIFY2(value.toString() == saved, qPrintable(QLatin1String(name) + QStringLiteral(": ") + value.toString()));
        }
    }

    void damagedDocumentLoads()
    {
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        Database& wd = *db.WorkingDatabase;
        QVERIFY(wd.executeScript(
            "INSERT INTO EntireInventory (UniqueID, RecordType) VALUES ('dup', 0), ('dup', 2), (NULL, NULL), ('k', 99);"
            "INSERT INTO ItemFields (ParentRecordUID, Name, Value, Type) VALUES "
            "('dup', 'Title', 'to the later', 8), ('orphan', 'Title', 'x', 8), (NULL, 'Title', 'y', 8),"
            "('k', 'Title', NULL, NULL), ('k', NULL, 'z', 8), ('k', 'DateAdded', 'garbage', 38),"
            "('k', 'Genre', 'first', 8), ('k', 'GENRE', 'second', 8), ('k', 'ProductImage', '', -501),"
            "('k', 'LinkToFile', '', -500), ('k', 'Quantity', 'lots', 3), ('k', 'ListPrice', 'NaN?', 5);"
            "INSERT INTO ItemFields (ParentRecordUID, Name, Value, ValuePicture, Type) VALUES "
            "('k', 'ProductImage', '', x'00112233', -501);"
            "INSERT INTO ItemMusicTracks (ParentRecordUID, FieldOrder, Duration, Disc) VALUES ('k', NULL, 'abc', 'x');"));
        bool repair = false;
        const ItemList items = LibraryItemStorage::LoadItems(db, &repair);
        QVERIFY(repair);
        QCOMPARE(items.size(), 4);
        QCOMPARE(items.at(0)->Title, QString());
        QCOMPARE(items.at(1)->Title, QStringLiteral("to the later"));
        QCOMPARE(items.at(1)->RecordType, qint64(2));
        QCOMPARE(items.at(2)->UniqueID, QString());
        QCOMPARE(items.at(2)->RecordType, qint64(-1)); // a NULL code tells no kind
        const TK3Record& k = *items.at(3);
        QCOMPARE(k.RecordType, qint64(99));
        QVERIFY(!k.DateAdded.isValid()); // a stored date that reads as none leaves the item without one
        QCOMPARE(k.Genre, QStringLiteral("second"));
        // Picture bytes no reader decodes are no image, and are kept as they were.
        QVERIFY(k.ProductImage.image().isNull());
        QCOMPARE(k.ProductImage.encoded(), QByteArray::fromHex("00112233"));
        QVERIFY(!k.LinkToFile);
        QCOMPARE(k.Quantity, qint64(0));
        QCOMPARE(k.ListPrice, 0.0);
        QCOMPARE(k.z_MusicTracks.size(), 1); // other kinds' parts load when present
        QCOMPARE(k.z_MusicTracks.at(0).Duration, 0.0);
        // The item of an unknown kind saves what it was read with, the undecodable picture and its
        // track with it.
        const ItemList again = saveAndReopen(items);
        QVERIFY(again.size() == 4);
        QCOMPARE(again.at(2)->RecordType, qint64(-1));
        QCOMPARE(again.at(3)->RecordType, qint64(99));
        QCOMPARE(again.at(3)->ProductImage.encoded(), QByteArray::fromHex("00112233"));
        QCOMPARE(again.at(3)->z_MusicTracks.size(), 1);
    }

    // The kind code as the cell holds it: a whole number, or a text or real SQLite converts to one
    // exactly; any other cell tells no kind (-1). The column has no affinity, so each cell stays as
    // written.
    void kindCodeCells_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<qint64>("kind");
        QTest::newRow("integer") << "1" << qint64(1);
        QTest::newRow("text") << "'1'" << qint64(1);
        QTest::newRow("text 99") << "'99'" << qint64(99);
        QTest::newRow("text with blanks") << "' 3 '" << qint64(3);
        QTest::newRow("text of a whole real") << "'7.0'" << qint64(7);
        QTest::newRow("whole real") << "1.0" << qint64(1);
        QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        QTest::newRow("negative") << "-1" << qint64(-1);
        QTest::newRow("null") << "NULL" << qint64(-1);
        QTest::newRow("word") << "'abc'" << qint64(-1);
        QTest::newRow("number then word") << "'3abc'" << qint64(-1);
        QTest::newRow("fraction") << "1.5" << qint64(-1);
        QTest::newRow("text of a fraction") << "'1.5'" << qint64(-1);
        QTest::newRow("real beyond 64 bits") << "1e19" << qint64(-1);
        QTest::newRow("empty text") << "''" << qint64(-1);
        QTest::newRow("blob") << "x'31'" << qint64(-1);
        QTest::newRow("no column") << "" << qint64(-1);
    }

    void kindCodeCells()
    {
        QFETCH(QString, cell);
        QFETCH(qint64, kind);
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        Database& wd = *db.WorkingDatabase;
        QVERIFY(wd.executeScript(cell.isEmpty()
                                     ? QStringLiteral("DROP TABLE EntireInventory; CREATE TABLE EntireInventory(UniqueID);"
                                                      "INSERT INTO EntireInventory VALUES ('k');")
                                     : QStringLiteral("DROP TABLE EntireInventory; CREATE TABLE EntireInventory(UniqueID, "
                                                      "RecordType); INSERT INTO EntireInventory VALUES ('k', %1);")
                                           .arg(cell)));
        const ItemList items = LibraryItemStorage::LoadItems(db);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.at(0)->RecordType, kind);
    }

    void pictureBytesKept_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("jpeg") << QByteArray("jpg");
        QTest::newRow("png") << QByteArray("png");
        QTest::newRow("bmp") << QByteArray("bmp");
        QTest::newRow("gif") << QByteArray("gif");
        QTest::newRow("tiff") << QByteArray("tiff");
        QTest::newRow("webp") << QByteArray("webp");
    }

    void pictureBytesKept()
    {
        QFETCH(QByteArray, format);
        if (!QImageWriter::supportedImageFormats().contains(format))
            QSKIP("format not available");
        const QByteArray bytes = encode(testImage(40, qRgba(10, 200, 90, 255)), format.constData());
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        QVERIFY(db.WorkingDatabase->executeScript("INSERT INTO EntireInventory (UniqueID, RecordType) VALUES ('p', 0);"));
        QVERIFY(db.WorkingDatabase->execute("INSERT INTO ItemFields (ParentRecordUID, Name, Value, ValuePicture, Type) "
                                            "VALUES ('p', 'ProductImage', '', ?, -501)", {bytes}));
        ItemList items = LibraryItemStorage::LoadItems(db);
        QVERIFY(!items.at(0)->ProductImage.isNull());
        QCOMPARE(items.at(0)->ProductImage.image().size(), QSize(40, 40));
        // Saved again unchanged: the very same bytes, not a re-encoding.
        items = saveAndReopen(saveAndReopen(items));
        QCOMPARE(items.at(0)->ProductImage.encoded(), bytes);
        // A replaced picture is written as PNG.
        items.at(0)->ProductImage = testImage(4, qRgba(0, 0, 255, 255));
        items = saveAndReopen(items);
        QVERIFY(items.at(0)->ProductImage.encoded().startsWith("\x89PNG"));
        QCOMPARE(items.at(0)->ProductImage.image().pixel(3, 3), qRgba(0, 0, 255, 255));
    }
};

QTEST_MAIN(tst_TK3Record)
#include "tst_TK3Record.moc"
