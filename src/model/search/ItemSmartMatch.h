#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

class ItemQuickSearch;
namespace ItemFieldArms {
struct Arm;
}
class LibraryContents;
class TK3Collection;
class TK3CollectionCondition;
class TK3Record;

// Whether an item belongs to a smart collection. Each condition gives its own result: an any-field
// condition (empty key or "kAbsValSearchOptionEverywhere") applies its method to every searchable
// field of the item: "does not contain" and "is not" match when no field contains (is) the text,
// every other method when some field gives it; "greater than" and "less than" compare the field's
// number (its numeric sort value where it has one: an amount, a count) with the number read from
// the match text, and a date field's date and time as it shows them with the date and time the
// match text writes; a field without a number misses. The results are combined as the collection
// says: all must match, or any may; a condition with an unknown method counts neither way; a
// collection without conditions matches nothing.
//
// Build one matcher for an evaluation of a collection and ask it for every item: the match texts,
// the field keys and the "ParseHumanNames" setting are read once, and each any-field condition
// prepares its quick search once. Use one matcher on one thread at a time.
class ItemSmartMatch
{
public:
    explicit ItemSmartMatch(const TK3Collection& collection);

    bool Matches(const TK3Record& item, const LibraryContents* library) const;

    // Whether the collection's rules may read the loan fields, which show something only for an
    // item with loans and only with the document: a rule on a loan field, or an any-field rule
    // that judges field by field (all but "contains" and "does not contain", which look at the
    // item alone). For an item without loans, Matches answers the same with the document and
    // without it.
    static bool RulesReadLoans(const TK3Collection& collection);
    // Whether the collection's rules may read a field worked out from today (Arm::readsTheDay): a
    // rule on such a field, or an any-field rule that judges field by field. Its members may then
    // change when the day changes, with no change to the library.
    static bool RulesReadTheDay(const TK3Collection& collection);

    // One item, one collection.
    static bool ItemMatchesCriteria(const TK3Record& item, const LibraryContents* library,
                                    const TK3Collection& collection);

    // The number of a text: 0 for empty text; a time stamp's seconds since 1970; else the number
    // at its start as the program wrote it (Engine::ReadNumberQOZ; 0 when it starts with none, and
    // where that number goes on past a comma followed by other than three digits or past an Arabic
    // comma: "1234,5678", "1,2,3").
    static double NumberOfText(const QString& text);
    // Whether a rule compares numbers: "greater than" or "less than" on a field whose values are
    // numbers (a count, a rating, an amount). The editor stores such a rule's value in C form where
    // the locale's reading takes it, and keeps it as typed where it does not.
    static bool ComparesNumbers(const QString& dataProvider, qint64 method);
    // The number a rule's match value is compared with: a time stamp's seconds since 1970, as
    // NumberOfText reads it. Else, for a rule that compares numbers, the number the program's own
    // reading (Engine::ReadNumberQOZ) takes from the value only where C's conventions read the
    // same number from it whole (Engine::ReadLocaleNumberQOZ with QLocale::c()), and 0 otherwise,
    // as for a value with no number: "1360,00" gives 1360, "0,123", "192.168.1.1" and "1 234" give
    // 0. The stored text alone decides, whatever the locale. For any other rule, as NumberOfText
    // reads it, but a value that goes on past a comma NumberOfText gives 0 for has the number
    // both readings agree on there too ("1360,00" gives 1360, "1234,5678" 0).
    static double NumberOfMatchValue(const QString& value, bool comparesNumbers);
    // False when a text that begins with this unit holds no number: NumberOfText gives 0 and the
    // text is not numeric, so a "greater than" or "less than" misses it. A printable ASCII
    // character other than a sign, a point or a digit; a blank may precede a number.
    static bool MayBeginNumber(char16_t first)
    {
        if (first <= 0x20 || first >= 0x7F)
            return true;
        return first == u'+' || first == u'-' || first == u'.' || (first >= u'0' && first <= u'9');
    }

private:
    struct Rule {
        QString key;
        const ItemFieldArms::Arm* arm = nullptr; // the key's field arm
        bool anyField = false;
        qint64 method = 0;
        QString matchText;
        double matchNumber = 0;
        bool hasMatchWall = false; // matchWall holds the date and time the match value writes
        qint64 matchWall = 0;      // in milliseconds on a continuous count of days
        std::shared_ptr<const ItemQuickSearch> search; // any-field conditions
        // An any-field "is", "is not", "starts with" or "ends with" whose text a field's single-line
        // display text must hold to pass: the quick search finds the fields worth judging.
        bool searchHolds = false;
        // A rule on a stored date field: the year or the day a stored match value names, and the
        // value without a midnight time of day for the methods that compare texts.
        bool dateField = false;
        bool loanDate = false; // a rule on the loans' due or lending dates, judged the same way
        int matchYear = 0;
        QDate matchDay;
        QString dateText;
    };
    static void PrepareDateRule(Rule& rule);
    // The wall-clock time of a "greater than" or "less than" rule's value.
    static void PrepareMatchWall(Rule& rule);
    // A rule on a date field: "is" and "is not" by the calendar day or the whole year, "greater
    // than" and "less than" by the date and time the date shows against those the value writes,
    // the text methods on the date written "YYYY-MM-DD HH:MM:SS"; -1 for any other method, and for
    // a match value that names no date where the method needs one.
    static int EvaluateDate(const Rule& rule, qint64 method, const QDateTime& value);
    // The same for a loan date rule, over the item's open loans; -1 where EvaluateDate gives -1
    // and for the text methods, which read the loans' display text.
    static int EvaluateLoanDate(const Rule& rule, qint64 method, const TK3Record& item, const LibraryContents& library);
    // 1 match, 0 miss, -1 neither.
    int Evaluate(const Rule& rule, const TK3Record& item, const LibraryContents* library) const;
    // Whether some field passes the any-field rule's method (for "is not": is the match text).
    bool AnyFieldPasses(const Rule& rule, const TK3Record& item, const LibraryContents* library) const;
    // The rule's method, with its match text, applied to one field.
    int EvaluateField(const Rule& rule, qint64 method, const QString& key, const ItemFieldArms::Arm& arm,
                      const TK3Record& item, const LibraryContents* library) const;
    // The field's display text (not single-line), as the field values give it.
    QString DisplayText(const QString& key, const ItemFieldArms::Arm& arm, const TK3Record& item,
                        const LibraryContents* library) const;
    // The field's numeric sort value in number, or, when it has none, its display text in text.
    bool NumericValue(const QString& key, const ItemFieldArms::Arm& arm, const TK3Record& item,
                      const LibraryContents* library, double* number, QString* text) const;

    QList<Rule> mRules;
    bool mMatchAll = true;
    bool mHumanNames = false;
};
