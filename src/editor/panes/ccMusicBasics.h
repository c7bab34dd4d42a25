#pragma once

#include "ItemDetailsContainer.h"

class ComboBoxUndo;

// The Basics page of a music item: title, picture, rating, summary, artist, genre, release and
// rerelease dates, running time, disc count and the last-listened date. The disc-count choices
// follow the track list.
class ccMusicBasics : public ItemDetailsContainer
{
    Q_OBJECT

public:
    explicit ccMusicBasics(QWidget* parent = nullptr);
    ComboBoxUndo* cmbDiscCount() const;

protected:
    void LoadValues() override;
};
