#pragma once

#include "ItemDetailsContainer.h"

// The Basics page of a video game: title, picture, rating, summary, genre, age rating, release
// date, platform, developer, publisher and the three flags.
class ccVideoGameBasics : public ItemDetailsContainer
{
    Q_OBJECT

public:
    explicit ccVideoGameBasics(QWidget* parent = nullptr);
};
