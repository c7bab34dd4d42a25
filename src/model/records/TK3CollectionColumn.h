#pragma once

#include <QString>

class RowSet;
class TK3DatabaseQOZ;

// One column of the item list that the library view shows for a collection: the field it shows,
// named by its data-provider key, and its width. A collection keeps its columns in display order;
// the collection writes their rows ("CollectionColumns"), this class reads them back.
class TK3CollectionColumn
{
public:
    // Reads the value columns of the current "CollectionColumns" row; the row set is not moved and
    // the document is not consulted.
    TK3CollectionColumn(TK3DatabaseQOZ& db, const RowSet& rows);
    TK3CollectionColumn();
    TK3CollectionColumn(const QString& dataProvider, qint64 width);
    TK3CollectionColumn(const TK3CollectionColumn& source);
    TK3CollectionColumn& operator=(const TK3CollectionColumn& source) = default;

    // Width of the list column, in the list control's column-width units.
    qint64 Width = 100;
    // Data-provider key of the field shown (an item field key, or a borrower key in the borrower list).
    QString DataProvider;

private:
    void Reset();
};
