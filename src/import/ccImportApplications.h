#pragma once

#include "ImportWorkerPaneQOZ.h"

#include "FolderItem.h"

#include <QImage>
#include <QList>

#include <functional>
#include <memory>

class IconThemeLookup;
class QCheckBox;
class ThreadAppImport;

// The Applications page of the import window: says whether the folders of installed applications
// were found, holds the duplicate option, and imports the programs found there on a
// ThreadAppImport, fetching each program's icon when the items are taken over.
class ccImportApplications : public ImportWorkerPaneQOZ
{
    Q_OBJECT

public:
    explicit ccImportApplications(QWidget* parent = nullptr);
    ~ccImportApplications() override;

    void ConfigureControls() override;

    // The folders of installed applications that exist, as the last ConfigureControls found them.
    QList<FolderItem> AppsFolder;
    bool assigning_values = false;

    QLabel* lblAppsDetect = nullptr;
    QCheckBox* chkAppsIgnoreDuplicates = nullptr;
    QPushButton* btnImportApps = nullptr;

    void chkAppsIgnoreDuplicates_Action();
    void btnImportApps_Action();

    // The picture of an icon a desktop entry names, an absolute file path or an icon theme name,
    // read as ExtensionGraphics::ReadPictureFileQOZ reads a file and fitted within 32 x 32 (a smaller
    // one keeps its size). Main thread only. A null image when there is none.
    static QImage IconImage(const QString& icon);
    // The same, a theme name found by the lookup given (made once for the icons of an import).
    static QImage IconImage(const QString& icon, const IconThemeLookup& themes);

    // The import thread; tests make one of their own, unset a ThreadAppImport.
    static std::function<std::unique_ptr<ThreadAppImport>()>& ThreadFactoryForTests();

protected:
    void TakeOver(ThreadQOZ& thread, ImportHost* host) override;
    QString CompletionNote(const ThreadQOZ& thread) const override;
};
