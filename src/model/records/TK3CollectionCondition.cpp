#include "TK3CollectionCondition.h"

#include "RecordRowReader.h"
#include "RowSet.h"

TK3CollectionCondition::TK3CollectionCondition(TK3DatabaseQOZ& db, const RowSet& rows)
{
    Q_UNUSED(db);
    Reset();
    const int count = rows.columnCount();
    for (int i = 0; i < count; ++i) {
        const QString name = rows.columnName(i);
        if (RecordRowReader::IsColumn(name, u"DataProvider"))
            DataProvider = RecordRowReader::Text(rows, i);
        else if (RecordRowReader::IsColumn(name, u"Method"))
            Method = rows.integer(i);
        else if (RecordRowReader::IsColumn(name, u"MatchValue"))
            MatchValue = RecordRowReader::Text(rows, i);
    }
}

TK3CollectionCondition::TK3CollectionCondition()
{
    Reset();
}

TK3CollectionCondition::TK3CollectionCondition(const TK3CollectionCondition& source)
{
    Reset();
    DataProvider = source.DataProvider;
    Method = source.Method;
    MatchValue = source.MatchValue;
}

TK3CollectionCondition::TK3CollectionCondition(const QString& dataProvider, qint64 method,
                                               const QString& matchValue)
{
    Reset();
    DataProvider = dataProvider;
    Method = method;
    MatchValue = matchValue;
}

QString TK3CollectionCondition::MatchMethod2English(qint64 method)
{
    switch (method) {
    case Contains:
        return QStringLiteral("contains");
    case DoesNotContain:
        return QStringLiteral("does not contain");
    case Is:
        return QStringLiteral("is");
    case IsNot:
        return QStringLiteral("is not");
    case StartsWith:
        return QStringLiteral("starts with");
    case EndsWith:
        return QStringLiteral("ends with");
    case GreaterThan:
        return QStringLiteral("greater than");
    case LessThan:
        return QStringLiteral("less than");
    default:
        return QString::number(method);
    }
}

QList<qint64> TK3CollectionCondition::GetAllMethods()
{
    return {Contains, DoesNotContain, Is, IsNot, StartsWith, EndsWith, GreaterThan, LessThan};
}

void TK3CollectionCondition::Reset()
{
    DataProvider = QStringLiteral("Title");
    MatchValue.clear();
    Method = Contains;
}
