#include "CorePreferences.h"
#include "FolderItem.h"
#include "ScratchPreferences.h"
#include "SmartFolderItemQOZ.h"
#include "TK3Record.h"
#include "TK3RecordWebUpdate.h"

#include <QFile>
#include <QTest>

class tst_itemwebupdate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fieldMerge_data();
    void fieldMerge();
    void amountsTakeTheirCurrency_data();
    void amountsTakeTheirCurrency();
    void newRecordDefaultsNeverTaken();
    void identityNeverChanges();
    void isbn13IsAnIdentifier_data();
    void isbn13IsAnIdentifier();
    void additionalValues();
    void creditsDestructive();
    void creditsKeptWithoutDestructive();
    void tracksKeepTheirLink();
    void emptyFoundListsLeaveItem();
    void artworkURL();
    void foundRecordUnchanged();
    void setSingleFieldValue_data();
    void setSingleFieldValue();
    void indexOf();

private:
    void setSettings(bool destructive, bool identifiers)
    {
        CorePreferences::SetPrefsValue(QStringLiteral("kPrefsKeyWebFinderDestructive"), destructive);
        CorePreferences::SetPrefsValue(QStringLiteral("WebFinderDestructivelyUpdateRetainIdentifiers"), identifiers);
    }
    std::shared_ptr<SmartFolderItemQOZ> makeLink(const QString& name)
    {
        const QString path = m_prefs->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.close();
        return SmartFolderItemQOZ::Create(FolderItem(path));
    }
    std::unique_ptr<TestSupport::ScratchPreferences> m_prefs;
};

void tst_itemwebupdate::init()
{
    m_prefs = std::make_unique<TestSupport::ScratchPreferences>();
    QVERIFY(m_prefs->isValid());
    CorePreferences::SetPrefsDefaultValue(QStringLiteral("kPrefsKeyWebFinderDestructive"), false);
    CorePreferences::SetPrefsDefaultValue(QStringLiteral("WebFinderDestructivelyUpdateRetainIdentifiers"), true);
    CorePreferences::Load();
}

void tst_itemwebupdate::cleanup()
{
    m_prefs.reset();
}

void tst_itemwebupdate::fieldMerge_data()
{
    QTest::addColumn<bool>("destructive");
    QTest::addColumn<bool>("identifiers");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("upc");
    QTest::addColumn<QString>("genre");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<qint64>("pages");
    QTest::newRow("defaults: fill only") << false << true << "item summary" << "111" << "found genre" << true << qint64(300);
    QTest::newRow("destructive, identifiers kept") << true << false << "found summary" << "111" << "found genre" << true << qint64(300);
    QTest::newRow("destructive, identifiers replaced") << true << true << "found summary" << "222" << "found genre" << true << qint64(300);
}

void tst_itemwebupdate::fieldMerge()
{
    QFETCH(bool, destructive);
    QFETCH(bool, identifiers);
    setSettings(destructive, identifiers);
    TK3Record item(TK3Record::KindBook);
    item.Summary = QStringLiteral("item summary");
    item.UPC = QStringLiteral("111");
    item.Wanted = true;
    item.EditBook().z_BookPages = 0;
    TK3Record found(TK3Record::KindBook);
    found.Summary = QStringLiteral("found summary");
    found.UPC = QStringLiteral("222");
    found.Genre = QStringLiteral("found genre");
    found.Wanted = false; // a found false never changes anything
    found.EditBook().z_BookPages = 300;
    TK3RecordWebUpdate::UpdateFromWeb(item, found);
    QTEST(item.Summary.toString(), "summary");
    QTEST(item.UPC.toString(), "upc");
    QTEST(item.Genre.toString(), "genre");
    QTEST(item.Wanted, "wanted");
    QTEST(item.Book().z_BookPages, "pages");
}

void tst_itemwebupdate::amountsTakeTheirCurrency_data()
{
    QTest::addColumn<bool>("destructive");
    QTest::addColumn<double>("itemAmount");
    QTest::addColumn<QString>("itemCurrency");
    QTest::addColumn<double>("foundAmount");
    QTest::addColumn<QString>("foundCurrency");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("currency");
    QTest::newRow("typed amount, no currency: kept as typed")
        << false << 20.0 << "" << 12.99 << "EUR" << 20.0 << "";
    QTest::newRow("currency alone: the found price") << false << 0.0 << "GBP" << 12.99 << "EUR" << 12.99 << "EUR";
    QTest::newRow("currency alone, found amount names none")
        << false << 0.0 << "GBP" << 12.99 << "" << 12.99 << "";
    QTest::newRow("neither: the found price") << false << 0.0 << "" << 12.99 << "EUR" << 12.99 << "EUR";
    QTest::newRow("both: kept") << false << 20.0 << "USD" << 12.99 << "EUR" << 20.0 << "USD";
    QTest::newRow("found currency without an amount: no price")
        << false << 20.0 << "" << 0.0 << "EUR" << 20.0 << "";
    QTest::newRow("nothing found") << false << 20.0 << "USD" << 0.0 << "" << 20.0 << "USD";
    QTest::newRow("destructive: the found pair") << true << 20.0 << "USD" << 12.99 << "EUR" << 12.99 << "EUR";
    QTest::newRow("destructive, found amount names none")
        << true << 20.0 << "USD" << 12.99 << "" << 12.99 << "";
    QTest::newRow("destructive, found currency without an amount")
        << true << 20.0 << "USD" << 0.0 << "EUR" << 20.0 << "USD";
}

// An amount and its currency are one price, in each of the five pairs.
void tst_itemwebupdate::amountsTakeTheirCurrency()
{
    QFETCH(bool, destructive);
    QFETCH(double, itemAmount);
    QFETCH(QString, itemCurrency);
    QFETCH(double, foundAmount);
    QFETCH(QString, foundCurrency);
    QFETCH(double, amount);
    QFETCH(QString, currency);
    setSettings(destructive, true);
    const QStringList amounts{"ListPrice", "NewValue", "UsedValue", "PurchasePrice", "SalePrice"};
    TK3Record item(TK3Record::KindMovie);
    TK3Record found(TK3Record::KindMovie);
    for (const QString& key : amounts) {
        TK3RecordWebUpdate::SetSingleFieldValue(item, key, itemAmount);
        TK3RecordWebUpdate::SetSingleFieldValue(item, key + "Currency", itemCurrency);
        TK3RecordWebUpdate::SetSingleFieldValue(found, key, foundAmount);
        TK3RecordWebUpdate::SetSingleFieldValue(found, key + "Currency", foundCurrency);
    }
    TK3RecordWebUpdate::UpdateFromWeb(item, found);
    for (const QString& key : amounts) {
        const TK3Record::Property* amountField = TK3Record::PropertyNamed(key);
        const TK3Record::Property* currencyField = TK3Record::PropertyNamed(key + "Currency");
        QVERIFY(amountField && currencyField);
        QCOMPARE(item.PropertyValue(*amountField).toDouble(), amount);
        QCOMPARE(item.PropertyValue(*currencyField).toString(), currency);
    }
}

void tst_itemwebupdate::newRecordDefaultsNeverTaken()
{
    setSettings(true, true);
    TK3Record item(TK3Record::KindMovie);
    const QDateTime added = QDateTime::currentDateTime().addYears(-3);
    item.DateAdded = added;
    item.Quantity = 4;
    item.EditSale().SaleStatus = 2;
    item.RatingPersonal = 4.5f;
    TK3Record found(TK3Record::KindMovie); // a new record: DateAdded now, Quantity 1, rating 0
    found.Title = QStringLiteral("Found");
    TK3RecordWebUpdate::UpdateFromWeb(item, found);
    QCOMPARE(item.DateAdded, added);
    QCOMPARE(item.Quantity, qint64(4));
    QCOMPARE(item.Sale().SaleStatus, qint64(2));
    QCOMPARE(item.RatingPersonal, 4.5f);
    QCOMPARE(item.Title, QStringLiteral("Found"));

    // A found rating that is set still replaces the item's with destructive updating.
    found.RatingPersonal = 3;
    TK3RecordWebUpdate::UpdateFromWeb(item, found);
    QCOMPARE(item.RatingPersonal, 3.0f);
    // Without it the item's rating stays, 0 included.
    setSettings(false, true);
    item.RatingPersonal = 0;
    TK3RecordWebUpdate::UpdateFromWeb(item, found);
    QCOMPARE(item.RatingPersonal, 0.0f);
}

void tst_itemwebupdate::identityNeverChanges()
{
    setSettings(true, true);
    TK3Record item(TK3Record::KindBook);
    item.UniqueID = QStringLiteral("ITEM");
    TK3Record found(TK3Record::KindMovie);
    found.UniqueID = QStringLiteral("FOUND");
    found.EditMovie().z_MovieDirector = QStringLiteral("Someone");
    TK3RecordWebUpdate::UpdateFromWeb(item, found);
    QCOMPARE(item.UniqueID, QStringLiteral("ITEM"));
    QCOMPARE(item.RecordType, qint64(TK3Record::KindBook));
    QVERIFY(item.Movie().z_MovieDirector.isEmpty());
}

void tst_itemwebupdate::isbn13IsAnIdentifier_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<bool>("destructive");
    QTest::addColumn<bool>("identifiers");
    QTest::addColumn<QString>("kept");
    QTest::newRow("empty, fill only") << "" << false << true << "9780306406157";
    QTest::newRow("empty, destructive, identifiers kept") << "" << true << false << "9780306406157";
    QTest::newRow("set, fill only") << "9780140449136" << false << true << "9780140449136";
    QTest::newRow("set, destructive, identifiers replaced") << "9780140449136" << true << true << "9780306406157";
    QTest::newRow("set, destructive, identifiers kept") << "9780140449136" << true << false << "9780140449136";
}

// The ISBN-13 is merged as the other identifiers are, under the same settings.
void tst_itemwebupdate::isbn13IsAnIdentifier()
{
    QFETCH(QString, own);
    QFETCH(bool, destructive);
    QFETCH(bool, identifiers);
    setSettings(destructive, identifiers);
    TK3Record item(TK3Record::KindBook);
    item.ISBN13 = own;
    TK3Record found(TK3Record::KindBook);
    found.ISBN13 = QStringLiteral("9780306406157");
    TK3RecordWebUpdate::UpdateFromWeb(item, found);
    QTEST(QString(item.ISBN13), "kept");
}

void tst_itemwebupdate::additionalValues()
{
    for (bool destructive : {false, true}) {
        setSettings(destructive, true);
        TK3Record item(TK3Record::KindBook);
        item.AdditionalValues = {TK3RecordAdditionalValue(QStringLiteral("Binding"), QStringLiteral("Paperback")),
                                 TK3RecordAdditionalValue(QStringLiteral("Edition"), QString())};
        TK3Record found(TK3Record::KindBook);
        found.AdditionalValues = {TK3RecordAdditionalValue(QStringLiteral("binding"), QStringLiteral("Hardcover")),
                                  TK3RecordAdditionalValue(QStringLiteral("Edition"), QStringLiteral("2")),
                                  TK3RecordAdditionalValue(QStringLiteral("Format"), QStringLiteral("Large"))};
        TK3RecordWebUpdate::UpdateFromWeb(item, found);
        QCOMPARE(item.AdditionalValues.size(), 3);
        QCOMPARE(item.AdditionalValues.at(0).Name, QStringLiteral("Binding"));
        QCOMPARE(item.AdditionalValues.at(0).Value, destructive ? QStringLiteral("Hardcover") : QStringLiteral("Paperback"));
        QCOMPARE(item.AdditionalValues.at(1).Value, QStringLiteral("2")); // an empty value is filled
        QCOMPARE(item.AdditionalValues.at(2).Name, QStringLiteral("Format"));
    }
}

void tst_itemwebupdate::creditsDestructive()
{
    setSettings(true, true);
    TK3Record item(TK3Record::KindBook);
    item.Credits = {TK3RecordCredits(QStringLiteral("A"), QStringLiteral("Author"))};
    TK3Record found(TK3Record::KindBook);
    found.Credits = {TK3RecordCredits(QStringLiteral("B"), QStringLiteral("Author")),
                     TK3RecordCredits(QStringLiteral("C"), QStringLiteral("Author")),
                     TK3RecordCredits(QStringLiteral("D"), QStringLiteral("Editor"))};
    TK3RecordWebUpdate::UpdateFromWeb(item, found);
    const QList<TK3RecordCredits> expected{TK3RecordCredits(QStringLiteral("B"), QStringLiteral("Author")),
                                           TK3RecordCredits(QStringLiteral("C"), QStringLiteral("Author")),
                                           TK3RecordCredits(QStringLiteral("D"), QStringLiteral("Editor"))};
    QCOMPARE(item.Credits, expected); // no found credit is dropped
}

void tst_itemwebupdate::creditsKeptWithoutDestructive()
{
    setSettings(false, true);
    TK3Record item(TK3Record::KindBook);
    item.Credits = {TK3RecordCredits(QStringLiteral("A"), QStringLiteral("Author"))};
    TK3Record found(TK3Record::KindBook);
    found.Credits = {TK3RecordCredits(QStringLiteral("B"), QStringLiteral("Author")),
                     TK3RecordCredits(QStringLiteral("a"), QStringLiteral("author")),
                     TK3RecordCredits(QStringLiteral("C"), QStringLiteral("Author"))};
    TK3RecordWebUpdate::UpdateFromWeb(item, found);
    const QList<TK3RecordCredits> expected{TK3RecordCredits(QStringLiteral("A"), QStringLiteral("Author")),
                                           TK3RecordCredits(QStringLiteral("B"), QStringLiteral("Author")),
                                           TK3RecordCredits(QStringLiteral("C"), QStringLiteral("Author"))};
    QCOMPARE(item.Credits, expected);
}

void tst_itemwebupdate::tracksKeepTheirLink()
{
    setSettings(true, true);
    TK3Record item(TK3Record::KindMusic);
    TK3RecordMusicTrack own;
    own.Name = QStringLiteral("Intro");
    own.EditExtras().Link = makeLink(QStringLiteral("intro.mp3"));
    QVERIFY(own.Extras().Link);
    own.EditExtras().LinkComments = QStringLiteral("my rip");
    item.z_MusicTracks = {own};
    const auto link = item.z_MusicTracks.first().Extras().Link;
    TK3Record found(TK3Record::KindMusic);
    TK3RecordMusicTrack looked;
    looked.Name = QStringLiteral("intro");
    looked.Artist = QStringLiteral("Band");
    TK3RecordMusicTrack extra;
    extra.Name = QStringLiteral("Outro");
    found.z_MusicTracks = {looked, extra};
    TK3RecordWebUpdate::UpdateFromWeb(item, found);
    QCOMPARE(item.z_MusicTracks.size(), 2);
    QCOMPARE(item.z_MusicTracks.at(0).Artist, QStringLiteral("Band"));
    QCOMPARE(item.z_MusicTracks.at(0).Extras().Link, link);
    QCOMPARE(item.z_MusicTracks.at(0).Extras().LinkComments, QStringLiteral("my rip"));

    // Without destructive updating the item's track stays as it was.
    setSettings(false, true);
    TK3Record item2(TK3Record::KindMusic);
    item2.z_MusicTracks = {own};
    TK3RecordWebUpdate::UpdateFromWeb(item2, found);
    QCOMPARE(item2.z_MusicTracks.size(), 2);
    QVERIFY(item2.z_MusicTracks.at(0).Artist.isEmpty());
    QVERIFY(item2.z_MusicTracks.at(0).Extras().Link);
}

void tst_itemwebupdate::emptyFoundListsLeaveItem()
{
    setSettings(true, true);
    TK3Record item(TK3Record::KindBook);
    item.Credits = {TK3RecordCredits(QStringLiteral("A"), QStringLiteral("Author"))};
    item.AdditionalValues = {TK3RecordAdditionalValue(QStringLiteral("Binding"), QStringLiteral("Paperback"))};
    TK3Record found(TK3Record::KindBook);
    TK3RecordWebUpdate::UpdateFromWeb(item, found);
    QCOMPARE(item.Credits.size(), 1);
    QCOMPARE(item.AdditionalValues.size(), 1);
}

void tst_itemwebupdate::artworkURL()
{
    TK3Record item(TK3Record::KindBook);
    item.ArtworkURL = QStringLiteral("http://old");
    TK3Record found(TK3Record::KindBook);
    TK3RecordWebUpdate::UpdateFromWeb(item, found);
    QCOMPARE(item.ArtworkURL, QStringLiteral("http://old"));
    found.ArtworkURL = QStringLiteral("http://new");
    TK3RecordWebUpdate::UpdateFromWeb(item, found);
    QCOMPARE(item.ArtworkURL, QStringLiteral("http://new"));
}

void tst_itemwebupdate::foundRecordUnchanged()
{
    setSettings(true, true);
    TK3Record item(TK3Record::KindMusic);
    item.AdditionalValues = {TK3RecordAdditionalValue(QStringLiteral("Binding"), QStringLiteral("x"))};
    TK3Record found(TK3Record::KindMusic);
    found.Title = QStringLiteral("T");
    found.Credits = {TK3RecordCredits(QStringLiteral("B"), QStringLiteral("Artist"))};
    found.AdditionalValues = {TK3RecordAdditionalValue(QStringLiteral("Label"), QStringLiteral("L"))};
    TK3RecordMusicTrack track;
    track.Name = QStringLiteral("One");
    track.EditExtras().Link = makeLink(QStringLiteral("one.mp3"));
    QVERIFY(track.Extras().Link);
    found.z_MusicTracks = {track};
    const TK3Record before(found);
    TK3RecordWebUpdate::UpdateFromWeb(item, found);
    // Changing what the item took leaves the found record alone.
    item.Credits[0].Name = QStringLiteral("changed");
    item.AdditionalValues.last().Value = QStringLiteral("changed");
    item.z_MusicTracks[0].Name = QStringLiteral("changed");
    QCOMPARE(found.Credits, before.Credits);
    QCOMPARE(found.AdditionalValues, before.AdditionalValues);
    QCOMPARE(found.z_MusicTracks.first().Name, QStringLiteral("One"));
    QVERIFY(item.z_MusicTracks.first().Extras().Link != found.z_MusicTracks.first().Extras().Link);
    QCOMPARE(found.Title, QStringLiteral("T"));
}

void tst_itemwebupdate::setSingleFieldValue_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("upc lower case") << "upc" << QVariant(QStringLiteral("0123")) << "UPC" << QVariant(QStringLiteral("0123"));
    QTest::newRow("quantity text") << "Quantity" << QVariant(QStringLiteral("12 copies")) << "Quantity" << QVariant(qint64(12));
    QTest::newRow("quantity none") << "Quantity" << QVariant(QStringLiteral("none")) << "Quantity" << QVariant(qint64(0));
    QTest::newRow("signed no") << "z_BookSigned" << QVariant(QStringLiteral("no")) << "z_BookSigned" << QVariant(false);
    QTest::newRow("record type ignored") << "RecordType" << QVariant(qint64(3)) << "RecordType" << QVariant(qint64(1));
    QTest::newRow("unique id ignored") << "UniqueID" << QVariant(QStringLiteral("X")) << "UniqueID" << QVariant(QStringLiteral("U1"));
    QTest::newRow("PropertiesSortColumn") << "PropertiesSortColumn" << QVariant(qint64(3)) << "AdditionalValuesSortColumn" << QVariant(qint64(3));
    QTest::newRow("property name not stored name") << "AdditionalValuesSortColumn" << QVariant(qint64(3)) << "AdditionalValuesSortColumn" << QVariant(qint64(0));
}

void tst_itemwebupdate::setSingleFieldValue()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);
    TK3Record item(TK3Record::KindBook);
    item.UniqueID = QStringLiteral("U1");
    item.EditBook().z_BookSigned = true;
    TK3RecordWebUpdate::SetSingleFieldValue(item, key, value);
    const TK3Record::Property* p = TK3Record::PropertyNamed(property);
    QVERIFY(p);
    QCOMPARE(item.PropertyValue(*p), expected);
    QVERIFY(item.AdditionalValues.isEmpty());

    TK3RecordWebUpdate::SetSingleFieldValue(item, QStringLiteral("NoSuchField"), QStringLiteral("x"));
    QVERIFY(item.AdditionalValues.isEmpty());
}

void tst_itemwebupdate::indexOf()
{
    QList<std::shared_ptr<TK3Record>> records;
    QCOMPARE(TK3RecordWebUpdate::IndexOf(records, QStringLiteral("a")), qint64(-1));
    for (const char* id : {"x", "abc", "ABC"}) {
        records.append(std::make_shared<TK3Record>(TK3Record::KindMovie));
        records.last()->UniqueID = QLatin1String(id);
    }
    records.insert(0, nullptr);
    QCOMPARE(TK3RecordWebUpdate::IndexOf(records, QStringLiteral("Abc")), qint64(2));
    QCOMPARE(TK3RecordWebUpdate::IndexOf(records, QStringLiteral("zzz")), qint64(-1));
}

QTEST_MAIN(tst_itemwebupdate)
#include "tst_itemwebupdate.moc"
