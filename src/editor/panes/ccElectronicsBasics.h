#pragma once

#include "ItemDetailsContainer.h"

// The Basics page of an electronics item: title, picture, rating, summary, classification,
// release date, brand and manufacturer.
class ccElectronicsBasics : public ItemDetailsContainer
{
    Q_OBJECT

public:
    explicit ccElectronicsBasics(QWidget* parent = nullptr);
};
