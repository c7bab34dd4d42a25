#include "ItemQuickSearch.h"

#include "AlternateSignalStack.h"
#include "Engine.h"
#include "ItemFieldArms.h"
#include "ItemFieldCatalogue.h"
#include "ItemSmartMatch.h"
#include "TK3Record.h"
#include "TK3RecordNaming.h"
#include "UnitFinder.h"
#include "UniversalExtension.h"

#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <limits>
#include <tuple>
#include <variant>
#include <vector>

using namespace ItemFieldArms;

// How a field of the search is tested. Named outside the file's anonymous namespace: the
// search's Slot, a member type of the class, holds one.
namespace ItemQuickSearchDetail {

enum class SlotKind : quint8 {
    Text,
    LongText, // a text held compactly
    Title,
    Flag,
    RecordType,
    SaleStatus,
    VideoFormat,
    Integer,
    Single,
    TrackCount,
    Price,
    Date,
    Credits,
    AdditionalValues,
    Reviews,
    CustomFields,
    Tracks,
    Picture, // no value shows empty text; a value goes the full way
    File,
    Full,    // the field's display text, built as every caller gets it
    Recency, // last: it reads the clock of the time zone
    Skip,    // shows empty text here (the loan keys without a library window, the search option)
};

} // namespace ItemQuickSearchDetail

namespace {

using ItemQuickSearchDetail::SlotKind;

// A kind code of each key list of SearchArms, by its index (index 3 is unused: 2 is no kind).
constexpr qint64 kKindOfIndex[10] = {2, 0, 1, 2, 3, 4, 5, 6, 7, -1};

// Every character of the texts, case-folded.
QSet<char16_t> foldedCharacters(const QStringList& texts)
{
    QSet<char16_t> set;
    for (const QString& text : texts)
        for (const QChar c : text)
            set.insert(c.toCaseFolded().unicode());
    return set;
}

bool allIn(const QString& text, const QSet<char16_t>& set)
{
    for (const QChar c : text)
        if (!set.contains(c.toCaseFolded().unicode()))
            return false;
    return true;
}

// For each case-folded character, the other UTF-16 units that fold to it (surrogates aside).
struct FoldTable {
    std::vector<std::pair<char16_t, char16_t>> others; // (fold, unit) where fold != unit, sorted

    FoldTable()
    {
        for (char32_t u = 0; u <= 0xFFFF; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            const char16_t f = QChar(char16_t(u)).toCaseFolded().unicode();
            if (f != u)
                others.emplace_back(f, char16_t(u));
        }
        std::sort(others.begin(), others.end());
    }

    // Every unit whose case fold equals that of c (c itself included); empty for a surrogate.
    QList<char16_t> sameFold(char16_t c) const
    {
        if (QChar::isSurrogate(c))
            return {};
        const char16_t f = QChar(c).toCaseFolded().unicode();
        QList<char16_t> units;
        if (QChar(f).toCaseFolded().unicode() == f)
            units.append(f);
        auto it = std::lower_bound(others.begin(), others.end(), std::pair<char16_t, char16_t>(f, 0));
        for (; it != others.end() && it->first == f; ++it)
            units.append(it->second);
        return units;
    }
};

const FoldTable& foldTable()
{
    static const FoldTable instance;
    return instance;
}

// Every character a date's display text can hold in the locale in force: the texts of every day
// of a leap year (all months and weekdays) and of years of every digit and sign, each digit, and
// the blank a line ending would become. Remembered per thread for the locale it was made for.
const QSet<char16_t>& dateCharacters()
{
    struct Memo {
        QLocale locale;
        QSet<char16_t> characters;
        bool made = false;
    };
    thread_local Memo memo;
    const QLocale locale;
    if (!memo.made || !(memo.locale == locale)) {
        QStringList samples = {QStringLiteral("0123456789 -")};
        const QTime noon(12, 0);
        for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1))
            samples.append(NiceDate(QDateTime(day, noon)));
        for (int year : {1234, 5678, 9990, -1, -10000})
            samples.append(NiceDate(QDateTime(QDate(year, 1, 1), noon)));
        memo.locale = locale;
        memo.characters = foldedCharacters(samples);
        memo.made = true;
    }
    return memo.characters;
}

// The texts that are the same for every item, found once through the arms themselves.
struct FixedTexts {
    std::array<QString, 10> kindNames;
    std::array<QString, 10> placeholders;
    std::array<QString, 4> saleStates;
    std::array<QString, 3> videoFormats;
    QString yes;
    QString no;
    QString theSuffix; // empty when the display name is not formed that way
    QString aSuffix;
    QSet<char16_t> integerChars;
    QSet<char16_t> singleChars;
    // Which of them may give a number (ItemSmartMatch::MayBeginNumber).
    bool yesNumber = false;
    bool noNumber = false;
    std::array<bool, 10> kindNameNumber{};
    bool stateNumber = false; // a sale state or video format

    FixedTexts()
    {
        TK3Record blank(TK3Record::KindMovie);
        blank.Title.clear();
        for (int i = 0; i < 10; ++i) {
            blank.RecordType = kKindOfIndex[i];
            kindNames[i] = display(blank, "RecordType");
            placeholders[i] = display(blank, "Title");
        }
        blank.RecordType = TK3Record::KindMovie;
        for (int i = 0; i < 4; ++i) {
            blank.EditSale().SaleStatus = i;
            saleStates[i] = display(blank, "SaleStatus");
        }
        for (int i = 0; i < 3; ++i) {
            blank.EditMovie().z_MovieVideoFormat = i;
            videoFormats[i] = display(blank, "z_MovieVideoFormat");
        }
        // The display name of a title with a leading article is the rest of the title followed by
        // the article's suffix; learnt from the naming itself, and only trusted when it holds.
        blank.RecordType = TK3Record::KindBook;
        const auto suffixOf = [&blank](const QString& title) {
            blank.Title = title;
            const QString name = TK3RecordNaming::GetItemName(blank);
            blank.Title = title + QStringLiteral("x y");
            const QString probe = TK3RecordNaming::GetItemName(blank);
            blank.Title.clear();
            return probe == QStringLiteral("x y") + name ? name : QString();
        };
        theSuffix = suffixOf(QStringLiteral("The "));
        aSuffix = suffixOf(QStringLiteral("A "));
        blank.RecordType = TK3Record::KindMovie;

        blank.Rental = true;
        yes = display(blank, "Rental");
        blank.Rental = false;
        no = display(blank, "Rental");

        // Whole numbers show as ASCII digits with a leading "-"; ratings as the shortest plain
        // number text, which may also hold a point, an exponent or the words for infinity and NaN.
        QStringList samples = {QStringLiteral("0123456789"), QString::number(std::numeric_limits<qint64>::min())};
        integerChars = foldedCharacters(samples);
        const float singles[] = {-1.25e-30f, 1.5e30f, 0.5f, std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
        for (float f : singles)
            samples.append(QString::number(f));
        singleChars = foldedCharacters(samples);

        const auto number = [](const QString& text) {
            return !text.isEmpty() && ItemSmartMatch::MayBeginNumber(text.front().unicode());
        };
        yesNumber = number(yes);
        noNumber = number(no);
        for (int i = 0; i < 10; ++i)
            kindNameNumber[i] = number(kindNames[i]);
        stateNumber = std::any_of(saleStates.begin(), saleStates.end(), number)
                      || std::any_of(videoFormats.begin(), videoFormats.end(), number);
    }

    static QString display(const TK3Record& item, const char* key)
    {
        const QString k = QLatin1String(key);
        return Evaluate(item, true, nullptr, k, ArmFor(k), false).DisplayValue;
    }
};

const FixedTexts& fixedTexts()
{
    static const FixedTexts instance;
    return instance;
}

} // namespace

struct ItemQuickSearch::Slot {
    SlotKind kind = SlotKind::Full;
    QString key;
    const Arm* arm = nullptr;
    // Where the field's value lies; read as the type its kind says (Text, Flag, Integer, Single,
    // Date, Picture, File).
    TK3Record::Block block = TK3Record::Block::Item;
    quint32 offset = 0;

    template <typename T>
    const T& value(const TK3Record& item) const
    {
        return item.Get(TK3Record::FieldRef<T>{block, offset});
    }
};

namespace {

using Slot = ItemQuickSearch::Slot;
using Probe = ItemQuickSearch::Probe;

// Where each block of an item begins (its defaults where the item holds none), and whether the
// item holds it, each found once per item.
class BlockBases
{
public:
    explicit BlockBases(const TK3Record& item) : mItem(item)
    {
        mBase[0] = reinterpret_cast<const char*>(&item);
        mHeld[0] = 1;
    }

    const char* of(quint8 block)
    {
        const char*& base = mBase[block];
        if (!base)
            base = &mItem.Get(TK3Record::FieldRef<char>{TK3Record::Block(block), 0});
        return base;
    }
    // Null when the item holds no such block: its texts are then all empty.
    const char* held(quint8 block)
    {
        qint8& known = mHeld[block];
        if (!known)
            known = mItem.HasBlock(TK3Record::Block(block)) ? 1 : -1;
        return known > 0 ? of(block) : nullptr;
    }

private:
    const TK3Record& mItem;
    std::array<const char*, TK3Record::kBlockCount + 1> mBase{};
    std::array<qint8, TK3Record::kBlockCount + 1> mHeld{};
};

// The list of each kind index, cheapest first.
struct SlotTable {
    std::array<std::vector<Slot>, 10> byKind;
    // The cache lines of an item (offsets from its start) that the slots of a kind read.
    std::array<std::vector<std::ptrdiff_t>, 10> linesByKind;

    SlotTable()
    {
        for (int i = 0; i < 10; ++i) {
            std::vector<Slot>& list = byKind[i];
            for (const auto& [key, arm] : SearchArms(kKindOfIndex[i]))
                list.push_back(slotFor(key, *arm));
            // Cheap tests first; within a class in the order the fields lie in the item and its
            // blocks, which walks the memory forwards.
            std::stable_sort(list.begin(), list.end(), [](const Slot& a, const Slot& b) {
                return std::tuple(costClass(a.kind), a.block, a.offset) < std::tuple(costClass(b.kind), b.block, b.offset);
            });
            list.erase(std::remove_if(list.begin(), list.end(), [](const Slot& s) { return s.kind == SlotKind::Skip; }),
                        list.end());
            std::vector<std::ptrdiff_t>& lines = linesByKind[i];
            for (const Slot& slot : list) {
                if (slot.block != TK3Record::Block::Item)
                    continue;
                // A text's length lies 16 bytes into it, perhaps on the next line.
                lines.push_back(slot.offset / 64 * 64);
                lines.push_back((slot.offset + 16) / 64 * 64);
            }
            std::sort(lines.begin(), lines.end());
            lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        }
    }

    static int costClass(SlotKind kind)
    {
        switch (kind) {
        case SlotKind::Credits:
        case SlotKind::AdditionalValues:
        case SlotKind::Reviews:
        case SlotKind::CustomFields:
        case SlotKind::Tracks:
            return 2;
        case SlotKind::Picture:
        case SlotKind::File:
        case SlotKind::Full:
            return 3;
        case SlotKind::Recency:
        case SlotKind::Skip:
            return 4;
        default:
            return 0;
        }
    }

    static void place(Slot& slot, const TK3Record::Property& property)
    {
        std::visit(
            [&slot](auto ref) {
                slot.block = ref.block;
                slot.offset = ref.offset;
            },
            property.member);
    }

    static Slot slotFor(const QString& key, const Arm& arm)
    {
        Slot slot = classify(key, arm);
        if (arm.price) {
            slot.block = arm.amount.block;
            slot.offset = arm.amount.offset;
        } else if (arm.property) {
            place(slot, *arm.property);
        }
        return slot;
    }

    static Slot classify(const QString& key, const Arm& arm)
    {
        Slot slot;
        slot.key = key;
        slot.arm = &arm;
        if (arm.isLoan() || arm.kind == ArmKind::Everywhere) {
            slot.kind = SlotKind::Skip;
            return slot;
        }
        switch (arm.kind) {
        case ArmKind::Title:
            slot.kind = SlotKind::Title;
            return slot;
        case ArmKind::RecordType:
            slot.kind = SlotKind::RecordType;
            return slot;
        case ArmKind::SaleStatus:
            slot.kind = SlotKind::SaleStatus;
            return slot;
        case ArmKind::VideoFormat:
            slot.kind = SlotKind::VideoFormat;
            return slot;
        case ArmKind::WasRecentlyAdded:
            slot.kind = SlotKind::Recency;
            return slot;
        case ArmKind::MusicTrackCount:
            slot.kind = SlotKind::TrackCount;
            return slot;
        case ArmKind::TableCredits:
            slot.kind = SlotKind::Credits;
            return slot;
        case ArmKind::TableAdditionalValues:
            slot.kind = SlotKind::AdditionalValues;
            return slot;
        case ArmKind::TableReviews:
            slot.kind = SlotKind::Reviews;
            return slot;
        case ArmKind::TableCustomFields:
            slot.kind = SlotKind::CustomFields;
            return slot;
        case ArmKind::TableMusicTracks:
            slot.kind = SlotKind::Tracks;
            return slot;
        case ArmKind::Stored:
            break;
        default:
            slot.kind = SlotKind::Full;
            return slot;
        }
        const TK3Record::Property& p = *arm.property;
        switch (p.kind) {
        case TK3Record::PropertyKind::Text:
            slot.kind = std::holds_alternative<TK3Record::FieldRef<CompactText>>(p.member) ? SlotKind::LongText
                                                                                          : SlotKind::Text;
            break;
        case TK3Record::PropertyKind::Flag:
            slot.kind = SlotKind::Flag;
            break;
        case TK3Record::PropertyKind::Integer:
            slot.kind = SlotKind::Integer;
            break;
        case TK3Record::PropertyKind::Single:
            slot.kind = SlotKind::Single;
            break;
        case TK3Record::PropertyKind::Number:
            slot.kind = arm.price ? SlotKind::Price : SlotKind::Full;
            break;
        case TK3Record::PropertyKind::Date:
            slot.kind = SlotKind::Date;
            break;
        case TK3Record::PropertyKind::Picture:
            slot.kind = SlotKind::Picture;
            break;
        case TK3Record::PropertyKind::FileReference:
            slot.kind = SlotKind::File;
            break;
        default:
            slot.kind = SlotKind::Full;
            break;
        }
        return slot;
    }
};

const SlotTable& slotTable()
{
    static const SlotTable instance;
    return instance;
}

// An item is large and seldom in the cache: asks for all the lines that the slots of its kind
// read at once.
void prefetchLines(const TK3Record& item, int kindIndex)
{
    const char* base = reinterpret_cast<const char*>(&item);
    for (const std::ptrdiff_t line : slotTable().linesByKind[size_t(kindIndex)])
        __builtin_prefetch(base + line);
}

bool hasLineEnding(QStringView text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool hasLineEnding(QByteArrayView utf8)
{
    return utf8.contains('\n') || utf8.contains('\r');
}

// The case fold of a UTF-16 unit that is no surrogate, as QChar gives it.
char16_t foldOf(char32_t unit)
{
    if (unit < 0x80)
        return unit >= 'A' && unit <= 'Z' ? char16_t(unit + ('a' - 'A')) : char16_t(unit);
    return QChar(char16_t(unit)).toCaseFolded().unicode();
}

} // namespace

ItemQuickSearch::ItemQuickSearch(const QString& text)
    : mText(text)
{
    const FixedTexts& fixed = fixedTexts();
    mFullRoute = text.isEmpty() || hasLineEnding(text);
    mHasBlank = text.contains(QLatin1Char(' '));
    // The part lists join their parts with "; ", ": ", "=" and " - ".
    mPartsApart = !mHasBlank && !text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char(':')) &&
                  !text.contains(QLatin1Char('=')) && !text.contains(QLatin1Char('-'));
    mIntegerChars = allIn(text, fixed.integerChars);
    mSingleChars = allIn(text, fixed.singleChars);
    mDateChars = allIn(text, dateCharacters());
    if (mDateChars && !mFullRoute)
        mDayAnswers = SharedDayAnswers(text, mLocale);
    // A match begins with a unit that folds as the text's first character does (a blank may also
    // begin where a line ending was, so a leading blank gets no such test).
    if (!text.isEmpty() && text.at(0) != QLatin1Char(' ')) {
        const QList<char16_t> units = foldTable().sameFold(text.at(0).unicode());
        if (!units.isEmpty() && units.size() <= int(mFirst.size())) {
            mFirstCount = int(units.size());
            for (int i = 0; i < mFirstCount; ++i)
                mFirst[i] = units.at(i);
        }
    }
    mFoldedUsable = mFirstCount > 0;
    for (int u = 0; u < mFirstCount; ++u) {
        // Each first unit's UTF-8 (it is no surrogate: one to three bytes).
        const char16_t f = mFirst[size_t(u)];
        std::array<char, 3>& bytes = mFirstUtf8[size_t(u)];
        if (f < 0x80) {
            bytes[0] = char(f);
            mFirstUtf8Size[size_t(u)] = 1;
        } else if (f < 0x800) {
            bytes[0] = char(0xC0 | (f >> 6));
            bytes[1] = char(0x80 | (f & 0x3F));
            mFirstUtf8Size[size_t(u)] = 2;
        } else {
            bytes[0] = char(0xE0 | (f >> 12));
            bytes[1] = char(0x80 | ((f >> 6) & 0x3F));
            bytes[2] = char(0x80 | (f & 0x3F));
            mFirstUtf8Size[size_t(u)] = 3;
        }
        mFirstLastByte[size_t(u)] = bytes[mFirstUtf8Size[size_t(u)] - 1];
    }
    for (const QChar c : text) {
        if (c.isSurrogate())
            mFoldedUsable = false;
        mFolded.append(c.toCaseFolded().unicode());
        if (c != QLatin1Char(' '))
            mRequiredUnits |= CompactText::UnitBit(mFolded.constLast());
    }
    if (!mPartsApart && !mFullRoute) {
        QString run;
        QString longest;
        for (const QChar c : text) {
            if (c == QLatin1Char(' ') || c == QLatin1Char(';') || c == QLatin1Char(':') || c == QLatin1Char('=') ||
                c == QLatin1Char('-')) {
                run.clear();
                continue;
            }
            run.append(c);
            if (run.size() > longest.size())
                longest = run;
        }
        if (!longest.isEmpty())
            mRunSearch = std::make_shared<const ItemQuickSearch>(longest);
    }
    const auto mayBeginIn = [this](const QString& suffix) { return !suffix.isEmpty() && MayHold(suffix); };
    mTheSuffix = fixed.theSuffix.isEmpty() ? 0 : (mayBeginIn(fixed.theSuffix) ? 2 : 1);
    mASuffix = fixed.aSuffix.isEmpty() ? 0 : (mayBeginIn(fixed.aSuffix) ? 2 : 1);
    mHumanNames = ParseHumanNames();
    const auto holds = [&text](const QString& shown) { return shown.contains(text, Qt::CaseInsensitive); };
    mYes = holds(fixed.yes);
    mNo = holds(fixed.no);
    for (int i = 0; i < 10; ++i) {
        mKindName[i] = holds(fixed.kindNames[i]);
        mPlaceholder[i] = holds(ItemFieldCatalogue::SingleLine(fixed.placeholders[i]));
    }
    for (int i = 0; i < 4; ++i)
        mSaleStatus[i] = holds(fixed.saleStates[i]);
    for (int i = 0; i < 3; ++i)
        mVideoFormat[i] = holds(fixed.videoFormats[i]);

    const bool anySale = std::find(mSaleStatus.begin(), mSaleStatus.end(), true) != mSaleStatus.end();
    const bool anyFormat = std::find(mVideoFormat.begin(), mVideoFormat.end(), true) != mVideoFormat.end();
    const SlotTable& table = slotTable();
    for (int i = 0; i < 10; ++i) {
        for (const Slot& slot : table.byKind[i]) {
            // Only slots whose answer is false whatever the item holds are left out (see SlotMatches).
            bool never = false;
            switch (slot.kind) {
            case SlotKind::Flag:
            case SlotKind::Recency:
                never = !mYes && !mNo;
                break;
            case SlotKind::RecordType:
                never = !mKindName[i];
                break;
            case SlotKind::SaleStatus:
                never = !anySale;
                break;
            case SlotKind::VideoFormat:
                never = !anyFormat;
                break;
            case SlotKind::Integer:
            case SlotKind::TrackCount:
                never = !mIntegerChars;
                break;
            case SlotKind::Single:
                never = !mSingleChars;
                break;
            case SlotKind::Date:
                never = !mDateChars;
                break;
            default:
                break;
            }
            if (!never) {
                const bool plainText = slot.kind == SlotKind::LongText && !(slot.arm->personName && mHumanNames);
                (plainText ? mTextProbes : mOtherProbes)[i].push_back(
                    {slot.offset, quint8(slot.block), quint8(slot.kind), quint16(mSlots[i].size())});
                mSlots[i].push_back(&slot);
            }
        }
        // The texts block by block, each block found once.
        std::stable_sort(mTextProbes[i].begin(), mTextProbes[i].end(),
                         [](const Probe& a, const Probe& b) { return a.block < b.block; });
    }
}

bool ItemQuickSearch::ReuseFor(const QString& text)
{
    if (text != mText || ParseHumanNames() != mHumanNames || !(QLocale() == mLocale))
        return false;
    mRecent.reset();
    return true;
}

template <typename TextTest, typename SlotTest>
bool ItemQuickSearch::AnyFilledSlot(const TK3Record& item, int kindIndex, const TextTest& textTest,
                                    const SlotTest& slotTest) const
{
    const std::vector<const Slot*>& kindSlots = mSlots[size_t(kindIndex)];
    BlockBases bases(item);
    // The plain texts first, without a call per field; those of a block the item does not hold
    // are empty.
    for (const Probe& probe : mTextProbes[size_t(kindIndex)]) {
        const char* base = bases.held(probe.block);
        if (!base)
            continue;
        const CompactText& text = *reinterpret_cast<const CompactText*>(base + probe.offset);
        if (!text.isEmpty() && textTest(text, *kindSlots[probe.slot]))
            return true;
    }
    for (const Probe& probe : mOtherProbes[size_t(kindIndex)]) {
        // Most fields of an item are empty: skip them without a call.
        const char* field = bases.of(probe.block) + probe.offset;
        bool empty = false;
        switch (SlotKind(probe.kind)) {
        case SlotKind::LongText:
            empty = reinterpret_cast<const CompactText*>(field)->isEmpty();
            break;
        case SlotKind::Text:
            empty = reinterpret_cast<const QString*>(field)->isEmpty();
            break;
        case SlotKind::Picture:
            empty = reinterpret_cast<const EncodedPicture*>(field)->isNull();
            break;
        case SlotKind::File:
            empty = !*reinterpret_cast<const std::shared_ptr<SmartFolderItemQOZ>*>(field);
            break;
        case SlotKind::Credits:
            empty = item.Credits.isEmpty();
            break;
        case SlotKind::AdditionalValues:
            empty = item.AdditionalValues.isEmpty();
            break;
        case SlotKind::Reviews:
            empty = item.ProductReviews.isEmpty();
            break;
        case SlotKind::CustomFields:
            empty = item.z_MiscellaneousItemsCustomFields.isEmpty();
            break;
        case SlotKind::Tracks:
            empty = item.z_MusicTracks.isEmpty();
            break;
        default:
            break;
        }
        if (!empty && slotTest(*kindSlots[probe.slot]))
            return true;
    }
    return false;
}

bool ItemQuickSearch::Matches(const TK3Record& item) const
{
    if (mFullRoute)
        return MatchesFully(item);
    const int index = SearchIndex(item.RecordType);
    prefetchLines(item, index);
    return AnyFilledSlot(
        item, index, [this](const CompactText& text, const Slot&) { return LongTextMatches(text); },
        [&](const Slot& slot) { return SlotMatches(slot, item, index); });
}

bool ItemQuickSearch::AnyFieldHolding(const TK3Record& item, FieldTest test) const
{
    if (mFullRoute) {
        for (const auto& [key, arm] : SearchArms(item.RecordType))
            if (!arm->isLoan() && Holds(Evaluate(item, true, nullptr, key, *arm, mHumanNames).DisplayValue)
                && test(key, *arm))
                return true;
        return false;
    }
    const int index = SearchIndex(item.RecordType);
    prefetchLines(item, index);
    return AnyFilledSlot(
        item, index,
        [&](const CompactText& text, const Slot& slot) { return LongTextMatches(text) && test(slot.key, *slot.arm); },
        [&](const Slot& slot) { return SlotMatches(slot, item, index) && test(slot.key, *slot.arm); });
}

namespace {

bool mayBeginNumber(QStringView text)
{
    return !text.isEmpty() && ItemSmartMatch::MayBeginNumber(text.front().unicode());
}

bool mayBeginNumber(const QString& text)
{
    return mayBeginNumber(QStringView(text));
}

bool mayBeginNumber(const CompactText& text)
{
    if (text.isUtf8())
        return ItemSmartMatch::MayBeginNumber(char16_t(uchar(text.utf8().front())));
    return mayBeginNumber(text.utf16());
}

} // namespace

bool ItemQuickSearch::AnyFieldWithNumber(const TK3Record& item, FieldTest test) const
{
    const FixedTexts& fixed = fixedTexts();
    const int index = SearchIndex(item.RecordType);
    prefetchLines(item, index);
    for (const Slot& slot : slotTable().byKind[size_t(index)]) {
        // Whether the field's display text may give a number; when it may not, the field is left
        // unasked. Every test here only looks at what the display text begins with.
        bool may = true;
        switch (slot.kind) {
        case SlotKind::Text:
            may = slot.arm->personName || mayBeginNumber(slot.value<QString>(item));
            break;
        case SlotKind::LongText:
            may = slot.arm->personName || mayBeginNumber(slot.value<CompactText>(item));
            break;
        case SlotKind::Title: {
            // A title that begins with an article shows with the article moved to its end.
            const QString& title = item.Title;
            const char16_t head = title.isEmpty() ? 0 : char16_t(title.front().unicode() | 0x20);
            may = title.isEmpty() || head == u't' || head == u'a' || mayBeginNumber(title);
            break;
        }
        case SlotKind::Flag:
        case SlotKind::Recency:
            may = fixed.yesNumber || fixed.noNumber;
            break;
        case SlotKind::RecordType:
            may = fixed.kindNameNumber[size_t(index)];
            break;
        case SlotKind::SaleStatus:
        case SlotKind::VideoFormat:
            may = fixed.stateNumber;
            break;
        case SlotKind::Date:
            may = slot.value<QDateTime>(item).isValid();
            break;
        case SlotKind::Picture:
            may = !slot.value<EncodedPicture>(item).isNull();
            break;
        case SlotKind::File:
            may = bool(slot.value<std::shared_ptr<SmartFolderItemQOZ>>(item));
            break;
        // A part list shows its parts joined with "; ": what the first part shows first begins it.
        case SlotKind::Credits:
            may = !item.Credits.isEmpty() && mayBeginNumber(item.Credits.front().Name);
            break;
        case SlotKind::AdditionalValues:
            may = !item.AdditionalValues.isEmpty() && mayBeginNumber(item.AdditionalValues.front().Name);
            break;
        case SlotKind::CustomFields:
            may = !item.z_MiscellaneousItemsCustomFields.isEmpty()
                  && mayBeginNumber(item.z_MiscellaneousItemsCustomFields.front().Name);
            break;
        case SlotKind::Reviews:
            may = !item.ProductReviews.isEmpty() && mayBeginNumber(item.ProductReviews.front().Title);
            break;
        case SlotKind::Tracks:
            if (item.z_MusicTracks.isEmpty()) {
                may = false;
            } else {
                const TK3RecordMusicTrack& first = item.z_MusicTracks.front();
                may = mayBeginNumber(first.Artist.isEmpty() ? first.Name : first.Artist);
            }
            break;
        default:
            break;
        }
        if (may && test(slot.key, *slot.arm))
            return true;
    }
    return false;
}

void ItemQuickSearch::MatchRange(const TK3Record* const* items, size_t count, char* answers) const
{
    // An item, its field block, its texts and its parts lie apart in memory, and a search reads
    // little of each: were they read as they come, the search would mostly wait for memory. Each
    // is asked for a few items ahead instead, once what points to it has come in.
    constexpr size_t kItemAhead = 16, kBlockAhead = 8;
    for (size_t i = 0; i < count; ++i) {
        if (i + kItemAhead < count)
            items[i + kItemAhead]->Prefetch();
        if (i + kBlockAhead < count)
            items[i + kBlockAhead]->PrefetchBlocks();
        answers[i] = Matches(*items[i]) ? 1 : 0;
    }
}

// Every field's display text as the callers of the field values get it.
bool ItemQuickSearch::MatchesFully(const TK3Record& item) const
{
    for (const auto& [key, arm] : SearchArms(item.RecordType))
        if (Holds(Evaluate(item, true, nullptr, key, *arm, mHumanNames).DisplayValue))
            return true;
    return false;
}

// The search text is neither empty nor holds a line ending from here on, so an empty field never
// matches and a match found in a stored text is also one in its single-line form.
bool ItemQuickSearch::MayHold(QStringView text) const
{
    if (!mFirstCount)
        return true;
    return UnitFinder::FindEach(text.utf16(), text.size(), mFirst.data(), mFirstCount, [](qsizetype) { return true; });
}

bool ItemQuickSearch::Holds(QStringView text) const
{
    if (!mFoldedUsable)
        return text.contains(mText, Qt::CaseInsensitive);
    const qsizetype m = mFolded.size();
    const qsizetype last = text.size() - m;
    if (last < 0)
        return false;
    const char16_t* data = text.utf16();
    const char16_t* folded = mFolded.constData();
    // A unit folds on its own here as in Qt's comparison: the search text holds no surrogate, so a
    // span of the text that holds one can match neither way. A match begins at a first unit, no
    // later than last.
    return UnitFinder::FindEach(data, last + 1, mFirst.data(), mFirstCount, [&](qsizetype pos) {
        qsizetype j = 1;
        while (j < m && foldOf(data[pos + j]) == folded[j])
            ++j;
        return j == m;
    });
}

bool ItemQuickSearch::HoldsUtf8(QByteArrayView utf8) const
{
    const qsizetype m = mFolded.size();
    // Each unit of the search text takes at least one byte of a match.
    if (utf8.size() < m)
        return false;
    const char16_t* folded = mFolded.constData();
    const auto* const begin = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* const end = begin + utf8.size();
    // Whether the characters after the first one (whose last byte is at) fold as the search text's
    // units do; one beyond the BMP is two surrogate units, which no unit of the search text matches.
    const auto restMatches = [&](const unsigned char* at) {
        const unsigned char* p = at + 1;
        qsizetype j = 1;
        for (; j < m && p != end; ++j) {
            const unsigned char b = *p;
            char32_t c;
            if (b < 0x80) {
                c = b;
                p += 1;
            } else if (b < 0xE0) {
                c = (char32_t(b & 0x1F) << 6) | (p[1] & 0x3F);
                p += 2;
            } else if (b < 0xF0) {
                c = (char32_t(b & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
                p += 3;
            } else {
                break;
            }
            if (foldOf(c) != folded[j])
                break;
        }
        return j == m;
    };
    // A first unit is no surrogate: its UTF-8 (one to three bytes) begins only where that
    // character does. It is found by its last byte (most letters of a script share their lead
    // byte), then its lead bytes are compared.
    return UnitFinder::FindEach(utf8.data(), utf8.size(), mFirstLastByte.data(), mFirstCount, [&](qsizetype at) {
        for (int u = 0; u < mFirstCount; ++u) {
            const qsizetype size = mFirstUtf8Size[size_t(u)];
            if (begin[at] != uchar(mFirstLastByte[size_t(u)]) || at < size - 1)
                continue;
            if (size > 1 && std::memcmp(begin + at - (size - 1), mFirstUtf8[size_t(u)].data(), size_t(size - 1)) != 0)
                continue;
            return restMatches(begin + at);
        }
        return false;
    });
}

bool ItemQuickSearch::LongTextMatches(const CompactText& text) const
{
    // A text that lacks a unit of the search text (a blank aside, which a line ending may stand
    // for) is passed over unread.
    if (mFoldedUsable && (text.foldedUnits() & mRequiredUnits) != mRequiredUnits)
        return false;
    if (!text.isUtf8())
        return TextMatches(text.utf16());
    const QByteArrayView utf8 = text.utf8();
    if (mFoldedUsable) {
        // The held UTF-8 is searched where it stands, as TextMatches searches UTF-16: line endings
        // are ASCII, so its single-line form is made the same way.
        if (HoldsUtf8(utf8))
            return true;
        if (!mHasBlank || !hasLineEnding(utf8))
            return false;
        QVarLengthArray<char, 1024> line;
        ItemFieldCatalogue::SingleLineInto(utf8.data(), utf8.size(), line);
        return HoldsUtf8(QByteArrayView(line.constData(), line.size()));
    }
    QVarLengthArray<char16_t, 1024> decoded(text.size());
    text.writeUtf16(decoded.data());
    return TextMatches(QStringView(decoded.constData(), decoded.size()));
}

bool ItemQuickSearch::TextMatches(QStringView text) const
{
    if (text.isEmpty())
        return false;
    if (Holds(text))
        return true;
    // Only a blank of the search text can stand where a line ending was. The single-line form
    // (each CR LF, lone CR or lone LF one blank) is built on the stack.
    if (!mHasBlank || !hasLineEnding(text))
        return false;
    QVarLengthArray<char16_t, 512> line;
    ItemFieldCatalogue::SingleLineInto(text.utf16(), text.size(), line);
    return Holds(QStringView(line.constData(), line.size()));
}

bool ItemQuickSearch::IntegerMatches(qint64 value) const
{
    return mIntegerChars && Holds(QString::number(value));
}

bool ItemQuickSearch::PriceMatches(const CompactText& code, double amount) const
{
    Currency* currency = nullptr;
    if (mLastCurrency >= 0 && mCurrencies[mLastCurrency].code == code) {
        currency = &mCurrencies[mLastCurrency];
    } else {
        for (qsizetype i = 0; i < mCurrencies.size(); ++i)
            if (mCurrencies[i].code == code) {
                currency = &mCurrencies[i];
                mLastCurrency = i;
                break;
            }
    }
    if (!currency) {
        // A price shows the currency's symbol and the amount's digits, point and sign: the texts of
        // a few amounts hold every character a price in that currency can show.
        Currency added;
        added.code = code;
        const QString codeText = code.toString();
        QStringList samples = {QStringLiteral("0123456789")};
        const double amounts[] = {0.0, -1.25, 1234567.89, std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
        for (double a : amounts)
            samples.append(Engine::GetPriceWithCurrency(codeText, a));
        added.canMatch = allIn(mText, foldedCharacters(samples));
        mCurrencies.append(added);
        currency = &mCurrencies.last();
        mLastCurrency = mCurrencies.size() - 1;
    }
    if (!currency->canMatch)
        return false;
    quint64 bits = 0;
    std::memcpy(&bits, &amount, sizeof bits);
    if (currency->byAmount.size() > 100000)
        currency->byAmount.clear();
    auto it = currency->byAmount.constFind(bits);
    if (it == currency->byAmount.constEnd())
        it = currency->byAmount.insert(
            bits, Holds(Engine::GetPriceWithCurrency(code.toString(), amount)));
    return *it;
}

// The answers for the days of the years 1800 to 2199, one byte a day: 0 not yet known, 1 the day's
// text holds the search text, 2 it does not. Threads that share it may work out a day together:
// they store the same answer.
struct ItemQuickSearch::DayAnswers {
    static constexpr qint64 kFirstDay = 2378497; // 1800-01-01
    static constexpr qint64 kDays = 146097;      // 400 years
    std::unique_ptr<std::atomic<quint8>[]> answers{new std::atomic<quint8>[kDays]{}};
};

std::shared_ptr<ItemQuickSearch::DayAnswers> ItemQuickSearch::SharedDayAnswers(const QString& text,
                                                                           const QLocale& locale)
{
    struct Entry {
        QString text;
        QLocale locale;
        std::shared_ptr<DayAnswers> answers;
    };
    // The tables of the last few texts, the latest first: what a day shows in a locale, and so the
    // answer for it, never changes.
    static QMutex mutex;
    static std::deque<Entry> recent;
    const QMutexLocker lock(&mutex);
    for (auto it = recent.begin(); it != recent.end(); ++it) {
        if (it->text == text && it->locale == locale) {
            Entry found = *it;
            recent.erase(it);
            recent.push_front(found);
            return found.answers;
        }
    }
    recent.push_front({text, locale, std::make_shared<DayAnswers>()});
    if (recent.size() > 8)
        recent.pop_back();
    return recent.front().answers;
}

// A date shows its calendar day alone (every date, release dates as well, in its own zone), so
// the answer is the same for every date of that day.
bool ItemQuickSearch::DayMatches(const QDateTime& value) const
{
    const qint64 day = value.date().toJulianDay();
    const auto holds = [&] { return Holds(ItemFieldCatalogue::SingleLine(NiceDate(value, mLocale))); };
    const qint64 at = day - DayAnswers::kFirstDay;
    if (mDayAnswers && at >= 0 && at < DayAnswers::kDays) {
        std::atomic<quint8>& answer = mDayAnswers->answers[size_t(at)];
        quint8 known = answer.load(std::memory_order_relaxed);
        if (known == 0) {
            known = holds() ? 1 : 2;
            answer.store(known, std::memory_order_relaxed);
        }
        return known == 1;
    }
    if (mDays.size() > 100000)
        mDays.clear();
    auto it = mDays.constFind(day);
    if (it == mDays.constEnd())
        it = mDays.insert(day, holds());
    return *it;
}

bool ItemQuickSearch::SlotMatches(const Slot& slot, const TK3Record& item, int kindIndex) const
{
    switch (slot.kind) {
    case SlotKind::Text: {
        const QString& stored = slot.value<QString>(item);
        if (slot.arm->personName && mHumanNames && stored.contains(QLatin1Char(' ')))
            return TextMatches(Engine::ParseHumanNameText(stored));
        return TextMatches(stored);
    }
    case SlotKind::LongText: {
        const CompactText& stored = slot.value<CompactText>(item);
        // A blank is the same unit in either form held: only a name with one is decoded.
        if (slot.arm->personName && mHumanNames
            && (stored.isUtf8() ? stored.utf8().contains(' ') : stored.utf16().contains(QLatin1Char(' '))))
            return TextMatches(Engine::ParseHumanNameText(stored.toString()));
        return LongTextMatches(stored);
    }
    case SlotKind::Title: {
        const QString& title = item.Title;
        if (title.isEmpty())
            return mPlaceholder[kindIndex];
        const QStringView view(title);
        // Only a "t" or an "a" folds as an article's first letter does: other titles skip the test.
        const char16_t head = char16_t(view.at(0).unicode() | 0x20);
        const bool the
            = head == u't' && view.left(4).compare(QLatin1String("The "), Qt::CaseInsensitive) == 0;
        if (!the && (head != u'a' || view.left(2).compare(QLatin1String("A "), Qt::CaseInsensitive) != 0))
            return TextMatches(title);
        // The display name is the rest of the title and the article's suffix: a match must begin
        // in one of them.
        const int suffix = the ? mTheSuffix : mASuffix;
        if (suffix == 1 && !MayHold(view.mid(the ? 4 : 2)))
            return false;
        return TextMatches(TK3RecordNaming::GetItemName(item));
    }
    case SlotKind::Flag:
        return slot.value<bool>(item) ? mYes : mNo;
    case SlotKind::RecordType:
        return mKindName[kindIndex];
    case SlotKind::SaleStatus:
    {
        const qint64 status = item.Sale().SaleStatus;
        return mSaleStatus[status >= 0 && status <= 2 ? status : 3];
    }
    case SlotKind::VideoFormat: {
        const qint64 format = item.Movie().z_MovieVideoFormat;
        return mVideoFormat[format >= 0 && format <= 1 ? format : 2];
    }
    case SlotKind::Integer:
        return IntegerMatches(slot.value<qint64>(item));
    case SlotKind::Single:
        return mSingleChars && Holds(QString::number(slot.value<float>(item)));
    case SlotKind::TrackCount:
        return IntegerMatches(item.z_MusicTracks.size());
    case SlotKind::Price:
        return PriceMatches(item.Get(slot.arm->currency), item.Get(slot.arm->amount));
    case SlotKind::Date: {
        const QDateTime& value = slot.value<QDateTime>(item);
        if (!value.isValid())
            return false;
        return mDateChars && DayMatches(value);
    }
    case SlotKind::Credits:
        if (item.Credits.isEmpty())
            return false;
        if (mPartsApart) {
            for (const auto& credit : item.Credits)
                if (TextMatches(credit.Name) || TextMatches(credit.Role))
                    return true;
            return false;
        }
        if (mRunSearch && std::none_of(item.Credits.begin(), item.Credits.end(), [this](const auto& credit) {
                return mRunSearch->TextMatches(credit.Name) || mRunSearch->TextMatches(credit.Role);
            }))
            return false;
        break;
    case SlotKind::AdditionalValues:
    case SlotKind::CustomFields: {
        const auto& values =
            slot.kind == SlotKind::AdditionalValues ? item.AdditionalValues : item.z_MiscellaneousItemsCustomFields;
        if (values.isEmpty())
            return false;
        if (mPartsApart) {
            for (const auto& value : values)
                if (TextMatches(value.Name) || TextMatches(value.Value))
                    return true;
            return false;
        }
        if (mRunSearch && std::none_of(values.begin(), values.end(), [this](const auto& value) {
                return mRunSearch->TextMatches(value.Name) || mRunSearch->TextMatches(value.Value);
            }))
            return false;
        break;
    }
    case SlotKind::Reviews:
        if (item.ProductReviews.isEmpty())
            return false;
        if (mPartsApart) {
            for (const auto& review : item.ProductReviews)
                if (TextMatches(review.Title))
                    return true;
            return false;
        }
        if (mRunSearch && std::none_of(item.ProductReviews.begin(), item.ProductReviews.end(),
                                       [this](const auto& review) { return mRunSearch->TextMatches(review.Title); }))
            return false;
        break;
    case SlotKind::Tracks:
        if (item.z_MusicTracks.isEmpty())
            return false;
        if (mPartsApart) {
            for (const auto& track : item.z_MusicTracks)
                if (TextMatches(track.Artist) || TextMatches(track.Name))
                    return true;
            return false;
        }
        if (mRunSearch && std::none_of(item.z_MusicTracks.begin(), item.z_MusicTracks.end(), [this](const auto& track) {
                return mRunSearch->TextMatches(track.Artist) || mRunSearch->TextMatches(track.Name);
            }))
            return false;
        break;
    case SlotKind::Recency:
        if (mYes == mNo)
            return mYes;
        if (!mRecent)
            mRecent.emplace(QDateTime::currentDateTime());
        return mRecent->Test(item) ? mYes : mNo;
    case SlotKind::Picture:
        if (slot.value<EncodedPicture>(item).isNull())
            return false;
        break;
    case SlotKind::File:
        if (!slot.value<std::shared_ptr<SmartFolderItemQOZ>>(item))
            return false;
        break;
    case SlotKind::Full:
    case SlotKind::Skip:
        break;
    }
    return Holds(Evaluate(item, true, nullptr, slot.key, *slot.arm, mHumanNames).DisplayValue);
}

namespace {

// The threads of the searches: one fewer than the cores, the calling thread searching too.
QThreadPool& searchPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

} // namespace

bool ItemQuickSearch::MatchEach(const QString& text, const std::vector<const TK3Record*>& items,
                                std::vector<char>& answers, const std::atomic<quint64>* generation,
                                quint64 started)
{
    const size_t n = items.size();
    answers.assign(n, 0);
    if (n == 0)
        return true;
    const auto superseded = [generation, started] {
        return generation && generation->load(std::memory_order_relaxed) != started;
    };
    // Short ranges taken in turn balance the threads: items differ much in cost (tracks, reviews).
    constexpr size_t kRange = 512;
    const size_t ranges = (n + kRange - 1) / kRange;
    const int helpers = n < 4 * kRange ? 0 : int(qMin<size_t>(size_t(searchPool().maxThreadCount()), ranges - 1));

    // Every search is prepared here, so that the settings are read on the calling thread only.
    const RecentlyAddedTest recent(QDateTime::currentDateTime());
    std::vector<std::unique_ptr<ItemQuickSearch>> searches;
    searches.reserve(size_t(helpers) + 1);
    for (int i = 0; i <= helpers; ++i) {
        searches.push_back(std::make_unique<ItemQuickSearch>(text));
        searches.back()->mRecent = recent;
    }

    std::atomic<size_t> nextRange{0};
    std::atomic<bool> stopped{false};
    const auto work = [&](ItemQuickSearch& search) {
        for (;;) {
            const size_t r = nextRange.fetch_add(1, std::memory_order_relaxed);
            if (r >= ranges)
                return;
            if (superseded()) {
                stopped.store(true, std::memory_order_relaxed);
                return;
            }
            const size_t end = qMin(n, (r + 1) * kRange);
            search.MatchRange(items.data() + r * kRange, end - r * kRange, answers.data() + r * kRange);
        }
    };

    QSemaphore finished;
    int running = 0;
    for (int i = 1; i <= helpers; ++i) {
        ItemQuickSearch* search = searches[size_t(i)].get();
        // Only threads free at once are used: a busy pool leaves the ranges to the others.
        if (searchPool().tryStart([&work, &finished, search] {
                AlternateSignalStack::EnsureForCurrentThread();
                work(*search);
                finished.release();
            }))
            ++running;
    }
    work(*searches[0]);
    finished.acquire(running);
    return !stopped.load();
}
