#pragma once

#include "ItemDetailsContainer.h"

// The Basics page of a software item: title, picture, rating, summary, classification, release
// date, platform, version, developer and publisher.
class ccSoftwareBasics : public ItemDetailsContainer
{
    Q_OBJECT

public:
    explicit ccSoftwareBasics(QWidget* parent = nullptr);
};
