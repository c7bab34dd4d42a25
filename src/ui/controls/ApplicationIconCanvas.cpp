#include "ApplicationIconCanvas.h"

#include "ExtensionGraphicsDraw.h"
#include "FolderItemExtension.h"
#include "ProjectImagesWidgets.h"

#include <QCoreApplication>
#include <QPainter>

ApplicationIconCanvas::ApplicationIconCanvas(QWidget* parent)
    : CanvasQOZ(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

PictureQOZ ApplicationIconCanvas::IconPictureQOZ()
{
    return IconPictureQOZ(QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString());
}

PictureQOZ ApplicationIconCanvas::IconPictureQOZ(const QString& executable)
{
    const QImage icon = ProjectImages::picAppIcon();
    if (!icon.isNull())
        return PictureQOZ(icon, ProjectImages::picAppIcon2x());
    // The executable may be unknown (no application object, a deleted file): then there is no icon
    // to ask the system for, and the canvas stays empty.
    if (executable.isEmpty())
        return {};
    const FolderItem file(executable);
    if (!file.exists())
        return {};
    const QImage icon64 = FolderItemExtension::IconQOZ(file, 64);
    const QImage icon128 = FolderItemExtension::IconQOZ(file, 128);
    if (icon64.isNull())
        return {};
    return PictureQOZ(icon64, icon128);
}

void ApplicationIconCanvas::Open()
{
    resize(64, 64);
}

void ApplicationIconCanvas::Paint(QPainter& g)
{
    const PictureQOZ picture = IconPictureQOZ();
    if (!picture.isNull())
        ExtensionGraphics::DrawPictureQOZ(g, picture, 0, 0, ScaleFactorQOZ());
    if (PaintHandler)
        PaintHandler(g);
}
