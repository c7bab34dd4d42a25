#pragma once

#include "ItemDetailsContainer.h"

// The Details page of a movie: studio, director, cinematographer, formats, aspect ratio, video
// format, subtitles, features, content rating, discs, region code and ISBN.
class ccMovieDetails : public ItemDetailsContainer
{
    Q_OBJECT

public:
    explicit ccMovieDetails(QWidget* parent = nullptr);
};
