#pragma once

#include "ImportWorkerPaneQOZ.h"

#include "FolderItem.h"

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class ThreadBrujiImport;

// The page of the import window for the stores of the Bookpedia, CDpedia, DVDpedia and Gamepedia
// programs: one box per store (enabled and ticked for each store found at its default place, with a
// Locate button for each one that is not), the two options "Import images" and "Ignore duplicates",
// and the import on a worker thread with its progress page. The six boxes keep their choice in the
// settings; loading the page writes none.
class ccImportPedia : public ImportWorkerPaneQOZ
{
    Q_OBJECT

public:
    explicit ccImportPedia(QWidget* parent = nullptr);
    ~ccImportPedia() override;

    void ConfigureControls() override;
    void UpdateControlStatus();

    // ---- state ----
    FolderItem BookpediaDB;
    FolderItem DVDpediaDB;
    FolderItem CDpediaDB;
    FolderItem GamepediaDB;
    bool assigning_values = false;

    // ---- controls (the progress page is the base's) ----
    QLabel* lblBrujiDetect = nullptr;
    QCheckBox* chkBookpedia = nullptr;
    QPushButton* btnLocateBook = nullptr;
    QPushButton* btnLocateCD = nullptr;
    QPushButton* btnLocateDVD = nullptr;
    QPushButton* btnLocateGame = nullptr;
    QCheckBox* chkCDpedia = nullptr;
    QCheckBox* chkDVDpedia = nullptr;
    QCheckBox* chkGamepedia = nullptr;
    QCheckBox* chkBrujiImages = nullptr;
    QPushButton* btnImportBruji = nullptr;
    QCheckBox* chkBrujiIgnoreDuplicates = nullptr;
    QFrame* Separator1 = nullptr;

    // ---- handlers ----
    void btnImportBruji_Action();

    // Tests make the import thread of their choice; unset, a ThreadBrujiImport.
    static std::function<std::unique_ptr<ThreadBrujiImport>()>& ThreadFactoryForTests();

    static QString NotDetectedText();
    static QString DetectedText();

protected:
    void TakeOver(ThreadQOZ& thread, ImportHost* host) override;
    // The items left out as duplicates, told even after an error.
    QString CompletionNote(const ThreadQOZ& thread) const override;

private:
    // One store row of the options page.
    struct StoreRow {
        QCheckBox* box;
        QPushButton* locate;
        FolderItem* file;
        const char* settingKey;
        const char* locateTitle;
    };
    QList<StoreRow> storeRows();
    void locate(const StoreRow& row);
};
