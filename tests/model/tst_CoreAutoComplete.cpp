#include <QtTest>

#include "CoreAutoComplete.h"
#include "CorePreferences.h"
#include "LocalPreferences.h"
#include "ScratchPreferences.h"
#include "TK3Record.h"

#include <optional>

// The built-in auto-complete lists and the merging of a combo box's rows.
class tst_CoreAutoComplete : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void builtInLists();
    void repeatedAndEmptyValuesStay();
    void sortedCopies();
    void comboRows();
    void comboRowsSettingsOff();
    void cachedRowsReadTheLibraryOncePerLoad();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> m_prefs;
};

namespace {

// An item editor over a few library items; the display value is the item's Genre.
class FakeEditor : public CoreAutoComplete::ItemEditorContext
{
public:
    qint64 kind = TK3Record::KindMovie;
    QList<std::shared_ptr<TK3Record>> items;

    qint64 EditedRecordType() const override { return kind; }
    mutable int libraryReads = 0;
    // Set: the editor keeps the other items' values while it loads.
    mutable std::optional<QHash<QString, QStringList>> cache;

    QList<std::shared_ptr<TK3Record>> LibraryItems() const override
    {
        ++libraryReads;
        return items;
    }
    QString DisplayValueOneLine(const TK3Record& item, const QString& dataProvider) const override
    {
        if (dataProvider == QLatin1String("Series"))
            return item.Series;
        return dataProvider == QLatin1String("Genre") ? QString(item.Genre).replace(QLatin1Char('\n'), QLatin1Char(' '))
                                                      : QString();
    }
    QHash<QString, QStringList>* OtherItemValuesCacheQOZ() const override { return cache ? &*cache : nullptr; }

    void add(qint64 recordType, const QString& genre)
    {
        auto item = std::make_shared<TK3Record>(recordType);
        item->Genre = genre;
        items.append(item);
    }
};

} // namespace

void tst_CoreAutoComplete::init()
{
    m_prefs = std::make_unique<TestSupport::ScratchPreferences>();
    LocalPreferences::InstallPreferencesHooks();
    CoreAutoComplete::SetupDefaults();
}

void tst_CoreAutoComplete::cleanup()
{
    m_prefs.reset();
}

void tst_CoreAutoComplete::builtInLists()
{
    const Dictionary& defaults = CoreAutoComplete::DefaultAutoCompleteDictionaries;
    QCOMPARE(defaults.count(), qsizetype(68));
    QVERIFY(CoreAutoComplete::UserAutoCompleteDictionaries.isEmpty());
    int withValues = 0;
    int values = 0;
    for (const Dictionary::Entry& entry : defaults.entries()) {
        if (entry.value.isValid()) {
            ++withValues;
            values += entry.value.toStringList().size();
        }
    }
    QCOMPARE(withValues, 41);
    QCOMPARE(values, 456);

    QCOMPARE(defaults.keyAt(0).toString(), QStringLiteral("All Items Collection"));
    QCOMPARE(defaults.keyAt(14).toString(), QStringLiteral("Book Dewey Decimal"));
    QCOMPARE(defaults.keyAt(26).toString(), QStringLiteral("Miscellanous Item Genres"));
    QCOMPARE(defaults.keyAt(47).toString(), QStringLiteral("Music Orchestra"));
    QCOMPARE(defaults.keyAt(67).toString(), QStringLiteral("Video Game Series"));
    QVERIFY(defaults.contains(QStringLiteral("Book Authors")));
    QVERIFY(!defaults.value(QStringLiteral("Book Authors")).isValid());
    QVERIFY(!defaults.contains(QStringLiteral("Miscellaneous Item Genres")));
    QVERIFY(!defaults.value(QStringLiteral("Electronics Classifications")).isValid());
    QCOMPARE(defaults.value(QStringLiteral("Book Dewey Decimal")).toStringList().first(),
             QStringLiteral("000 \u2013 Computer science, information & general works"));
}

void tst_CoreAutoComplete::repeatedAndEmptyValuesStay()
{
    const Dictionary& defaults = CoreAutoComplete::DefaultAutoCompleteDictionaries;
    const QStringList languages = defaults.value(QStringLiteral("All Items Languages")).toStringList();
    QCOMPARE(languages.size(), 13);
    QCOMPARE(languages.at(9), QStringLiteral("Japanese"));
    QCOMPARE(languages.at(12), QStringLiteral("Japanese"));
    const QStringList platforms = defaults.value(QStringLiteral("Video Game Platforms")).toStringList();
    QCOMPARE(platforms.size(), 23);
    QCOMPARE(platforms.at(6), QStringLiteral("Xbox 360"));
    QCOMPARE(platforms.at(10), QStringLiteral("Xbox 360"));
    QVERIFY(platforms.contains(QStringLiteral("Playstation")));
    const QStringList media = defaults.value(QStringLiteral("Music Media Formats")).toStringList();
    QCOMPARE(media.size(), 10);
    QCOMPARE(media.last(), QString());
}

void tst_CoreAutoComplete::sortedCopies()
{
    QCOMPARE(CoreAutoComplete::GetDefaultStringsForType(QStringLiteral("All Items Conditions")),
             QStringList({"Excellent", "Fair", "Good", "Poor"}));
    QVERIFY(CoreAutoComplete::GetDefaultStringsForType(QStringLiteral("Book Authors")).isEmpty());
    QVERIFY(CoreAutoComplete::GetDefaultStringsForType(QStringLiteral("No Such Key")).isEmpty());
    QStringList copy = CoreAutoComplete::GetDefaultStringsForType(QStringLiteral("Movie Ratings"));
    copy.clear();
    QCOMPARE(CoreAutoComplete::GetDefaultStringsForType(QStringLiteral("Movie Ratings")).size(), 5);
    CoreAutoComplete::UserAutoCompleteDictionaries.insert(QStringLiteral("All Items Languages"),
                                                          CoreAutoComplete::GetDefaultStringsForType(QStringLiteral("All Items Languages")));
    QCOMPARE(CoreAutoComplete::GetCurrentStringsForType(QStringLiteral("All Items Languages"))
                 .count(QStringLiteral("Japanese")),
             qsizetype(2));
    // A user list the store gave back as a variant list reads the same.
    CoreAutoComplete::UserAutoCompleteDictionaries.insert(QStringLiteral("Music Artists"), QVariantList{"b", "A"});
    QCOMPARE(CoreAutoComplete::GetCurrentStringsForType(QStringLiteral("Music Artists")), QStringList({"A", "b"}));
}

void tst_CoreAutoComplete::comboRows()
{
    CorePreferences::Load();
    CorePreferences::SetPrefsValue(QStringLiteral("AutoCompleteUsingOtherItemValues"), true, false);
    CoreAutoComplete::UserAutoCompleteDictionaries.insert(QStringLiteral("Movie Genres"),
                                                          QStringList({"Sci-Fi", "Drama", "", " Drama"}));
    FakeEditor editor;
    editor.add(TK3Record::KindMovie, QStringLiteral("sci-fi"));
    editor.add(TK3Record::KindBook, QStringLiteral("Poetry"));
    editor.add(TK3Record::KindMovie, QStringLiteral("Film\nNoir"));
    editor.add(TK3Record::KindMovie, QString());
    // The item's own value comes first, so its spelling wins; another kind's value never shows;
    // empty texts are left out; a leading blank makes a different row.
    QCOMPARE(CoreAutoComplete::ComboBoxValues(&editor, QStringLiteral("Movie Genres"), QStringLiteral("Genre")),
             QStringList({" Drama", "Drama", "Film Noir", "sci-fi"}));
    // No list key: only the other items.
    QCOMPARE(CoreAutoComplete::ComboBoxValues(&editor, QString(), QStringLiteral("Genre")),
             QStringList({"Film Noir", "sci-fi"}));
    // An empty library: only the user's list.
    editor.items.clear();
    QCOMPARE(CoreAutoComplete::ComboBoxValues(&editor, QStringLiteral("Movie Genres"), QStringLiteral("Genre")),
             QStringList({" Drama", "Drama", "Sci-Fi"}));
}

void tst_CoreAutoComplete::comboRowsSettingsOff()
{
    CorePreferences::Load();
    CorePreferences::SetPrefsValue(QStringLiteral("IncludeDefaultValues"), false, false);
    CoreAutoComplete::UserAutoCompleteDictionaries.insert(QStringLiteral("Movie Genres"), QStringList({"Drama"}));
    FakeEditor editor;
    editor.add(TK3Record::KindMovie, QStringLiteral("Western"));
    // "AutoCompleteUsingOtherItemValues" has no default: off.
    QVERIFY(CoreAutoComplete::ComboBoxValues(&editor, QStringLiteral("Movie Genres"), QStringLiteral("Genre")).isEmpty());
}

void tst_CoreAutoComplete::cachedRowsReadTheLibraryOncePerLoad()
{
    CorePreferences::Load();
    CorePreferences::SetPrefsValue(QStringLiteral("AutoCompleteUsingOtherItemValues"), true, false);
    FakeEditor editor;
    editor.add(TK3Record::KindMovie, QStringLiteral("Western"));
    editor.add(TK3Record::KindMovie, QStringLiteral("WESTERN"));
    editor.add(TK3Record::KindMovie, QStringLiteral("Drama"));
    editor.items[1]->Series = QStringLiteral("Trilogy");
    editor.add(TK3Record::KindBook, QStringLiteral("Poetry"));
    const QStringList genres = CoreAutoComplete::ComboBoxValues(&editor, QString(), QStringLiteral("Genre"));
    const QStringList series = CoreAutoComplete::ComboBoxValues(&editor, QString(), QStringLiteral("Series"));
    QCOMPARE(genres, QStringList({"Drama", "Western"}));
    QCOMPARE(series, QStringList({"Trilogy"}));
    QCOMPARE(editor.libraryReads, 2);

    // With a cache, the keys named ahead are read in one pass, and every later list of the load
    // comes from the cache with the same rows.
    editor.cache.emplace();
    editor.libraryReads = 0;
    CoreAutoComplete::CacheOtherItemValues(editor, {QStringLiteral("Genre"), QStringLiteral("Series")});
    QCOMPARE(editor.libraryReads, 1);
    QCOMPARE(CoreAutoComplete::ComboBoxValues(&editor, QString(), QStringLiteral("Genre")), genres);
    QCOMPARE(CoreAutoComplete::ComboBoxValues(&editor, QString(), QStringLiteral("Series")), series);
    QCOMPARE(CoreAutoComplete::ComboBoxValues(&editor, QString(), QStringLiteral("Genre")), genres);
    QCOMPARE(editor.libraryReads, 1);
    // A key not named ahead is read once, then kept.
    CoreAutoComplete::ComboBoxValues(&editor, QString(), QStringLiteral("Country"));
    CoreAutoComplete::ComboBoxValues(&editor, QString(), QStringLiteral("Country"));
    QCOMPARE(editor.libraryReads, 2);
}

QTEST_MAIN(tst_CoreAutoComplete)
#include "tst_CoreAutoComplete.moc"
