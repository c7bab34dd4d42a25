#pragma once

#include "ExportKindBoxes.h"
#include "ExportPaneQOZ.h"
#include "ThreadExportDorrisan.h"

#include "LibraryContents.h"

#include <memory>

class ExportHost;
class QCheckBox;
class QPushButton;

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
    ThreadQOZ* ExportThread() const override { return xThreadExport.get(); }

    // The items an export writes, in order: the candidates of a kind whose setting is on, trashed
    // ones left out.
    static QList<LibraryContents::ItemPtr> CollectItems(const QList<LibraryContents::ItemPtr>& candidates);

    void btnExport_Action();

    bool assigning_values = false;
    std::unique_ptr<ThreadExportDorrisan> xThreadExport;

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

protected:
    void ReleaseExportThread() override { xThreadExport.reset(); }

private:
    struct SettingBox {
        QCheckBox* box;
        const char* key;
    };
    // The options, in the order ConfigureControls loads them (the kinds after them).
    QList<SettingBox> settingBoxes() const;

    ExportKindBoxes mKinds;
};
