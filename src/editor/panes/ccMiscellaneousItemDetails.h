#pragma once

#include "ItemDetailsContainer.h"

// The Details page of a miscellaneous item: it has no fields of its own.
class ccMiscellaneousItemDetails : public ItemDetailsContainer
{
    Q_OBJECT

public:
    explicit ccMiscellaneousItemDetails(QWidget* parent = nullptr);
};
