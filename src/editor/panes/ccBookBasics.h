#pragma once

#include "ItemDetailsContainer.h"

// The Basics page of a book: title, picture, rating, summary, genre, author, pages and
// bookmark, signed, and the first-read, last-read and publication dates.
class ccBookBasics : public ItemDetailsContainer
{
    Q_OBJECT

public:
    explicit ccBookBasics(QWidget* parent = nullptr);
};
