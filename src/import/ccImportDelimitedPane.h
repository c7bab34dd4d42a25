#pragma once

#include "GenericImportRecord.h"
#include "ImportRecordBrowser.h"
#include "ImportWorkerPaneQOZ.h"

#include "FolderItem.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class PopupMenuQOZ;
class QCheckBox;
class QLabel;
class QPushButton;
class SidebarListbox;
class ThreadGenericImporter;
class UtilityButtonBar;
class wndImportText_CustomField;

// The set-up and progress pages shared by the CSV and the text import pages: a file and its
// encoding, the kind of every new item, a record browser with one row per field of the record
// shown and the destination of each field position, and the import itself on a worker thread with
// its progress page. The two pages differ only in how a file becomes rows (LoadFile).
class ccImportDelimitedPane : public ImportWorkerPaneQOZ
{
    Q_OBJECT

public:
    // The number of field positions that can be given a destination.
    static constexpr qsizetype kDestinations = ImportRecordBrowser::kDestinations;

    ccImportDelimitedPane(QWidget* parent, const QString& headline, const QString& encodingCaption,
                          const QString& contentHeading, bool withAdvanced);
    ~ccImportDelimitedPane() override;

    void ConfigureControls() override;
    void PaneClosing() override;

    // Reads a file into rows; nothing changes when the file is null, unreadable or empty. True
    // when the file's rows were taken.
    virtual bool LoadFile(const FolderItem& file) = 0;
    // Shows record index (-1 or past the end: none) in the record browser.
    void ShowRecord(qint64 index);

    // ---- state ----
    QStringList xFieldAssignedNames;
    QList<GenericImportRecord> xBasicLoadedRecords;
    FolderItem FWorkingFile;
    bool assigning_values = false;

    // ---- controls (the progress page is the base's) ----
    QLabel* lblHeadline = nullptr;
    QPushButton* btnImportChoose = nullptr;
    PopupMenuQOZ* popEncoding = nullptr;
    PopupMenuQOZ* popItemType = nullptr;
    // The record browser, and its list and bar segments.
    ImportRecordBrowser* RecordBrowser = nullptr;
    SidebarListbox* lstData = nullptr;
    UtilityButtonBar* btnRecordBrowserPrevious = nullptr;
    UtilityButtonBar* cvsRecordBrowser = nullptr;
    UtilityButtonBar* btnRecordBrowserNext = nullptr;
    QCheckBox* chkImportSingle = nullptr;
    QPushButton* btnAdvanced = nullptr;
    QPushButton* btnImport = nullptr;

    // ---- handlers ----
    void btnImport_Action();
    void popItemType_Change();
    void popEncoding_Change();
    // Sets the destination of a field position (a field key, a custom name, or empty for none).
    void SetDestination(qint64 row, const QString& destination);
    // The caption the "Map To" cell of a row shows.
    QString DestinationCaption(qint64 row) const;

    // Tests make the import thread of their choice; unset, a ThreadGenericImporter.
    static std::function<std::unique_ptr<ThreadGenericImporter>()>& ThreadFactoryForTests();

protected:
    // The encoding chosen in popEncoding; empty for "Automatic".
    QByteArray ChosenEncoding() const;
    // Sets every destination to none.
    void ClearDestinations();
    virtual QString OpenDialogTitle() const = 0;
    void TakeOver(ThreadQOZ& thread, ImportHost* host) override;
    QString CompletionNote(const ThreadQOZ& thread) const override;

private:
    void btnImportChoose_Action();
    void chooseDestination(qint64 row, const QPoint& origin);
    void chooseCustomField(qint64 row);

    QList<QPointer<wndImportText_CustomField>> mCustomFieldDialogs;
    // The encoding row shown before the last change: shown again when the file could not be
    // read with the new one.
    int mEncodingRowShown = 0;
};
