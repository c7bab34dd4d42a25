#pragma once

#include "ImportWorkerPaneQOZ.h"

#include "FolderItem.h"

#include <QList>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class ThreadDeliciousImport;

// The Delicious Library page of the import window: the user locates the program's item store,
// chooses the kinds and extras to import through twelve settings, and starts, follows and stops
// the import. The page holds no import logic: the thread reads the store and the settings, and the
// end of an import is the import window's shared completion.
class ccImportDelicious : public ImportWorkerPaneQOZ
{
    Q_OBJECT

public:
    explicit ccImportDelicious(QWidget* parent = nullptr);
    ~ccImportDelicious() override;

    void ConfigureControls() override;
    // Shows whether a store file is known; Import is enabled exactly then.
    void SetFoundDL(bool found);

    // ---- state ----
    FolderItem DeliciousLibraryDB;
    bool assigning_values = false;

    // ---- controls (the progress page is the base's) ----
    QLabel* lblDLDetect = nullptr;
    QCheckBox* chkDLApparel = nullptr;
    QCheckBox* chkDLBooks = nullptr;
    QCheckBox* chkDLGadgets = nullptr;
    QCheckBox* chkDLMovies = nullptr;
    QCheckBox* chkDLMusic = nullptr;
    QCheckBox* chkDLSoftware = nullptr;
    QCheckBox* chkDLTools = nullptr;
    QCheckBox* chkDLToys = nullptr;
    QCheckBox* chkDLVideoGames = nullptr;
    QCheckBox* chkImages = nullptr;
    QCheckBox* chkDLImportDescriptions = nullptr;
    QCheckBox* chkDLIgnoreDuplicates = nullptr;
    QPushButton* btnLocateDLLibrary = nullptr;
    QPushButton* btnImportDL = nullptr;

    // ---- handlers ----
    void btnLocateDLLibrary_Action();
    void btnImportDL_Action();

    // The check boxes in the order of their settings, with each one's setting key.
    QList<std::pair<QCheckBox*, QString>> SettingBoxes() const;

    // Tests make the import thread of their choice; unset, a ThreadDeliciousImport.
    static std::function<std::unique_ptr<ThreadDeliciousImport>()>& ThreadFactoryForTests();

protected:
    void TakeOver(ThreadQOZ& thread, ImportHost* host) override;
    // The items left out as duplicates, told even after an error.
    QString CompletionNote(const ThreadQOZ& thread) const override;

private:
    void checkBoxAction(QCheckBox* box, const QString& key);
};
