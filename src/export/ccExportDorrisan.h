#pragma once

#include "ExportPaneQOZ.h"

#include "LibraryContents.h"

#include <memory>

class ExportHost;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class ThreadExportDorrisan;

// The Dorrisan page of the export window: the kinds to export and three options, each written to
// the settings as it changes; an export collects the library's items as the settings say and
// hands a snapshot of them, with the collections, to ThreadExportDorrisan.
class ccExportDorrisan : public ExportPaneQOZ
{
    Q_OBJECT

public:
    explicit ccExportDorrisan(QWidget* parent = nullptr);
    ~ccExportDorrisan() override;

    void ConfigureControls() override;
    ThreadQOZ* ExportThread() const override;

    // The items an export writes, in order: the candidates of a kind whose setting is on, trashed
    // ones left out.
    static QList<LibraryContents::ItemPtr> CollectItems(const QList<LibraryContents::ItemPtr>& candidates);

    void btnExport_Action();
    void btnImportStop_Action();
    void tmrCheckThreadFinished_Action();

    bool assigning_values = false;
    std::unique_ptr<ThreadExportDorrisan> xThreadExport;

    QStackedWidget* panMain = nullptr;
    QCheckBox* chkIncludeBooks = nullptr;
    QCheckBox* chkIncludeMovies = nullptr;
    QCheckBox* chkIncludeMusic = nullptr;
    QCheckBox* chkIncludeMiscellaneous = nullptr;
    QCheckBox* chkIncludeElectronics = nullptr;
    QCheckBox* chkIncludeSoftware = nullptr;
    QCheckBox* chkIncludeVideoGames = nullptr;
    QCheckBox* chkSelectedOnly = nullptr;
    QCheckBox* chkCollections = nullptr;
    QCheckBox* chkProductImages = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnImportStop = nullptr;
    QLabel* lblBigText = nullptr;
    QProgressBar* progImporting = nullptr;
    QTimer* tmrCheckThreadFinished = nullptr;

private:
    struct SettingBox {
        QCheckBox* box;
        const char* key;
    };
    // In the order ConfigureControls loads them.
    QList<SettingBox> settingBoxes() const;
    ExportHost* host() const;
};
