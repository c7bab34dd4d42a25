#pragma once

#include "ExportKindBoxes.h"
#include "ExportPaneQOZ.h"
#include "ThreadExportText.h"

#include "LibraryContents.h"

#include <QList>
#include <QPointer>

#include <memory>

class ExportHost;
class PopupMenuQOZ;
class QCheckBox;
class QPushButton;
class SidebarListbox;
class UtilityButtonBar;
class wndExportText_Advanced;

// The text page of the export window: the kinds to export, four options, the ordered list of
// fields, the sort field and the delimiter dialog. Every choice is written to the settings at once;
// an export reads them, collects and filters the library's items, and hands a snapshot of them to
// ThreadExportText.
class ccExportText : public ExportPaneQOZ
{
    Q_OBJECT

public:
    explicit ccExportText(QWidget* parent = nullptr);
    ~ccExportText() override;

    void ConfigureControls() override;
    ThreadQOZ* ExportThread() const override { return xThreadExport.get(); }
    void PaneClosing() override;

    // Rebuilds the field list from the kind boxes and "ExportTextFields".
    void ReloadFieldsList();
    // Writes the keys of the ticked rows, in row order, to "ExportTextFields".
    void SaveCheckedFields();

    // The items an export of library writes, in order: the candidates (the selection, or every
    // item), filtered by kind, trash and open loans as the settings say, sorted when they say so.
    static QList<LibraryContents::ItemPtr> CollectItems(const LibraryContents& library,
                                                        const QList<LibraryContents::ItemPtr>& candidates);

    void btnExport_Action();
    void btnAdvanced_Action();
    void btnBarMenu_Action(qint64 x, qint64 y);
    // The three commands of the list menu: 0 "Check All", 1 "Uncheck All", 2 "Restore to Defaults".
    void ListMenuCommand(int command);

    bool assigning_values = false;
    std::unique_ptr<ThreadExportText> xThreadExport;

    SidebarListbox* lstFields = nullptr;
    UtilityButtonBar* btnBarSpacer = nullptr;
    UtilityButtonBar* btnBarMenu = nullptr;
    QCheckBox* chkIncludeBooks = nullptr;
    QCheckBox* chkIncludeMovies = nullptr;
    QCheckBox* chkIncludeMusic = nullptr;
    QCheckBox* chkIncludeMiscellaneousItems = nullptr;
    QCheckBox* chkIncludeElectronics = nullptr;
    QCheckBox* chkIncludeSoftware = nullptr;
    QCheckBox* chkIncludeVideoGames = nullptr;
    QCheckBox* chkSelectedItemsOnly = nullptr;
    QCheckBox* chkExcludeBorrowedItems = nullptr;
    QCheckBox* chkIncludeHeaderRow = nullptr;
    QCheckBox* chkAlphabetically = nullptr;
    PopupMenuQOZ* popExportTextSortBy = nullptr;
    QPushButton* btnAdvanced = nullptr;
    QPushButton* btnExport = nullptr;

protected:
    void ReleaseExportThread() override { xThreadExport.reset(); }

private:

    ExportKindBoxes mKinds;
    QList<QPointer<wndExportText_Advanced>> mAdvancedDialogs;
};
