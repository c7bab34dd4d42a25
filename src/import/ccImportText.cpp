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

bool ccImportText::LoadFile(const FolderItem& file)
{
    if (file.isNull())
        return false;
    QString text;
    if (!ReadFileText(file, ChosenEncoding(), true, text))
        return false;
    if (text.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("The chosen file was empty!\n\nPlease choose an alternative file to import."),
                               false, true, false, nullptr);
        return false;
    }
    FWorkingFile = file;
    ClearDestinations();
    xBasicLoadedRecords.clear();
    sFileData = text;
    ParseFileData();
    return true;
}

QString ccImportText::WithCRLFLineEnds(const QString& text)
{
    const char16_t* const begin = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    // One pass to count the lone line ends, which each grow by one character; a text without any
    // is handed back shared.
    // The counts have no branch per character, so that the compiler can take many at once.
    qsizetype crs = 0;
    qsizetype lfs = 0;
    qsizetype pairs = 0;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        crs += begin[i] == u'\r';
        lfs += begin[i] == u'\n';
        pairs += (begin[i] == u'\r') & (begin[i + 1] == u'\n');
    }
    if (n > 0) {
        crs += begin[n - 1] == u'\r';
        lfs += begin[n - 1] == u'\n';
    }
    const qsizetype lone = (crs - pairs) + (lfs - pairs);
    if (lone == 0)
        return text;
    QString result(n + lone, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = begin[i];
        if (c != u'\r' && c != u'\n') {
            *out++ = c;
            continue;
        }
        *out++ = u'\r';
        *out++ = u'\n';
        if (c == u'\r' && i + 1 < n && begin[i + 1] == u'\n')
            ++i;
    }
    return result;
}

bool ccImportText::ReadFileText(const FolderItem& file, const QByteArray& encoding, bool showErrors, QString& text)
{
    // The delimiter settings speak of CR LF. The file's line ends become CR LF in one pass (not
    // unified to the platform's first and then replaced again).
    if (!FolderItemExtension::ReadContentsSmartQOZ(file, text, encoding, showErrors, false, true))
        return false;
    text = WithCRLFLineEnds(text);
    return true;
}

QString ccImportText::DelimiterInLoadedText(const QString& delimiter)
{
    // The loaded text holds its line ends as CR LF whatever the file had, so a line-break
    // delimiter of any kind is found as CR LF; matched literally, a lone CR or LF would cut the
    // pair and leave its other half in a field.
    if (delimiter == QLatin1String("\r") || delimiter == QLatin1String("\n") || delimiter == QLatin1String("\r\n"))
        return QStringLiteral("\r\n");
    return delimiter;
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
    xBasicLoadedRecords = ParseText(sFileData,
                                    DelimiterInLoadedText(CorePreferences::GetPrefsStrValue(QStringLiteral("ImportTextRecordDelimter"))),
                                    DelimiterInLoadedText(CorePreferences::GetPrefsStrValue(QStringLiteral("ImportTextFieldDelimter"))),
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
