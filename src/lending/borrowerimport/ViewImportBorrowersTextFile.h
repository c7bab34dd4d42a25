#pragma once

#include "ContainerQOZ.h"
#include "GenericImportRecord.h"
#include "ImportRecordBrowser.h"

#include "FolderItem.h"

#include <QStringList>

#include <functional>
#include <memory>

class PopupMenuQOZ;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class SidebarListbox;
class TextFieldUndo;
class ThreadImportGeneral;
class UtilityButtonBar;

// The Text page of the borrower import window: a delimited text file read in the chosen encoding,
// cut into records and fields by the chosen delimiters, browsed one record at a time, with a
// borrower field chosen for each field position; Import turns the records into new borrowers of
// the library on a worker thread, with a progress page and Stop. The reading options are not
// stored: they start from their defaults with every window.
class ViewImportBorrowersTextFile : public ContainerQOZ
{
    Q_OBJECT

public:
    explicit ViewImportBorrowersTextFile(QWidget* parent = nullptr);
    ~ViewImportBorrowersTextFile() override;

    static constexpr qsizetype kDestinations = ImportRecordBrowser::kDestinations;

    // Called each time the window shows this page: every destination back to none, the encoding
    // menu filled once and set to "Automatic" (a loaded file is read again with detection). A
    // running import goes on with the records and destinations it started with.
    void ConfigureControls();

    // Reads a file with the chosen encoding and parses it; a null, unreadable or empty file
    // changes nothing (the last two with a message). True when the file was taken.
    bool LoadFile(const FolderItem& file);
    // Cuts the loaded text into records by the current options and shows the first.
    void ParseFileData();
    // Shows one record (-1 or past the end: none) in the record browser and the mapping list.
    void goRecord(qint64 index);
    // The delimiter text of a delimiter menu's choice.
    QString DelimiterOf(const PopupMenuQOZ* menu, const TextFieldUndo* other) const;

    // Sets the destination of a field position (a borrower field key, or empty for none).
    void SetDestination(qint64 row, const QString& destination);
    // The caption the "Map To" cell of a row shows.
    QString DestinationCaption(qint64 row) const;

    void btnImport_Action();
    void btnImportStop_Action();
    void tmrCheckThreadFinished_Action();

    // Tests make the import thread of their choice; unset, a ThreadImportGeneral.
    static std::function<std::unique_ptr<ThreadImportGeneral>()>& ThreadFactoryForTests();

    // ---- state ----
    QStringList xFieldAssignedDestinations;
    QList<GenericImportRecord> xLoadedRecords;
    QString sFileData;
    FolderItem FWorkingFile;
    bool assigningValues = false;
    std::unique_ptr<ThreadImportGeneral> xThreadImportText;

    // ---- controls ----
    QStackedWidget* panMain = nullptr;
    QLabel* lblBigInfo5 = nullptr;
    // The record browser, and its list and bar segments.
    ImportRecordBrowser* RecordBrowser = nullptr;
    SidebarListbox* lstFileData = nullptr;
    UtilityButtonBar* btnRecordBrowserPrevious = nullptr;
    UtilityButtonBar* cvsRecordBrowser = nullptr;
    UtilityButtonBar* btnRecordBrowserNext = nullptr;
    QCheckBox* chkImportSingle = nullptr;
    QPushButton* btnImportChoose = nullptr;
    QPushButton* btnAdvanced = nullptr;
    QPushButton* btnImport = nullptr;
    QLabel* lblBigText = nullptr;
    QProgressBar* progImporting = nullptr;
    QPushButton* btnImportStop = nullptr;
    PopupMenuQOZ* popEncoding = nullptr;
    PopupMenuQOZ* popTextFieldDelimiter = nullptr;
    TextFieldUndo* txtTextFieldDelimiter = nullptr;
    PopupMenuQOZ* popTextRecordDelimiter = nullptr;
    TextFieldUndo* txtTextRecordDelimiter = nullptr;
    QCheckBox* chkStripQuotes = nullptr;
    QPushButton* btnDone = nullptr;
    QTimer* tmrCheckThreadFinished = nullptr;

private:
    void btnImportChoose_Action();
    void popTextRecordDelimiter_Change();
    void popTextFieldDelimiter_Change();
    void popEncoding_Change();
    void finishImport();

    // The encoding row shown before the last change: shown again when the file could not be
    // read with the new one.
    int mEncodingRowShown = 0;
};
