#pragma once

#include "LibraryContents.h"

// One record as the library view shows it: an item, or a borrower while the borrower list is
// viewed. Exactly one of the two is set in a ref that names a record.
struct LibraryRecordRef {
    LibraryContents::ItemPtr item;
    LibraryContents::BorrowerPtr borrower;

    bool IsItem() const { return item != nullptr; }
    bool IsBorrower() const { return borrower != nullptr; }
    bool IsNull() const { return !item && !borrower; }
};
