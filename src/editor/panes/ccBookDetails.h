#pragma once

#include "ItemDetailsContainer.h"

// The Details page of a book: edition, publisher, editor, illustrator, translator, reading
// level, copyright, place published, LCCN, Dewey Decimal and the two ISBNs.
class ccBookDetails : public ItemDetailsContainer
{
    Q_OBJECT

public:
    explicit ccBookDetails(QWidget* parent = nullptr);
};
