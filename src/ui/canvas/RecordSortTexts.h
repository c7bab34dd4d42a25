#pragma once

#include "LibraryContents.h"

#include <QString>

#include <functional>
#include <vector>

// The order of the records a gallery or cover flow shows, sorted by one field: each record's
// display text of the field, case-folded, compared as texts; records of equal texts keep their
// order. An item sorts by its title and a borrower by the first name when no field is named; a
// position without a record sorts as an empty text.
class RecordSortTexts
{
public:
    using RecordAt = std::function<std::pair<const TK3Record*, const TK3BorrowerAccount*>(qsizetype)>;

    // The new order of count positions: position i of the result holds the old position shown there.
    static std::vector<qsizetype> StableOrder(qsizetype count, const QString& key, const RecordAt& recordAt);
};
