#pragma once

#include "ItemDetailsContainer.h"

// The Basics page of a movie: title, picture, rating, summary, genre, stars, running time and
// the theatrical, home and last-watched dates.
class ccMovieBasics : public ItemDetailsContainer
{
    Q_OBJECT

public:
    explicit ccMovieBasics(QWidget* parent = nullptr);
};
