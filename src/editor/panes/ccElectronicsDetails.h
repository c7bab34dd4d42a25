#pragma once

#include "ItemDetailsContainer.h"

// The Details page of an electronics item: platforms, the four dimensions, main colour,
// features and warranty.
class ccElectronicsDetails : public ItemDetailsContainer
{
    Q_OBJECT

public:
    explicit ccElectronicsDetails(QWidget* parent = nullptr);
};
