#pragma once

#include "TK3FieldValue.h"
#include "TK3Record.h"

#include <QDateTime>
#include <QLocale>
#include <QList>
#include <QString>

#include <utility>

class LibraryContents;

// The inside of the item field values, shared by the field values themselves, the prepared quick
// search and smart-collection matching: one arm per field key, found with one hash lookup, and the
// evaluation of an arm. Not for other callers: use ItemFieldValues, ItemQuickSearch, ItemSmartMatch.
namespace ItemFieldArms {

enum class ArmKind {
    Unknown,
    Everywhere,
    TableCredits,
    TableAdditionalValues,
    TableReviews,
    TableCustomFields,
    TableMusicTracks,
    LoanDueDate,
    LoanBorrowedDate,
    LoanBorrowerName,
    LoanLateFee,
    LoanFeeOwing,
    MusicTrackCount,
    WasRecentlyAdded,
    RecordType,
    Title,
    SaleStatus,
    VideoFormat,
    Stored, // a property through the conversion of stored values
};

struct Arm {
    ArmKind kind = ArmKind::Unknown;
    const TK3Record::Property* property = nullptr;
    // Prices: whether it is one, the amount and its own currency property.
    bool price = false;
    TK3Record::FieldRef<double> amount;
    TK3Record::FieldRef<CompactText> currency;
    bool releaseDate = false; // read back through its time-stamp text first
    bool personName = false;  // rewritten "Last, First" when "ParseHumanNames" is on
    qint64 nilType = TK3FieldValue::KindNone;

    bool isLoan() const
    {
        return kind == ArmKind::LoanDueDate || kind == ArmKind::LoanBorrowedDate || kind == ArmKind::LoanBorrowerName ||
               kind == ArmKind::LoanLateFee || kind == ArmKind::LoanFeeOwing;
    }
    // Whether the value is worked out from today's date, so that it changes when the day changes
    // with no change to the library: the late fee owing grows by the day once a loan is overdue.
    bool readsTheDay() const { return kind == ArmKind::LoanFeeOwing; }
};

// The arm of a key (letter case ignored); an arm of kind Unknown for a key that names no field.
const Arm& ArmFor(const QString& key);

// The keys a quick search walks for an item of that kind, with their arms, in catalogue order.
const QList<std::pair<QString, const Arm*>>& SearchArms(qint64 recordType);
// Which of the ten key lists of SearchArms a kind code uses: kind + 1 for a kind, 9 for every kind
// (-1), 0 for any other code (the common keys only).
int SearchIndex(qint64 recordType);

// The field value of the key through its arm. humanNames: the "ParseHumanNames" setting, read by
// the caller for this evaluation.
TK3FieldValue Evaluate(const TK3Record& item, bool singleLine, const LibraryContents* library, const QString& key,
                       const Arm& arm, bool humanNames);

// The "ParseHumanNames" setting as it stands.
bool ParseHumanNames();

// The display text of a date-time (the date alone in the user's locale).
QString NiceDate(const QDateTime& value);
// The same in a locale the caller holds (the default locale when it was read): quicker for many dates.
QString NiceDate(const QDateTime& value, const QLocale& locale);

} // namespace ItemFieldArms
