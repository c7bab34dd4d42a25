#pragma once

#include <QStringList>

// One row of a delimited file as a reader delivers it: the field texts in column order, the first
// column at index 0. The CSV and text import pages and the borrower text import produce these.
struct GenericImportRecord {
    QStringList Fields;
};
