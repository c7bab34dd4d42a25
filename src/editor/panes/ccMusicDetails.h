#pragma once

#include "ItemDetailsContainer.h"

// The Details page of a music item: producer, conductor, composer, mixer, audio format, label,
// orchestra and special remarks.
class ccMusicDetails : public ItemDetailsContainer
{
    Q_OBJECT

public:
    explicit ccMusicDetails(QWidget* parent = nullptr);
};
