#pragma once

#include "CanvasQOZ.h"

// The program's icon, 64 by 64 points, in message boxes and confirmation dialogs. It sizes itself
// when it opens and works the picture out again at every paint: the program's own icon picture
// ("picAppIcon.png" and its twin), else the system icon of the program's executable file, else
// nothing. Its Paint event (PaintHandler) draws over the icon.
class ApplicationIconCanvas : public CanvasQOZ
{
    Q_OBJECT

public:
    explicit ApplicationIconCanvas(QWidget* parent = nullptr);

    // The picture a paint draws for the program's executable file; a null pair draws nothing.
    static PictureQOZ IconPictureQOZ();
    static PictureQOZ IconPictureQOZ(const QString& executablePath);

protected:
    void Open() final;
    void Paint(QPainter& g) final;
};
