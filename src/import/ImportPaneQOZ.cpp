#include "ImportPaneQOZ.h"

ImportPaneQOZ::ImportPaneQOZ(QWidget* parent)
    : ContainerQOZ(parent)
{
    setFixedSize(550, 500);
}
