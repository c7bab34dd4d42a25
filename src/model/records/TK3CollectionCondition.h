#pragma once

#include <QList>
#include <QString>

class RowSet;
class TK3DatabaseQOZ;

// One rule of a smart collection: the field it tests (a data-provider key; empty or
// "kAbsValSearchOptionEverywhere" means any field), a match method code and the match value. The
// collection writes its rules' rows ("CollectionConditions"); this class reads them back and owns
// the vocabulary of match methods.
class TK3CollectionCondition
{
public:
    enum MatchMethod : qint64 {
        Contains = 0,
        DoesNotContain = 1,
        Is = 2,
        IsNot = 3,
        StartsWith = 4,
        EndsWith = 5,
        GreaterThan = 6,
        LessThan = 7,
    };

    // Reads the value columns of the current "CollectionConditions" row; the row set is not moved
    // and the document is not consulted.
    TK3CollectionCondition(TK3DatabaseQOZ& db, const RowSet& rows);
    TK3CollectionCondition();
    TK3CollectionCondition(const TK3CollectionCondition& source);
    // The method code is stored as given, also when it is not one of the known codes.
    TK3CollectionCondition(const QString& dataProvider, qint64 method, const QString& matchValue);
    TK3CollectionCondition& operator=(const TK3CollectionCondition& source) = default;

    // English name of a method code; an unknown code gives the code as decimal text.
    static QString MatchMethod2English(qint64 method);
    // The codes offered to the user, in order; a new list on every call.
    static QList<qint64> GetAllMethods();

    qint64 Method = Contains;
    // Always text, also where the test reads a number or a date out of it.
    QString MatchValue;
    QString DataProvider = QStringLiteral("Title");

private:
    void Reset();
};
