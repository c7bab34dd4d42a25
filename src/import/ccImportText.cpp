#include "ccImportText.h"

#include "wndImportText_Advanced.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "FileType.h"
#include "FolderItemExtension.h"

#include <QPushButton>

ccImportText::ccImportText(QWidget* parent)
    : ccImportDelimitedPane(parent, QStringLiteral("Import data from a text file with any delimiters (ie. tab)."),
                            QStringLiteral("File Encoding:"), QStringLiteral("Content"), true)
{
    connect(btnAdvanced, &QPushButton::clicked, this, &ccImportText::btnAdvanced_Action);
}

QString ccImportText::OpenDialogTitle() const
{
    return QStringLiteral("Choose a Text File");
}

void ccImportText::LoadFile(const FolderItem& file)
{
    if (file.isNull())
        return;
    QString text;
    if (!FolderItemExtension::ReadContentsSmartQOZ(file, text, ChosenEncoding(), true, true, true))
        return;
    if (text.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("The chosen file was empty!\n\nPlease choose an alternative file to import."),
                               false, true, false, nullptr);
        return;
    }
    // The reading gives the platform's line ends; the delimiter settings speak of CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    FWorkingFile = file;
    ClearDestinations();
    xBasicLoadedRecords.clear();
    sFileData = text;
    ParseFileData();
}

QList<GenericImportRecord> ccImportText::ParseText(const QString& text, const QString& recordDelimiter,
                                                   const QString& fieldDelimiter, bool removeQuotes)
{
    return GenericImportRecord::ParseDelimitedText(text, recordDelimiter, fieldDelimiter, removeQuotes);
}

void ccImportText::ParseFileData()
{
    const bool was = assigning_values;
    assigning_values = true;
    xBasicLoadedRecords = ParseText(sFileData, CorePreferences::GetPrefsStrValue(QStringLiteral("ImportTextRecordDelimter")),
                                    CorePreferences::GetPrefsStrValue(QStringLiteral("ImportTextFieldDelimter")),
                                    CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportTextRemoveQuotes")));
    if (sFileData.isEmpty())
        xBasicLoadedRecords.clear();
    ShowRecord(0);
    assigning_values = was;
}

void ccImportText::btnAdvanced_Action()
{
    for (const QPointer<wndImportText_Advanced>& open : std::as_const(mAdvancedDialogs)) {
        if (open && open->isVisible()) {
            open->show();
            open->raise();
            open->activateWindow();
            return;
        }
    }
    auto* dialog = new wndImportText_Advanced();
    dialog->wParent = this;
    dialog->ConfigureControls();
    mAdvancedDialogs.append(dialog);
    dialog->ShowWithin(window(), -1);
}

void ccImportText::PaneClosing()
{
    ccImportDelimitedPane::PaneClosing();
    for (const QPointer<wndImportText_Advanced>& dialog : std::as_const(mAdvancedDialogs)) {
        if (dialog)
            dialog->close();
    }
    mAdvancedDialogs.clear();
}
