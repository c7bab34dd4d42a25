#include "wndImportText_Advanced.h"

#include "ccImportText.h"

#include "CorePreferences.h"

#include <QCheckBox>
#include <QPushButton>

wndImportText_Advanced::wndImportText_Advanced(QWidget* parent)
    : DelimiterOptionsSheetQOZ(parent, QStringLiteral("Advanced Text Import Options"), QStringLiteral("ImportText"),
                               386, 356)
{
    AddSeparatorLine(306);
    chkStripQuotes = new QCheckBox(QStringLiteral("Remove quotes"), content);
    chkStripQuotes->setGeometry(144, 316, 180, 20);
    AddSeparatorLine(344);
    connect(chkStripQuotes, &QCheckBox::toggled, this, &wndImportText_Advanced::chkStripQuotes_Action);
    connect(btnDone, &QPushButton::clicked, this, &wndImportText_Advanced::btnDone_Action);
    setFixedSize(sizeHint());
}

void wndImportText_Advanced::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    DelimiterOptionsSheetQOZ::ConfigureControls();
    chkStripQuotes->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportTextRemoveQuotes")));
    assigning_values = was;
}

void wndImportText_Advanced::chkStripQuotes_Action()
{
    if (!assigning_values)
        CorePreferences::SetPrefsValue(QStringLiteral("ImportTextRemoveQuotes"), chkStripQuotes->isChecked());
}

void wndImportText_Advanced::btnDone_Action()
{
    if (wParent)
        wParent->ParseFileData();
    close();
}
