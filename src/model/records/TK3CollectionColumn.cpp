#include "TK3CollectionColumn.h"

#include "RecordRowReader.h"
#include "RowSet.h"

TK3CollectionColumn::TK3CollectionColumn(TK3DatabaseQOZ& db, const RowSet& rows)
{
    Q_UNUSED(db);
    Reset();
    const int count = rows.columnCount();
    for (int i = 0; i < count; ++i) {
        const QString name = rows.columnName(i);
        if (RecordRowReader::IsColumn(name, u"ColumnDataProvider"))
            DataProvider = RecordRowReader::Text(rows, i);
        else if (RecordRowReader::IsColumn(name, u"ColumnWidth"))
            Width = rows.integer(i);
    }
}

TK3CollectionColumn::TK3CollectionColumn()
{
    Reset();
}

TK3CollectionColumn::TK3CollectionColumn(const QString& dataProvider, qint64 width)
{
    Reset();
    DataProvider = dataProvider;
    Width = width;
}

TK3CollectionColumn::TK3CollectionColumn(const TK3CollectionColumn& source)
{
    Reset();
    DataProvider = source.DataProvider;
    Width = source.Width;
}

void TK3CollectionColumn::Reset()
{
    Width = 100;
}
