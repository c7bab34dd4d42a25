#include "CrossToolbarQOZ.h"

#include "Logging.h"

CrossToolbarQOZ::CrossToolbarQOZ(QWidget* parent)
    : QToolBar(parent)
{
}

bool CrossToolbarQOZ::Visible() const
{
    return !isHidden();
}

void CrossToolbarQOZ::SetVisible(bool visible)
{
    setVisible(visible);
}

qint64 CrossToolbarQOZ::ViewMode() const
{
    qCDebug(lcStackhaven) << "ViewMode is not supported on this platform.";
    return 0;
}

void CrossToolbarQOZ::SetViewMode(qint64)
{
    qCDebug(lcStackhaven) << "ViewMode is not supported on this platform.";
}

qint64 CrossToolbarQOZ::ViewSize() const
{
    qCDebug(lcStackhaven) << "ViewSize is not supported on this platform.";
    return 0;
}

void CrossToolbarQOZ::SetViewSize(qint64)
{
    qCDebug(lcStackhaven) << "ViewSize is not supported on this platform.";
}

void CrossToolbarQOZ::ShowCustomizationSheet() {}
