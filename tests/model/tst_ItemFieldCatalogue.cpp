// The item field catalogue: keys per kind, labels, type codes, field values of every kind of key,
// loan-derived values, quick search and smart-collection matching.
#include "CorePreferences.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldValues.h"
#include "ItemSmartMatch.h"
#include "LibraryContents.h"
#include "ScratchPreferences.h"
#include "TK3BorrowerAccount.h"
#include "TK3BorrowRecord.h"
#include "TK3Collection.h"
#include "TK3Record.h"

#include <QtTest>

using namespace ItemFieldValues;

class tst_ItemFieldCatalogue : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ScratchPreferences> m_prefs;
    static QString display(const TK3Record& item, const QString& key, bool singleLine = true)
    {
        return GetDataProviderValueAsDisplay(item, singleLine, nullptr, key);
    }

private slots:
    void init()
    {
        m_prefs = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::Load();
    }
    void cleanup()
    {
        m_prefs.reset();
    }

    void keyCounts_data()
    {
        QTest::addColumn<bool>("search");
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<bool>("kindOnly");
        QTest::addColumn<bool>("forDisplay");
        QTest::addColumn<bool>("assignable");
        QTest::addColumn<int>("count");
        QTest::newRow("all") << false << qint64(-1) << false << false << false << 163;
        QTest::newRow("movie") << false << qint64(0) << false << false << false << 84;
        QTest::newRow("book") << false << qint64(1) << false << false << false << 83;
        QTest::newRow("music") << false << qint64(3) << false << false << false << 85;
        QTest::newRow("electronics") << false << qint64(4) << false << false << false << 78;
        QTest::newRow("software") << false << qint64(5) << false << false << false << 78;
        QTest::newRow("videogame") << false << qint64(6) << false << false << false << 88;
        QTest::newRow("misc") << false << qint64(7) << false << false << false << 69;
        QTest::newRow("no kind") << false << qint64(-2) << false << false << false << 67;
        QTest::newRow("kind 2") << false << qint64(2) << false << false << false << 67;
        QTest::newRow("no kind, kind only") << false << qint64(-2) << true << false << false << 0;
        QTest::newRow("search all") << true << qint64(-1) << false << false << false << 151;
        QTest::newRow("display all") << false << qint64(-1) << false << true << false << 151;
        QTest::newRow("search music") << true << qint64(3) << false << true << false << 73;
        QTest::newRow("assignable all") << false << qint64(-1) << false << false << true << 137;
        QTest::newRow("misc kind only") << false << qint64(7) << true << false << false << 2;
        QTest::newRow("misc kind assignable") << false << qint64(7) << true << false << true << 1;
    }
    void keyCounts()
    {
        QFETCH(bool, search);
        QFETCH(qint64, kind);
        QFETCH(bool, kindOnly);
        QFETCH(bool, forDisplay);
        QFETCH(bool, assignable);
        QFETCH(int, count);
        const QStringList keys = ItemFieldCatalogue::GetAllDataProviders(search, kind, kindOnly, forDisplay, assignable);
        QCOMPARE(keys.size(), count);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), count);
    }

    void keyOrderAndKinds()
    {
        const QStringList all = ItemFieldCatalogue::GetAllDataProviders(false, -1, false, false, false);
        QCOMPARE(all.first(), QStringLiteral("BorrowDueDate"));
        QCOMPARE(all.at(66), QStringLiteral("Wanted"));
        QCOMPARE(all.at(67), QStringLiteral("z_BookAuthor"));
        QCOMPARE(all.last(), QStringLiteral("z_VideoGameSpecialEdition"));
        QCOMPARE(all.indexOf(QStringLiteral("PropertiesSortColumn")), all.indexOf(QStringLiteral("PurchasedDate")) + 1);
        const QStringList assignable = ItemFieldCatalogue::GetAllDataProviders(false, -1, false, false, true);
        for (const char* key : {"LinkToFile", "z_MovieVideoFormat", "MusicTrackCount", "BorrowerName", "ProductImage"})
            QVERIFY2(!assignable.contains(QLatin1String(key)), key);
        QVERIFY(assignable.contains(QStringLiteral("RecordType")));

        const Dictionary kinds = ItemFieldCatalogue::GetAllRecordTypes();
        QCOMPARE(kinds.count(), 7);
        QCOMPARE(kinds.keyAt(0).toLongLong(), 1);
        QCOMPARE(kinds.valueAt(6).toString(), QStringLiteral("Video Game"));
        QVERIFY(!kinds.contains(qint64(2)));
        QCOMPARE(ItemFieldCatalogue::RecordType2English(2), QString());
        QCOMPARE(ItemFieldCatalogue::RecordType2English(-1), QString());

        QCOMPARE(ItemFieldCatalogue::RecordTypeForDataProvider(QStringLiteral("Title")), -1);
        QCOMPARE(ItemFieldCatalogue::RecordTypeForDataProvider(QStringLiteral("z_musictrackssortcolumn")), 3);
        QCOMPARE(ItemFieldCatalogue::RecordTypeForDataProvider(QStringLiteral("MusicTrackCount")), 3);
        QCOMPARE(ItemFieldCatalogue::RecordTypeForDataProvider(QStringLiteral("z_MovieVideoFormat")), 0);
        QCOMPARE(ItemFieldCatalogue::RecordTypeForDataProvider(QStringLiteral("kAbsValTableMiscellaneousItemsCustomFields")), 7);
        QCOMPARE(ItemFieldCatalogue::RecordTypeForDataProvider(QStringLiteral("ISBN13")), -1);
        QCOMPARE(ItemFieldCatalogue::RecordTypeForDataProvider(QString()), -1);
    }

    // Every catalogue key's type code, as its table gives it.
    void varTypes()
    {
        const QHash<qint64, QStringList> expected = {
            {-1, {"BorrowDueDate", "BorrowedDate", "BorrowerName", "kAbsValFieldBorrowLateFee", "BorrowLateFeeCalculated"}},
            {0, {"SaleStatus", "z_MovieVideoFormat", "CreditsSortColumn", "CreditsSortDirection", "PropertiesSortColumn",
                 "PropertiesSortDirection", "ReviewSortColumn", "ReviewSortDirection", "WasLastImport", "WasInTrash",
                 "z_MusicTracksColumnWidths", "z_MusicTracksSortColumn", "z_MusicTracksSortDirection", "NoSuchKey", ""}},
            {2, {"MusicTrackCount"}},
            {3, {"RecordType", "Quantity", "z_BookCurrentPage", "z_BookPages", "z_MovieDiscCount", "z_MovieDuration",
                 "z_MusicDiscCount", "z_MusicDuration"}},
            {4, {"RatingPersonal"}},
            {5, {"ListPrice", "NewValue", "PurchasePrice", "SalePrice", "UsedValue"}},
            {7, {"LastUsed", "PurchasedDate", "SaleDate", "z_BookFirstRead", "z_BookReleasePublication",
                 "z_HardwareReleased", "z_MiscellaneousItemsReleased", "z_MovieReleaseHome", "z_MovieReleaseTheatre",
                 "z_MusicReleaseAgain", "z_MusicReleaseOriginal", "z_SoftwareReleased", "z_VideoGameReleased"}},
            {9, {"LinkToFile", "ProductImage"}},
            {11, {"Rental", "Wanted", "WasRecentlyAdded", "z_BookSigned", "z_VideoGameCompleted", "z_VideoGameNowPlaying",
                  "z_VideoGameSpecialEdition"}},
            {38, {"DateAdded"}},
        };
        QSet<QString> seen;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            for (const QString& key : it.value()) {
                QVERIFY2(ItemFieldCatalogue::DataProvider2VarType(key) == it.key(), qPrintable(key));
                seen.insert(key);
            }
        // Every other catalogue key is text; so are ISBN13 and the search option.
        for (const QString& key : ItemFieldCatalogue::GetAllDataProviders(false, -1, false, false, false))
            if (!seen.contains(key))
                QVERIFY2(ItemFieldCatalogue::DataProvider2VarType(key) == 8, qPrintable(key));
        QCOMPARE(ItemFieldCatalogue::DataProvider2VarType(QStringLiteral("ISBN13")), 8);
        QCOMPARE(ItemFieldCatalogue::DataProvider2VarType(QStringLiteral("kAbsValSearchOptionEverywhere")), 8);
    }

    void labels()
    {
        const Dictionary table = ItemFieldCatalogue::DataProviderAsEnglish_Dict();
        QCOMPARE(table.count(), 153);
        QSet<QString> distinct;
        for (const QVariant& v : table.values())
            distinct.insert(v.toString());
        QCOMPARE(distinct.size(), 133);
        QCOMPARE(ItemFieldCatalogue::DataProvider2English(QStringLiteral("z_BookPages")), QStringLiteral("Page Count"));
        QCOMPARE(ItemFieldCatalogue::DataProvider2English(QStringLiteral("LinkToFile")), QStringLiteral("File"));
        QCOMPARE(ItemFieldCatalogue::DataProvider2English(QStringLiteral("z_VideoGameDeveloperURL")), QStringLiteral("URL"));
        QCOMPARE(ItemFieldCatalogue::DataProvider2English(QStringLiteral("kAbsValSearchOptionEverywhere")),
                 QStringLiteral("Everywhere"));
        QCOMPARE(ItemFieldCatalogue::DataProvider2English(QStringLiteral("Wanted")), QStringLiteral("Wanted"));
        QCOMPARE(ItemFieldCatalogue::DataProvider2English(QStringLiteral("TrackName")), QStringLiteral("TrackName"));
        QCOMPARE(ItemFieldCatalogue::DataProvider2English(QString()), QString());
        // Every catalogue key but the twelve unlabelled ones has a label.
        int unlabelled = 0;
        for (const QString& key : ItemFieldCatalogue::GetAllDataProviders(false, -1, false, false, false))
            unlabelled += table.contains(key) ? 0 : 1;
        QCOMPARE(unlabelled, 12);

        const Dictionary sorted = ItemFieldCatalogue::DataProviders2SortedEnglish(
            {QStringLiteral("z_BookPages"), QStringLiteral("Title"), QStringLiteral("Awards"), QStringLiteral("Title")});
        QCOMPARE(sorted.keyTexts(), QStringList({"Awards", "z_BookPages", "Title"}));
        QCOMPARE(ItemFieldCatalogue::DataProviders2SortedEnglish({}).count(), 0);
    }

    // Display, sort, raw and type code of keys of every kind of field.
    void plainValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("sort");
        QTest::addColumn<qint64>("type");
        QTest::newRow("title") << "Title" << "Long Road, The" << QVariant(QStringLiteral("Long Road, The")) << qint64(8);
        QTest::newRow("lower-case key") << "title" << "Long Road, The" << QVariant(QStringLiteral("Long Road, The")) << qint64(8);
        QTest::newRow("empty text") << "Genre" << "" << QVariant(QString()) << qint64(8);
        QTest::newRow("gbp price") << "ListPrice" << "£12.50" << QVariant(12.5) << qint64(5);
        QTest::newRow("own currency") << "PurchasePrice" << "€3.00" << QVariant(3.0) << qint64(5);
        QTest::newRow("unknown currency") << "UsedValue" << "$0.99" << QVariant(0.99) << qint64(5);
        QTest::newRow("currency code") << "ListPriceCurrency" << "GBP" << QVariant(QStringLiteral("GBP")) << qint64(8);
        QTest::newRow("pages") << "z_BookPages" << "312" << QVariant(qint64(312)) << qint64(3);
        QTest::newRow("dimension is text") << "z_HardwareDimHeight" << "10" << QVariant(QStringLiteral("10")) << qint64(8);
        QTest::newRow("rating") << "RatingPersonal" << "3.5" << QVariant(3.5f) << qint64(4);
        QTest::newRow("flag") << "Rental" << "Yes" << QVariant(QStringLiteral("Yes")) << qint64(11);
        QTest::newRow("flag off") << "z_VideoGameCompleted" << "No" << QVariant(QStringLiteral("No")) << qint64(11);
        QTest::newRow("sold") << "SaleStatus" << "Sold" << QVariant(QStringLiteral("Sold")) << qint64(0);
        QTest::newRow("pal") << "z_MovieVideoFormat" << "PAL" << QVariant(QStringLiteral("PAL")) << qint64(0);
        QTest::newRow("unset date") << "SaleDate" << "" << QVariant() << qint64(7);
        QTest::newRow("no picture") << "ProductImage" << "" << QVariant() << qint64(9);
        QTest::newRow("no file") << "LinkToFile" << "" << QVariant() << qint64(9);
        QTest::newRow("kind") << "RecordType" << "Book" << QVariant(QStringLiteral("Book")) << qint64(3);
        QTest::newRow("tracks") << "MusicTrackCount" << "2" << QVariant(qint32(2)) << qint64(2);
        QTest::newRow("everywhere") << "kAbsValSearchOptionEverywhere" << "" << QVariant(QString()) << qint64(8);
        QTest::newRow("unknown key") << "NoSuchField" << "" << QVariant() << qint64(0);
        QTest::newRow("no arm") << "CreditsSortColumn" << "" << QVariant() << qint64(0);
        QTest::newRow("loan without library") << "BorrowerName" << "" << QVariant() << qint64(-1);
        QTest::newRow("credits") << "kAbsValTableCredits" << "Ann: Author; : " << QVariant(QStringLiteral("Ann: Author; : "))
                                 << qint64(8);
        QTest::newRow("additional") << "kAbsValTableAdditionalValues" << "Shelf=3; Box=" << QVariant(QString()) << qint64(8);
        QTest::newRow("reviews") << "kAbsValTableReviews" << "Good; ; Bad" << QVariant(QStringLiteral("Good; ; Bad"))
                                 << qint64(8);
        QTest::newRow("track list") << "kAbsValTableMusicTracks" << "X - One; Two; " << QVariant(QString()) << qint64(8);
        QTest::newRow("notes single line") << "AdditionalNotes" << "a b  c" << QVariant(QStringLiteral("a\r\nb\n\nc"))
                                           << qint64(8);
    }
    void plainValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, shown);
        QFETCH(QVariant, sort);
        QFETCH(qint64, type);
        TK3Record item(TK3Record::KindBook);
        item.Title = QStringLiteral("The Long Road");
        item.ListPrice = 12.5;
        item.ListPriceCurrency = QStringLiteral("GBP");
        item.PurchasePrice = 3;
        item.PurchasePriceCurrency = QStringLiteral(" EUR ");
        item.UsedValue = 0.99;
        item.UsedValueCurrency = QStringLiteral("AUD");
        item.EditBook().z_BookPages = 312;
        item.EditElectronics().z_HardwareDimHeight = QStringLiteral("10");
        item.RatingPersonal = 3.5f;
        item.Rental = true;
        item.EditSale().SaleStatus = 1;
        item.EditMovie().z_MovieVideoFormat = 1;
        item.z_MusicTracks = {TK3RecordMusicTrack(), TK3RecordMusicTrack()};
        item.z_MusicTracks[0].Artist = QStringLiteral("X");
        item.z_MusicTracks[0].Name = QStringLiteral("One");
        item.z_MusicTracks[1].Name = QStringLiteral("Two");
        item.z_MusicTracks.append(TK3RecordMusicTrack());
        item.z_MusicTracks.removeLast();
        TK3RecordCredits ann;
        ann.Name = QStringLiteral("Ann");
        ann.Role = QStringLiteral("Author");
        item.Credits = {ann, TK3RecordCredits()};
        TK3RecordAdditionalValue shelf, box;
        shelf.Name = QStringLiteral("Shelf");
        shelf.Value = QStringLiteral("3");
        box.Name = QStringLiteral("Box");
        item.AdditionalValues = {shelf, box};
        TK3RecordReview good, blank, bad;
        good.Title = QStringLiteral("Good");
        bad.Title = QStringLiteral("Bad");
        item.ProductReviews = {good, blank, bad};
        item.AdditionalNotes = QStringLiteral("a\r\nb\n\nc");
        if (key == QLatin1String("kAbsValTableMusicTracks"))
            item.z_MusicTracks.append(TK3RecordMusicTrack());

        const TK3FieldValue value = GetDataProviderValueAsClass(item, true, nullptr, key);
        QCOMPARE(value.DataProvider, key);
        QCOMPARE(value.DisplayValue, shown);
        QCOMPARE(value.SortValue, sort);
        QCOMPARE(value.SortValue.typeId(), sort.typeId());
        QCOMPARE(value.VariantType, type);
    }

    // A sort asks for the sort value alone, and a pass over many items reads display texts through
    // a prepared reader: both must be the field value's own (the sort value of the same type), for
    // every key, filled or empty, whichever way person names are shown.
    void sortValuesAsFieldValues_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("humanNames");
        QTest::newRow("empty") << false << false;
        QTest::newRow("filled") << true << false;
        QTest::newRow("filled, names parsed") << true << true;
    }
    void sortValuesAsFieldValues()
    {
        QFETCH(bool, filled);
        QFETCH(bool, humanNames);
        CorePreferences::SetPrefsValue(QStringLiteral("ParseHumanNames"), humanNames, false);
        const QStringList keys = ItemFieldCatalogue::GetAllDataProviders(false, -1, false, false, false);
        QVERIFY(keys.size() > 100);
        for (const qint64 kind : { 0, 1, 3, 4, 5, 6, 7 }) {
            TK3Record item(kind);
            if (filled) {
                int n = 0;
                for (const TK3Record::Property& property : TK3Record::Properties()) {
                    ++n;
                    using PK = TK3Record::PropertyKind;
                    switch (property.kind) {
                    case PK::Text:
                        item.SetText(property,
                            n % 3 ? QStringLiteral("Jean Émile %1\nLast").arg(n)
                                  : QStringLiteral("%1.5").arg(n));
                        break;
                    case PK::Date:
                        item.Edit<QDateTime>(property) = QDateTime(QDate(2019, 1 + n % 9, 12), QTime(8, 30));
                        break;
                    case PK::Integer:
                    case PK::SortDirection:
                        item.Edit<qint64>(property) = n % 3 - 1;
                        break;
                    case PK::Number:
                        item.Edit<double>(property) = n % 4 == 0 ? 0.0 : n * 1.25;
                        break;
                    case PK::Single:
                        item.Edit<float>(property) = float(n % 5) / 2;
                        break;
                    case PK::Flag:
                        item.Edit<bool>(property) = n % 2 == 0;
                        break;
                    default:
                        break;
                    }
                }
            } else {
                item.Title.clear();
            }
            for (const QString& key : keys) {
                const QVariant expected = GetDataProviderValueAsClass(item, true, nullptr, key).SortValue;
                const QVariant sort = GetSortValue(item, key);
                QVERIFY2(sort == expected && sort.typeId() == expected.typeId()
                        && sort.isValid() == expected.isValid(),
                    qPrintable(QStringLiteral("%1 of kind %2: %3 against %4")
                                   .arg(key)
                                   .arg(kind)
                                   .arg(sort.toString(), expected.toString())));
                for (const bool singleLine : { true, false }) {
                    const QString text = GetDataProviderValueAsDisplay(item, singleLine, nullptr, key);
                    QCOMPARE(DisplayReaderFor(singleLine, nullptr, key)(item), text);
                }
            }
        }
    }

    void datesAndRecency()
    {
        TK3Record item(TK3Record::KindMovie);
        const QDateTime release(QDate(2021, 6, 15), QTime(22, 30, 5));
        item.EditMovie().z_MovieReleaseHome = release;
        item.EditSoftware().z_SoftwareReleased = release;
        const TK3FieldValue home = GetDataProviderValueAsClass(item, false, nullptr, QStringLiteral("z_MovieReleaseHome"));
        const TK3FieldValue soft = GetDataProviderValueAsClass(item, false, nullptr, QStringLiteral("z_SoftwareReleased"));
        QVERIFY(!home.DisplayValue.isEmpty());
        QCOMPARE(home.DisplayValue, soft.DisplayValue);
        QCOMPARE(home.SortValue.toDouble(), double(release.toSecsSinceEpoch()));
        QCOMPARE(home.SortValue, soft.SortValue);
        QCOMPARE(home.VariantType, qint64(38));

        // Years outside 1 to 9999 show and sort like any other date.
        for (const QDate day : {QDate(12000, 3, 4), QDate(-44, 3, 15)}) {
            const QDateTime far(day, QTime(12, 0));
            item.EditMovie().z_MovieReleaseHome = far;
            item.EditSoftware().z_SoftwareReleased = far;
            const TK3FieldValue farHome = GetDataProviderValueAsClass(item, false, nullptr, QStringLiteral("z_MovieReleaseHome"));
            const TK3FieldValue farSoft = GetDataProviderValueAsClass(item, false, nullptr, QStringLiteral("z_SoftwareReleased"));
            QVERIFY2(!farHome.DisplayValue.isEmpty(), qPrintable(day.toString()));
            QCOMPARE(farHome.DisplayValue, farSoft.DisplayValue);
            QCOMPARE(farHome.SortValue.toDouble(), double(far.toSecsSinceEpoch()));
        }

        item.DateAdded = QDateTime::currentDateTime().addDays(-10);
        TK3FieldValue recent = GetDataProviderValueAsClass(item, false, nullptr, QStringLiteral("WasRecentlyAdded"));
        QCOMPARE(recent.DisplayValue, QStringLiteral("Yes"));
        QCOMPARE(recent.SortValue, QVariant(true));
        QCOMPARE(recent.VariantType, qint64(11));
        item.DateAdded = QDateTime::currentDateTime().addDays(-31);
        QCOMPARE(display(item, QStringLiteral("WasRecentlyAdded")), QStringLiteral("No"));
        // No date added: "No", not a crash.
        item.DateAdded = QDateTime();
        recent = GetDataProviderValueAsClass(item, false, nullptr, QStringLiteral("WasRecentlyAdded"));
        QCOMPARE(recent.DisplayValue, QStringLiteral("No"));
        QCOMPARE(recent.SortValue, QVariant(false));
        QCOMPARE(GetDataProviderValueAsClass(item, false, nullptr, QStringLiteral("DateAdded")).VariantType, qint64(7));
    }

    void personNames()
    {
        TK3Record item(TK3Record::KindBook);
        item.EditBook().z_BookAuthor = QStringLiteral("First Middle Last");
        item.EditSale().SaleBuyerName = QStringLiteral("First Last");
        item.EditMusic().z_MusicMixer = QStringLiteral("First Last");
        QCOMPARE(display(item, QStringLiteral("z_BookAuthor")), QStringLiteral("First Middle Last"));
        CorePreferences::SetPrefsValue(QStringLiteral("ParseHumanNames"), true, false);
        const TK3FieldValue author = GetDataProviderValueAsClass(item, true, nullptr, QStringLiteral("z_BookAuthor"));
        QCOMPARE(author.DisplayValue, QStringLiteral("Middle Last, First"));
        QCOMPARE(author.SortValue.toString(), QStringLiteral("Middle Last, First"));
        QCOMPARE(display(item, QStringLiteral("SaleBuyerName")), QStringLiteral("First Last"));
        QCOMPARE(display(item, QStringLiteral("z_MusicMixer")), QStringLiteral("First Last"));
        // The quick search sees the rewritten form, and a change of the setting shows at once.
        QVERIFY(ContainsString(item, QStringLiteral("Last, First")));
        CorePreferences::SetPrefsValue(QStringLiteral("ParseHumanNames"), false, false);
        QVERIFY(!ContainsString(item, QStringLiteral("Last, First")));
    }

    void quickSearch()
    {
        TK3Record item(TK3Record::KindBook);
        item.Title = QStringLiteral("The Matrix");
        item.AdditionalNotes = QStringLiteral("first line ends\nsecond begins");
        QVERIFY(ContainsString(item, QStringLiteral("matrix")));
        QVERIFY(!ContainsString(item, QStringLiteral("the matrix")));
        QVERIFY(ContainsString(item, QStringLiteral("book")));
        QVERIFY(ContainsString(item, QStringLiteral("ends second")));
        QVERIFY(ContainsString(item, QStringLiteral("0.00")));
        QVERIFY(!ContainsString(item, QStringLiteral("zebra")));
        item.Title.clear();
        QVERIFY(ContainsString(item, QStringLiteral("UNNAMED")));
        // A music item searches its own kind's fields, a book does not.
        TK3Record music(TK3Record::KindMusic);
        music.EditMusic().z_MusicLabel = QStringLiteral("Decca");
        QVERIFY(ContainsString(music, QStringLiteral("decca")));
        TK3Record book(TK3Record::KindBook);
        book.EditMusic().z_MusicLabel = QStringLiteral("Decca");
        QVERIFY(!ContainsString(book, QStringLiteral("decca")));

        // The search agrees with the display texts of the keys it walks.
        TK3Record other(TK3Record::KindVideoGame);
        other.EditVideoGame().z_VideoGameCheats = QStringLiteral("up\r\ndown");
        other.EditSale().SalePrice = 7.25;
        other.EditVideoGame().z_VideoGameCompleted = true;
        for (const QString& probe : {QStringLiteral("up down"), QStringLiteral("$7.25"), QStringLiteral("yes"),
                                     QStringLiteral("Video Game"), QStringLiteral("up\r\ndown")}) {
            bool expected = false;
            for (const QString& key : ItemFieldCatalogue::GetAllDataProviders(true, 6, false, true, false))
                expected = expected || display(other, key).contains(probe, Qt::CaseInsensitive);
            QCOMPARE(ContainsString(other, probe), expected);
        }
    }

    void loanValues()
    {
        LibraryContents library;
        auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
        item->UniqueID = QStringLiteral("ITEM-1");
        library.AddItem(item);
        auto borrower = std::make_shared<TK3BorrowerAccount>();
        borrower->UniqueID = QStringLiteral("B-1");
        borrower->FirstName = QStringLiteral("Ada");
        borrower->LastName = QStringLiteral("Byron");
        library.AddBorrower(borrower);

        // No loans at all.
        QCOMPARE(GetDataProviderValueAsClass(*item, true, &library, QStringLiteral("BorrowedDate")).VariantType, qint64(7));
        TK3FieldValue none = GetDataProviderValueAsClass(*item, true, &library, QStringLiteral("BorrowerName"));
        QCOMPARE(none.DisplayValue, QString());
        QCOMPARE(none.RawValue, QVariant(QString()));
        none = GetDataProviderValueAsClass(*item, true, &library, QStringLiteral("kAbsValFieldBorrowLateFee"));
        QCOMPARE(none.RawValue, QVariant(0.0));
        QCOMPARE(none.VariantType, qint64(5));

        auto first = std::make_shared<TK3BorrowRecord>();
        first->ParentItemUID = QStringLiteral("item-1");
        first->ParentBorrowerUID = QStringLiteral("GONE");
        first->LateFeePerDay = 0.99; // no DateBorrowed, no DateDue
        auto second = std::make_shared<TK3BorrowRecord>();
        second->ParentItemUID = QStringLiteral("ITEM-1");
        second->ParentBorrowerUID = QStringLiteral("B-1");
        second->DateBorrowed = QDateTime(QDate(2024, 1, 5), QTime(0, 0));
        second->DateDue = QDateTime(QDate(2024, 2, 5), QTime(0, 0));
        second->LateFeePerDay = 2.75;
        library.AddBorrowRecord(first);
        library.AddBorrowRecord(second);

        TK3FieldValue due = GetDataProviderValueAsClass(*item, true, &library, QStringLiteral("BorrowDueDate"));
        QVERIFY(due.DisplayValue.startsWith(QStringLiteral("Never, ")));
        QCOMPARE(due.SortValue, QVariant(0.0));
        // A loan without a lending date lists an empty entry.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TK3FieldValue borrowed = GetDataProviderValueAsClass(*item, true, &library, QStringLiteral("BorrowedDate"));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(borrowed.DisplayValue, QStringLiteral(", Jan 5, 2024"));
        QCOMPARE(GetDataProviderValueAsDisplay(*item, true, &library, QStringLiteral("BorrowerName")),
                 QStringLiteral("unknown borrower, Ada Byron"));
        // Fees sort by their exact amount.
        TK3FieldValue fee = GetDataProviderValueAsClass(*item, true, &library, QStringLiteral("kAbsValFieldBorrowLateFee"));
        QCOMPARE(fee.DisplayValue, QStringLiteral("$0.99, $2.75"));
        QCOMPARE(fee.SortValue, QVariant(0.99));
        QCOMPARE(fee.VariantType, qint64(8));
        first->DateReturned = QDateTime::currentDateTime();
        library.BorrowRecordChanged(first);
        QCOMPARE(GetDataProviderValueAsDisplay(*item, true, &library, QStringLiteral("BorrowerName")),
                 QStringLiteral("Ada Byron"));
        QCOMPARE(GetDataProviderValueAsDisplay(*item, true, &library, QStringLiteral("kAbsValFieldBorrowLateFee")),
                 QStringLiteral("$0.99, $2.75"));
        // On 10 February at noon the loan due on 5 February is 5 days overdue: 5 × 2.75.
        const auto previousClock = TK3BorrowRecord::SetClockQOZ([] { return QDateTime(QDate(2024, 2, 10), QTime(12, 0)); });
        const auto owing = GetDataProviderValueAsClass(*item, true, &library, QStringLiteral("BorrowLateFeeCalculated"));
        TK3BorrowRecord::SetClockQOZ(previousClock);
        QCOMPARE(owing.SortValue.typeId(), int(QMetaType::Double));
        QCOMPARE(owing.SortValue.toDouble(), 13.75);
        QVERIFY2(owing.DisplayValue.contains(QStringLiteral("13.75")), qPrintable(owing.DisplayValue));
    }

    void smartMatching_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("method");
        QTest::addColumn<QString>("match");
        QTest::addColumn<bool>("expected");
        QTest::newRow("contains") << "Title" << qint64(0) << "ROAD" << true;
        QTest::newRow("not contains") << "Title" << qint64(1) << "road" << false;
        QTest::newRow("is") << "Genre" << qint64(2) << "DRAMA" << true;
        QTest::newRow("is not") << "Genre" << qint64(3) << "drama" << false;
        QTest::newRow("starts") << "Genre" << qint64(4) << "dr" << true;
        QTest::newRow("ends") << "Genre" << qint64(5) << "MA" << true;
        QTest::newRow("empty field not contains") << "Series" << qint64(1) << "x" << true;
        QTest::newRow("number gt") << "z_BookPages" << qint64(6) << "9" << true;
        QTest::newRow("number lt") << "z_BookPages" << qint64(7) << "9" << false;
        QTest::newRow("price gt") << "ListPrice" << qint64(6) << "12" << true;
        QTest::newRow("price lt") << "ListPrice" << qint64(7) << "12.49" << false;
        QTest::newRow("date gt") << "PurchasedDate" << qint64(6) << "2024-01-04" << true;
        QTest::newRow("date lt") << "PurchasedDate" << qint64(7) << "2024-01-04" << false;
        QTest::newRow("unset date gt") << "SaleDate" << qint64(6) << "0" << false;
        QTest::newRow("words gt") << "Genre" << qint64(6) << "0" << false;
        QTest::newRow("text zero lt") << "z_HardwareDimHeight" << qint64(7) << "5" << true;
        QTest::newRow("flag is") << "Rental" << qint64(2) << "yes" << true;
        QTest::newRow("any field") << "" << qint64(0) << "drama" << true;
        QTest::newRow("everywhere") << "kAbsValSearchOptionEverywhere" << qint64(0) << "nothing" << false;
        // An any-field condition applies its method across the fields.
        QTest::newRow("everywhere not contains, found") << "kAbsValSearchOptionEverywhere" << qint64(1) << "drama" << false;
        QTest::newRow("everywhere not contains, absent") << "kAbsValSearchOptionEverywhere" << qint64(1) << "GBP" << true;
        QTest::newRow("any field is") << "" << qint64(2) << "long road" << true;
        QTest::newRow("any field is, part only") << "" << qint64(2) << "road" << false;
        QTest::newRow("any field is not, one is") << "" << qint64(3) << "drama" << false;
        QTest::newRow("any field is not, none is") << "" << qint64(3) << "road" << true;
        QTest::newRow("any field starts") << "" << qint64(4) << "dra" << true;
        QTest::newRow("any field ends") << "" << qint64(5) << "xyz" << false;
        QTest::newRow("any field gt") << "" << qint64(6) << "9" << true;
        QTest::newRow("any field lt") << "" << qint64(7) << "-1" << false;
        QTest::newRow("unknown method") << "Title" << qint64(8) << "x" << false;
    }
    void smartMatching()
    {
        QFETCH(QString, key);
        QFETCH(qint64, method);
        QFETCH(QString, match);
        QFETCH(bool, expected);
        TK3Record item(TK3Record::KindBook);
        item.Title = QStringLiteral("Long Road");
        item.Genre = QStringLiteral("Drama");
        item.EditBook().z_BookPages = 10;
        item.ListPrice = 12.5;
        item.PurchasedDate = QDateTime(QDate(2024, 1, 5), QTime(12, 0));
        item.EditElectronics().z_HardwareDimHeight = QStringLiteral("0");
        item.Rental = true;
        for (bool all : {true, false}) {
            TK3Collection collection(QStringLiteral("smart"));
            collection.SmartCollection = true;
            collection.SmartMatchAllConditions = all;
            collection.Conditions = {TK3CollectionCondition(key, method, match)};
            QCOMPARE(ItemSmartMatch::ItemMatchesCriteria(item, nullptr, collection), expected);
        }
    }

    // Each condition gives its own result, combined as the mode says.
    void smartModes()
    {
        TK3Record item(TK3Record::KindBook);
        item.Title = QStringLiteral("Long Road");
        TK3Collection collection(QStringLiteral("smart"));
        collection.SmartCollection = true;
        auto check = [&](bool all, QList<TK3CollectionCondition> conditions) {
            collection.SmartMatchAllConditions = all;
            collection.Conditions = conditions;
            return ItemSmartMatch::ItemMatchesCriteria(item, nullptr, collection);
        };
        const TK3CollectionCondition titleRoad(QStringLiteral("Title"), 0, QStringLiteral("road"));
        const TK3CollectionCondition titleSea(QStringLiteral("Title"), 0, QStringLiteral("sea"));
        const TK3CollectionCondition anyRoad(QString(), 0, QStringLiteral("road"));
        const TK3CollectionCondition anyZebra(QString(), 0, QStringLiteral("zebra"));
        const TK3CollectionCondition emptyGt(QStringLiteral("Series"), 6, QStringLiteral("5"));
        QVERIFY(!check(true, {}));
        QVERIFY(!check(false, {}));
        // An any-field condition no longer decides alone.
        QVERIFY(!check(true, {titleSea, anyRoad}));
        QVERIFY(check(false, {titleRoad, anyZebra}));
        QVERIFY(!check(true, {titleRoad, anyZebra}));
        QVERIFY(check(true, {titleRoad, anyRoad}));
        // A field without a number misses its own condition only.
        QVERIFY(check(false, {titleRoad, emptyGt}));
        QVERIFY(check(false, {emptyGt, titleRoad}));
        QVERIFY(!check(true, {titleRoad, emptyGt}));
        // Unknown methods count neither way.
        QVERIFY(check(true, {TK3CollectionCondition(QStringLiteral("Title"), 8, QString()), titleRoad}));
        QVERIFY(!check(false, {TK3CollectionCondition(QStringLiteral("Title"), 8, QString())}));
    }

    // A locale date and a price compare by their sort values, not their display texts.
    void numbersFromSortValues()
    {
        TK3Record item(TK3Record::KindBook);
        item.EditSale().SalePrice = 12.5;
        item.LastUsed = QDateTime(QDate(2024, 1, 5), QTime(0, 0));
        TK3Collection collection(QStringLiteral("smart"));
        collection.SmartCollection = true;
        collection.Conditions = {TK3CollectionCondition(QStringLiteral("SalePrice"), 6, QStringLiteral("10")),
                                 TK3CollectionCondition(QStringLiteral("LastUsed"), 6, QStringLiteral("2023-12-31")),
                                 TK3CollectionCondition(QStringLiteral("LastUsed"), 7, QStringLiteral("2024-01-06"))};
        QVERIFY(ItemSmartMatch::ItemMatchesCriteria(item, nullptr, collection));
        item.EditSale().SalePrice = 9.99;
        QVERIFY(!ItemSmartMatch::ItemMatchesCriteria(item, nullptr, collection));
    }
};

QTEST_MAIN(tst_ItemFieldCatalogue)
#include "tst_ItemFieldCatalogue.moc"
