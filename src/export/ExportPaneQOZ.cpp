#include "ExportPaneQOZ.h"

ExportPaneQOZ::ExportPaneQOZ(QWidget* parent)
    : ContainerQOZ(parent)
{
    setFixedSize(550, 500);
}
