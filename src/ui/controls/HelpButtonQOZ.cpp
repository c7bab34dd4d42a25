#include "HelpButtonQOZ.h"

#include "ExtensionGraphics.h"
#include "ProjectImagesControls.h"

HelpButtonQOZ::HelpButtonQOZ(QWidget* parent)
    : ButtonCanvasQOZ(parent)
{
    // Its size is its own, whatever a layout asks.
    setFixedSize(25, 24);
    connect(this, &ButtonCanvasQOZ::AskForIcons, this, &HelpButtonQOZ::setIcons);
}

void HelpButtonQOZ::setIcons()
{
    Icon = PictureQOZ(ProjectImages::imgHelpButton(), ProjectImages::imgHelpButton2x());
    IconDisabled = PictureQOZ(ExtensionGraphics::MakeDisabledQOZ(ProjectImages::imgHelpButton()),
                              ExtensionGraphics::MakeDisabledQOZ(ProjectImages::imgHelpButton2x()));
    IconPressed = PictureQOZ(ProjectImages::imgHelpButtonPressed(), ProjectImages::imgHelpButtonPressed2x());
}
