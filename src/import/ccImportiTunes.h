#pragma once

#include "ImportWorkerPaneQOZ.h"

#include "FolderItem.h"

#include <functional>
#include <memory>

class AlertCanvas;
class QCheckBox;
class QFrame;
class ThreadTunesImport;

// The iTunes page of the import window: finds the music library file that iTunes shares with other
// programs ("iTunes Music Library.xml" in the "iTunes" folder of the user's Music folder), says
// when it is missing and lets the user locate it, holds the duplicate option, and imports the
// file's albums on a ThreadTunesImport.
class ccImportiTunes : public ImportWorkerPaneQOZ
{
    Q_OBJECT

public:
    explicit ccImportiTunes(QWidget* parent = nullptr);
    ~ccImportiTunes() override;

    void ConfigureControls() override;

    // The library file: found by ConfigureControls or located by the user; kept once set.
    FolderItem TunesDB;
    bool assigning_values = false;

    QCheckBox* chkTunesIgnoreDuplicates = nullptr;
    QPushButton* btnLocateTunes = nullptr;
    QCheckBox* chkTunesImportImages = nullptr;
    QLabel* lblSmallInfo = nullptr;
    QPushButton* btnImportTunes = nullptr;
    AlertCanvas* cvsTunesAlert = nullptr;
    AlertCanvas* cvsTunesXMLAlert = nullptr;
    QLabel* lblXMLInfo = nullptr;
    QFrame* sepTunes = nullptr;

    void chkTunesIgnoreDuplicates_Action();
    void chkTunesImportImages_Action();
    void btnLocateTunes_Action();
    void btnImportTunes_Action();

    // The import thread; tests make one of their own, unset a ThreadTunesImport.
    static std::function<std::unique_ptr<ThreadTunesImport>()>& ThreadFactoryForTests();

protected:
    void TakeOver(ThreadQOZ& thread, ImportHost* host) override;
    QString CompletionNote(const ThreadQOZ& thread) const override;
};
