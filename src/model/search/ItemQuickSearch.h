#pragma once

#include "CompactText.h"
#include "RecentlyAddedTest.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class TK3Record;
namespace ItemFieldArms {
struct Arm;
}

// The quick search prepared for one search text: whether the text occurs (letter case ignored) in
// the single-line display text of any field that a search offers for the item's kind, without a
// library window. It answers exactly as asking every field's display text would, but builds a
// field's text only when that text could hold the search text: plain texts are searched where they
// stand, the texts that are the same for every item (flags, kind names, sale states) are tested once
// per search, and numbers, prices and dates are formatted only when the search text could occur in
// them, each distinct one once per search.
//
// Build one for a search and ask it for every item; the "ParseHumanNames" setting and the locale are read when
// it is built and the moment against which recency is judged when an item first needs it. Nothing of an item is remembered
// between calls, only texts made from values (a calendar day, an amount and its currency). Use one
// object on one thread at a time.
class ItemQuickSearch
{
public:
    explicit ItemQuickSearch(const QString& text);

    bool Matches(const TK3Record& item) const;

    const QString& Text() const { return mText; }

    // Readies this search for another item of a search for text: true when it is the same search
    // (same text, and the "ParseHumanNames" setting and the locale as they were when it was built);
    // the moment for recency is then taken afresh. False when a new search must be built.
    bool ReuseFor(const QString& text);

    // Which of the items hold the text, worked out on every core: the items are cut into short
    // ranges that threads take in turn, each thread with a prepared search of its own, all judging
    // recency against one moment. answers[i] becomes 1 when items[i] matches, else 0 (every slot of
    // items holds an item). With a generation counter, the search stops as soon as the counter is no
    // longer at started (a newer keystroke asked for a newer search) and answers false: the answers
    // are then incomplete. True when every item was judged. Items must not change while it runs.
    static bool MatchEach(const QString& text, const std::vector<const TK3Record*>& items,
                          std::vector<char>& answers, const std::atomic<quint64>* generation = nullptr,
                          quint64 started = 0);

    // A test of one field (its key and arm), referred to where it stands: made from a callable for
    // the length of one call.
    class FieldTest
    {
    public:
        template <typename F>
        FieldTest(const F& test) // NOLINT: implicit, as a lambda is passed
            : mObject(&test)
            , mCall([](const void* object, const QString& key, const ItemFieldArms::Arm& arm) {
                return bool((*static_cast<const F*>(object))(key, arm));
            })
        {
        }
        bool operator()(const QString& key, const ItemFieldArms::Arm& arm) const { return mCall(mObject, key, arm); }

    private:
        const void* mObject;
        bool (*mCall)(const void*, const QString&, const ItemFieldArms::Arm&);
    };

    // Whether some field of the item passes test, which is asked only of the fields whose
    // single-line display text holds the search text: a field that is the search text, begins or
    // ends with it (a text without line endings) is among them. The fields are those the search
    // walks, without the loan fields, which show nothing without the document.
    bool AnyFieldHolding(const TK3Record& item, FieldTest test) const;
    // The same for a test that reads a field's number ("greater than", "less than"), whatever the
    // search text: test is asked of the fields that may give one, that is all but those whose
    // display text is empty or begins as no number does (ItemSmartMatch::MayBeginNumber).
    bool AnyFieldWithNumber(const TK3Record& item, FieldTest test) const;

    struct Slot; // one field of the search, how it is tested
    // Where a slot's field lies, and how it is tested, packed small.
    struct Probe {
        quint32 offset = 0;
        quint8 block = 0; // a TK3Record::Block
        quint8 kind = 0;  // a slot kind
        quint16 slot = 0; // its place in its kind's slots
    };

private:
    struct Currency {
        CompactText code;
        bool canMatch = false;
        QHash<quint64, bool> byAmount; // amount bits -> whether its price text holds the search text
    };

    bool MatchesFully(const TK3Record& item) const;
    // Matches for items[0, count), answers[i] 1 or 0, each item and its field block asked of
    // memory a few items before it is searched.
    void MatchRange(const TK3Record* const* items, size_t count, char* answers) const;
    // Asks of each slot of the item's kind whose field is not an empty text, until one answers
    // true: textTest(text, slot) for a plain text held compactly, slotTest(slot) for the others.
    // Whether one did.
    template <typename TextTest, typename SlotTest>
    bool AnyFilledSlot(const TK3Record& item, int kindIndex, const TextTest& textTest, const SlotTest& slotTest) const;

    bool SlotMatches(const Slot& slot, const TK3Record& item, int kindIndex) const;
    bool TextMatches(QStringView text) const;
    // TextMatches for a text held compactly: held UTF-8 is searched without decoding it where
    // that answers the same.
    bool LongTextMatches(const CompactText& text) const;
    // Holds for the UTF-8 of a text, when the folded search text is usable.
    bool HoldsUtf8(QByteArrayView utf8) const;
    bool IntegerMatches(qint64 value) const;
    bool PriceMatches(const CompactText& currency, double amount) const;
    bool DayMatches(const QDateTime& value) const;
    // False when no match can begin in the text (no unit of it folds as the first character of
    // the search text does).
    bool MayHold(QStringView text) const;
    // Whether the search text occurs in text, letter case ignored, exactly as QString::contains
    // with Qt::CaseInsensitive answers; quicker, by starting a comparison only where a unit of the
    // text folds as the search text's first character does.
    bool Holds(QStringView text) const;

    QString mText;
    bool mFullRoute = false;     // empty text or a line ending: ask every field's display text
    bool mHasBlank = false;      // a match may span a line ending turned into a blank
    bool mPartsApart = false;    // no separator of the part-list texts: each part is searched alone
    bool mIntegerChars = false;  // every character can occur in a whole number's text
    bool mSingleChars = false;   // ... in a rating's text
    bool mDateChars = false;     // ... in a date's text
    bool mHumanNames = false;
    std::array<char16_t, 4> mFirst{}; // the units a match can begin with (mFirstCount of them)
    int mFirstCount = 0;              // 0: no such test
    std::array<std::array<char, 3>, 4> mFirstUtf8{}; // their UTF-8,
    std::array<quint8, 4> mFirstUtf8Size{};          // its length,
    std::array<char, 4> mFirstLastByte{};            // and its last byte
    QList<char16_t> mFolded;          // the search text case-folded unit by unit
    quint64 mRequiredUnits = 0;       // their bits in a compact text's folded units, blanks aside
    // The longest piece of the search text without a separator of the part lists: a match in a
    // part list's text needs it within one part. Null when that is the whole text or nothing.
    std::shared_ptr<const ItemQuickSearch> mRunSearch;
    bool mFoldedUsable = false;       // no surrogate in the search text and a first-unit test
    int mTheSuffix = 0;               // 0 unknown form, 1 no match can begin in it, 2 one may
    int mASuffix = 0;
    bool mYes = false;
    bool mNo = false;
    std::array<bool, 10> mKindName{};     // by kind index
    std::array<bool, 10> mPlaceholder{};  // the untitled item's name, by kind index
    std::array<bool, 4> mSaleStatus{};    // 0, 1, 2, any other
    std::array<bool, 3> mVideoFormat{};   // 0, 1, any other
    mutable std::optional<RecentlyAddedTest> mRecent; // made when recency is first asked
    QLocale mLocale;        // in force when the search was built: the texts of days are made in it

    // The slots of each kind index that this text can match at all, cheapest first: the others
    // (numbers for a text with letters, flags and kind names that do not hold it) are not asked.
    std::array<std::vector<const Slot*>, 10> mSlots;
    // The same slots as probes: what the pass over an item reads, small enough to stay in the
    // cache while the items stream through it. The texts held compactly that are searched as they
    // stand (no name rewriting), most of an item's fields, apart: their test needs no slot.
    std::array<std::vector<Probe>, 10> mTextProbes;
    std::array<std::vector<Probe>, 10> mOtherProbes;

    mutable QList<Currency> mCurrencies;
    mutable qsizetype mLastCurrency = -1; // the currency found last: most prices share one
    // Whether the date text of a calendar day holds the search text: the days of the years most
    // dates fall in by their place in a table, any other by a look-up. The table is shared by the
    // searches for the same text in the same locale (the threads of a search, the rules of each
    // thread's smart collections, the next recount): each day is worked out once among them.
    struct DayAnswers;
    static std::shared_ptr<DayAnswers> SharedDayAnswers(const QString& text, const QLocale& locale);
    std::shared_ptr<DayAnswers> mDayAnswers;
    mutable QHash<qint64, bool> mDays;
};
