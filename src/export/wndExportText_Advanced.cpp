#include "wndExportText_Advanced.h"

#include <QPushButton>

wndExportText_Advanced::wndExportText_Advanced(QWidget* parent)
    : DelimiterOptionsSheetQOZ(parent, QStringLiteral("Advanced Text Export Options"), QStringLiteral("ExportText"),
                               354, 314)
{
    connect(btnDone, &QPushButton::clicked, this, &QWidget::close);
    setFixedSize(sizeHint());
}
