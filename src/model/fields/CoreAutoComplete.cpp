#include "CoreAutoComplete.h"

#include "CorePreferences.h"
#include "TK3Record.h"
#include "UniversalExtension.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace CoreAutoComplete {

Dictionary DefaultAutoCompleteDictionaries;
Dictionary UserAutoCompleteDictionaries;

namespace {

struct BuiltInList
{
    const char* key;
    QStringList values;
    bool noValues = false;
};

// The 68 list keys in their order of entry: alphabetical, except that "Book Dewey Decimal" follows
// "Book Reading Level", "Music Orchestra" follows "Music Series", and the misspelt "Miscellanous
// Item Genres" stands where "Miscellaneous" would put it. The misspelling is kept: stored user
// lists carry it.
const QList<BuiltInList>& builtInLists()
{
    static const QList<BuiltInList> lists = {
        {"All Items Collection", {}, true},
        {"All Items Conditions", {"Poor", "Fair", "Good", "Excellent"}},
        {"All Items Country", {"China", "India", "United States", "Russia", "Japan", "Mexico", "Germany", "France", "Italy", "Spain", "Canada", "Australia", "New Zealand"}},
        {"All Items Currency", {"EUR", "USD", "GBP", "INR", "AUD", "CAD"}},
        {"All Items Languages", {"Mandarin", "English", "Spanish", "Arabic", "Hindi", "Bengali", "Russian", "Portuguese", "Malaysian", "Japanese", "French", "German", "Japanese"}},
        {"All Items Location", {}, true},
        {"All Items Purchased From", {"Online", "Retail Store", "Friend", "Garage Sale"}},
        {"Book Authors", {}, true},
        {"Book Awards", {"Booker Prize", "Caldecott Medal", "National Book Award", "National Book Critics Circle Award", "Newbery Medal", "Nobel Prize for Literature", "PEN/Faulkner Award", "Pulitzer Prize"}},
        {"Book Editions", {"1st", "2nd", "3rd", "4th", "5th"}},
        {"Book Genres", {"Art", "Biography", "Business", "Computers", "Entertainment", "Relationships", "Fiction", "Food and Drink", "Health", "History", "Home and Garden", "Kids", "Mystery", "Reference", "Romance", "Religion", "Romance", "Science and Nature", "Sci-Fi/Fantasy", "Social", "Sports/Fitness", "Teen", "Travel", "True Crime"}},
        {"Book Media Formats", {"Hardcover", "Softcover", "Magazine", "Digital"}},
        {"Book Publishers", {"Pearson", "Reed Elsevier", "Thomson Reuters", "McGraw-Hill Education", "Hachette Livre", "Scholastic", "Cengage Learning", "Wiley", "Readers' Digest", "Houghton Mifflin Harcourt", "HarperCollins", "Informa", "Oxford University Press", "Simon & Schuster"}},
        {"Book Reading Level", {"Preschool", "Kindergarten", "Grade 1", "Grade 2", "Grade 3", "Grade 4", "Grade 5", "Grade 6", "Grade 7", "Grade 8", "Grade 9", "Young Adult", "Adult"}},
        {"Book Dewey Decimal", {"000 \u2013 Computer science, information & general works", "100 \u2013 Philosophy and psychology", "200 \u2013 Religion", "300 \u2013 Social sciences", "400 \u2013 Language", "500 \u2013 Science", "600 \u2013 Technology", "700 \u2013 Arts & recreation", "800 \u2013 Literature", "900 \u2013 History & geography"}},
        {"Book Series", {}, true},
        {"Electronics Awards", {}, true},
        {"Electronics Brands", {}, true},
        {"Electronics Classifications", {}, true},
        {"Electronics Colors", {"Aluminum", "Black", "Silver", "White", "Slate", "Blue", "Gray", "Charcoal"}},
        {"Electronics Genres", {"Accessories & Supplies", "Computers", "Computer Add-Ons", "Drives & Storage", "Handhelds & PDAs", "Miscellaneous", "Monitors & Projectors", "Networking & Communication", "Office Electronics", "PC Components", "Printers"}},
        {"Electronics Manufacturers", {}, true},
        {"Electronics Media Formats", {}, true},
        {"Electronics Platforms", {"Not Machine Specific", "Macintosh", "Mac OS 9", "Mac OS X", "Windows NT", "Windows 98", "Windows 2000", "Windows NT 3.5", "Windows NT 4", "Windows NT 5", "Windows Me", "Windows XP", "Windows 2000 Server", "Windows Vista", "Windows", "Windows 7", "Linux", "UNIX"}},
        {"Electronics Series", {}, true},
        {"Miscellaneous Item Awards", {}, true},
        {"Miscellanous Item Genres", {}, true},
        {"Miscellaneous Item Media Formats", {}, true},
        {"Miscellaneous Item Series", {}, true},
        {"Movie Aspect Ratios", {"1:1", "4:3", "3:2", "16:10", "5:3", "16:9", "1.85:1", "2.39:1", "2.40:1"}},
        {"Movie Audio Formats", {"AC-3", "Digital Sound", "DTS Surround Sound", "Dolby Digital", "Dubbed", "HiFi Sound", "THX Surround EX", "MPEG", "PCM"}},
        {"Movie Awards", {"Best Actor in a Leading Role", "Best Actor in a Supporting Role", "Best Actress in a Leading Role", "Best Actress in a Supporting Role", "Best Animated Feature", "Best Animated Short Film", "Best Cinematography", "Best Costume Design", "Best Director", "Best Documentary Feature", "Best Documentary Short", "Best Film Editing", "Best Foreign Language Film", "Best Live Action Short Film", "Best Makeup and Hairstyling", "Best Original Score", "Best Original Song", "Best Picture", "Best Production Design", "Best Sound Editing", "Best Sound Mixing", "Best Visual Effects", "Best Adapted Screenplay", "Best Original Screenplay"}},
        {"Movie Genres", {"Action", "Adventure", "Animation", "Biography", "Comedy", "Crime", "Documentary", "Drama", "Family", "Fantasy", "Film-Noir", "Game-Show", "History", "Horror", "Music", "Musical", "Mystery", "News", "Reality-TV", "Romance", "Sci-Fi", "Sport", "Talk-Show", "Thriller", "War", "Western"}},
        {"Movie Media Formats", {"DVD", "HD DVD", "Blu-Ray", "VHS", "VCD", "SVCD", "DivX", "Movie File", "MiniDV", "8mm", "Download"}},
        {"Movie Picture Formats", {"Academy Ratio", "Anamorphic Widescreen", "Black & White", "Color", "Full Screen", "IMAX", "Unmatted", "Widescreen", "Widescreen"}},
        {"Movie Ratings", {"G", "PG", "PG-13", "NC-17", "R"}},
        {"Movie Region Codes", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "All", "A", "B", "C"}},
        {"Movie Series", {}, true},
        {"Movie Studios", {"Columbia Pictures", "20th Century Fox", "Warner Bros.", "Paramount Pictures", "Universal Pictures", "Metro-Goldwyn-Mayer", "MGM", "Disney/Pixar"}},
        {"Movie Subtitle Languages", {"Mandarin", "English", "Spanish", "Arabic", "Hindi", "Bengali", "Russian", "Portuguese", "Malaysian", "Japanese", "French", "German", "Japanese"}},
        {"Music Artists", {}, true},
        {"Music Audio Formats", {"Live", "Enhanced", "Original recording remastered", "Original recording reissued", "Extra tracks", "Deluxe Edition", "Explicit Lyrics", "CD-single", "Import", "EP", "Box Set"}},
        {"Music Awards", {}, true},
        {"Music Genres", {"Alternative Rock", "Blues", "Box Sets", "Broadway & Vocalists", "Children's Music", "Christian & Gospel", "Classic Rock", "Classical", "Classical: Instrumental", "Classical: Opera & Vocal", "Country", "Dance & DJ", "DVDs", "DVDs: Musicals", "DVDs: Opera & Classical", "Folk", "Hard Rock & Metal", "Imports", "Indie Music", "International", "Jazz", "Latin Music", "Miscellaneous", "New Age", "Pop", "R&B", "Rap & Hip-Hop", "Rock", "Soundtracks"}},
        {"Music Labels", {"A&M Records", "American Recordings", "Angel Records", "Capitol Records", "Capricorn Records", "Columbia Records", "Decca Classics", "Deutsche Grammophon", "Elektra Records", "MCA records", "Philips Music Group", "RCA Victor", "RCA Victor Red Seal Opera Treasury", "Rhino Records", "Sony Music Online", "Universal Music Group", "Virgin Records America", "Warner Bros. Records"}},
        {"Music Media Formats", {"Audio CD", "Cassette", "DVD Audio", "Vinyl", "MP3", "MP4", "AAC", "Digital", "OGG", ""}},
        {"Music Series", {}, true},
        {"Music Orchestra", {}, true},
        {"Software Awards", {}, true},
        {"Software Developer", {}, true},
        {"Software Genres", {"Audio", "Business & Finance", "Desktop Enhancements & Screensavers", "Drivers", "Home & Education", "Internet", "Multimedia & Design", "Security & Privacy", "Programming & Software Development", "System Utilities", "Web Development"}},
        {"Software License Type", {"Shareware", "Freeware", "Donationware", "GNU", "Commercial"}},
        {"Software Media Formats", {"CD-ROM", "DVD-ROM", "Download"}},
        {"Software Platforms", {"Not Machine Specific", "Macintosh", "Mac OS 9", "Mac OS X", "Windows NT", "Windows 98", "Windows 2000", "Windows NT 3.5", "Windows NT 4", "Windows NT 5", "Windows Me", "Windows XP", "Windows 2000 Server", "Windows Vista", "Windows", "Windows 7", "Linux", "UNIX"}},
        {"Software Publisher", {}, true},
        {"Software Series", {}, true},
        {"Video Game Awards", {}, true},
        {"Video Game Developer", {}, true},
        {"Video Game Difficulty", {"Novice", "Average", "Experienced", "Skilled", "Adept", "Masterful", "Inhuman", "Godlike"}},
        {"Video Game ESRB Ratings", {"Early Childhood", "Everyone", "Everyone 10+", "Teen", "Mature", "Adults Only", "Rating Pending", "Kids to Adults"}},
        {"Video Game Genres", {"Action", "Arcade", "Adventure", "Educational", "Fighting", "Role-Playing Games", "Simulators", "Sports", "Strategy"}},
        {"Video Game License Type", {"Shareware", "Freeware", "Donationware", "GNU", "Commercial"}},
        {"Video Game Media Formats", {"CD-ROM", "DVD-ROM", "Download"}},
        {"Video Game Multiplayer Modes", {"Direct Link", "Live", "Multiplayer", "Online", "Splitscreen", "Wireless"}},
        {"Video Game Platforms", {"Not Machine Specific", "Macintosh", "Windows", "Linux", "UNIX", "PlayStation 2", "Xbox 360", "Nintendo DS", "Sony PSP", "Xbox", "Xbox 360", "Xbox One", "Nintendo Wii", "PlayStation 3", "Game Boy Advance", "GameCube", "Playstation", "Sega Genesis", "Sega Saturn", "Super Nintendo", "Nintendo", "PDAs", "Sega Dreamcast"}},
        {"Video Game Player Count", {"1", "2", "4", "8", "12", "16", "32"}},
        {"Video Game Publisher", {}, true},
        {"Video Game Series", {}, true},
    };
    return lists;
}

QStringList sortedCopy(const Dictionary& dict, const QString& key)
{
    QStringList texts = UniversalExtension::LookupStringsQOZ(dict, key);
    SortTexts(texts);
    return texts;
}

} // namespace

void SetupDefaults()
{
    DefaultAutoCompleteDictionaries = Dictionary();
    UserAutoCompleteDictionaries = Dictionary();
    for (const BuiltInList& list : builtInLists()) {
        const QString key = QString::fromUtf8(list.key);
        DefaultAutoCompleteDictionaries.insert(key, list.noValues ? QVariant() : QVariant(list.values));
    }
}

void SortTexts(QStringList& texts)
{
    std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        if (folded != 0)
            return folded < 0;
        return a.compare(b, Qt::CaseSensitive) < 0;
    });
}

QStringList GetDefaultStringsForType(const QString& key)
{
    return sortedCopy(DefaultAutoCompleteDictionaries, key);
}

QStringList GetCurrentStringsForType(const QString& key)
{
    return sortedCopy(UserAutoCompleteDictionaries, key);
}

namespace {

// The texts offered so far: each as met, and case-folded. Most texts of a library repeat as they
// stand, so the exact set spares folding them again.
struct OfferedTexts
{
    QSet<QString> exact;
    QSet<QString> folded;
};

// Adds text unless it is empty or a text differing only in letter case came before.
void offerOnce(OfferedTexts& seen, QStringList& values, const QString& text)
{
    if (text.isEmpty() || seen.exact.contains(text))
        return;
    seen.exact.insert(text);
    QString folded = UniversalExtension::CaseFoldedQOZ(text);
    if (seen.folded.contains(folded))
        return;
    seen.folded.insert(std::move(folded));
    values.append(text);
}

} // namespace

namespace {

// The values of several field keys in one pass: each item of the kind is visited once.
QList<QStringList> otherItemValuesOf(const ItemEditorContext& context, const QStringList& dataProviders)
{
    QList<OfferedTexts> seen(dataProviders.size());
    QList<QStringList> values(dataProviders.size());
    std::vector<std::function<QString(const TK3Record&)>> readers;
    readers.reserve(dataProviders.size());
    for (const QString& key : dataProviders)
        readers.push_back(context.DisplayReaderOneLine(key));
    const qint64 kind = context.EditedRecordType();
    for (const std::shared_ptr<TK3Record>& item : context.LibraryItems()) {
        if (!item || item->RecordType != kind)
            continue;
        for (qsizetype k = 0; k < dataProviders.size(); ++k)
            offerOnce(seen[k], values[k], readers[size_t(k)](*item));
    }
    return values;
}

} // namespace

QStringList OtherItemValues(const ItemEditorContext& context, const QString& dataProvider)
{
    return otherItemValuesOf(context, {dataProvider}).constFirst();
}

void CacheOtherItemValues(const ItemEditorContext& context, const QStringList& dataProviders)
{
    QHash<QString, QStringList>* cache = context.OtherItemValuesCacheQOZ();
    if (!cache || !CorePreferences::GetPrefsBoolValue(QStringLiteral("AutoCompleteUsingOtherItemValues")))
        return;
    QStringList missing;
    for (const QString& key : dataProviders) {
        if (!cache->contains(key) && !missing.contains(key))
            missing.append(key);
    }
    if (missing.isEmpty())
        return;
    const QList<QStringList> values = otherItemValuesOf(context, missing);
    for (qsizetype k = 0; k < missing.size(); ++k)
        cache->insert(missing.at(k), values.at(k));
}

QStringList ComboBoxValues(const ItemEditorContext* context, const QString& listKey,
                           const QString& dataProvider)
{
    // Case-folded texts already offered, and the texts in the order first met.
    OfferedTexts seen;
    QStringList values;

    if (context && CorePreferences::GetPrefsBoolValue(QStringLiteral("AutoCompleteUsingOtherItemValues"))) {
        QHash<QString, QStringList>* cache = context->OtherItemValuesCacheQOZ();
        const auto cached = cache ? cache->constFind(dataProvider) : QHash<QString, QStringList>::const_iterator();
        const QStringList others =
            cache && cached != cache->cend() ? cached.value() : OtherItemValues(*context, dataProvider);
        if (cache && cached == cache->cend())
            cache->insert(dataProvider, others);
        seen.exact.reserve(others.size());
        seen.folded.reserve(others.size());
        for (const QString& text : others)
            offerOnce(seen, values, text);
    }
    if (!listKey.isEmpty() && CorePreferences::GetPrefsBoolValue(QStringLiteral("IncludeDefaultValues"))) {
        for (const QString& text : UniversalExtension::LookupStringsQOZ(UserAutoCompleteDictionaries, listKey))
            offerOnce(seen, values, text);
    }
    SortTexts(values);
    return values;
}

} // namespace CoreAutoComplete
