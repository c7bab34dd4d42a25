#pragma once

#include "ItemDetailsContainer.h"

// The Details page of a video game: the developer's addresses, achievements, difficulty, the
// license, requirements, scores, players and features.
class ccVideoGameDetails : public ItemDetailsContainer
{
    Q_OBJECT

public:
    explicit ccVideoGameDetails(QWidget* parent = nullptr);
};
