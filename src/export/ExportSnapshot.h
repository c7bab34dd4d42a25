#pragma once

#include "LibraryContents.h"

#include <memory>

// What an export thread works on while the library stays open for editing: a library of its own
// holding copies of the items to export, in their order, and of every loan and borrower, which the
// loan and borrower fields of the items read.
class ExportSnapshot
{
public:
    static std::unique_ptr<LibraryContents> Take(const LibraryContents& library,
                                                 const QList<LibraryContents::ItemPtr>& items);
};
