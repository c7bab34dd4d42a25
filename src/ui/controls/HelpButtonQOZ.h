#pragma once

#include "ButtonCanvasQOZ.h"

// The round help button: a drawn push button 25 by 24 points with its own pictures; the instance
// handles Action to show the help.
class HelpButtonQOZ : public ButtonCanvasQOZ
{
    Q_OBJECT

public:
    explicit HelpButtonQOZ(QWidget* parent = nullptr);

private:
    void setIcons();
};
