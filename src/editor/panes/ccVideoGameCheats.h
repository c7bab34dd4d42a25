#pragma once

#include "ItemDetailsContainer.h"

// The Cheats page of a video game: one text area for its cheats, walkthroughs, hints and codes.
class ccVideoGameCheats : public ItemDetailsContainer
{
    Q_OBJECT

public:
    explicit ccVideoGameCheats(QWidget* parent = nullptr);
};
