#pragma once

#include "ExportKindBoxes.h"
#include "ExportPaneQOZ.h"
#include "ThreadExportHTML.h"

#include "LibraryContents.h"

#include "FolderItem.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <memory>

class ExportHost;
class HelpButtonQOZ;
class PopupFolderMenuQOZ;
class PopupMenuQOZ;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class TextFieldUndo;

// The HTML page of the export window: the template (the user's installed ones, then the built-in
// ones), the kinds, scope, sort, items per page, picture quality and the browser option. Every
// choice is written to the settings at once; Export collects, filters and sorts the library's
// items and hands a snapshot of them to ThreadExportHTML. Templates are installed into the user's
// "HTML Templates" folder and previewed from here.
class ccExportHTML : public ExportPaneQOZ
{
    Q_OBJECT

public:
    explicit ccExportHTML(QWidget* parent = nullptr);
    ~ccExportHTML() override;

    void ConfigureControls() override;
    ThreadQOZ* ExportThread() const override { return xThreadExport.get(); }

    // The template list: valid sub-folders of the user's and the built-in "HTML Templates".
    void RefreshTemplates();
    void RequestInstallTemplate();
    void popHTMLTemplate_FileChanged();
    void popHTMLTemplate_SetupExtraMenuOptions();
    void popHTMLTemplate_CustomMenuItemSelected();

    // The items an export of library writes, in order: the candidates filtered by kind, trash and
    // the template's pages, sorted when the settings say so.
    static QList<LibraryContents::ItemPtr> CollectItems(const LibraryContents& library,
                                                        const QList<LibraryContents::ItemPtr>& candidates);
    // The items per index page the stored setting gives: its whole part, at least 1.
    static qint64 MaxItemsPerPageSetting();

    void btnExportHTML_Action();
    void cvsHelp_Action();

    // A yes-or-no question; true for Yes. Tests answer it; an empty function restores the dialog.
    using QuestionPresenter = std::function<bool(const QString& text)>;
    static QuestionPresenter SetQuestionPresenter(QuestionPresenter presenter);
    // The address of the manual's page for this pane (set by the application).
    static void SetHelpURLProvider(std::function<QUrl()> provider);

    bool assigning_values = false;
    std::unique_ptr<ThreadExportHTML> xThreadExport;

    PopupFolderMenuQOZ* popHTMLTemplate = nullptr;
    QCheckBox* chkSelectedOnly = nullptr;
    QCheckBox* chkSortAlphabetically = nullptr;
    PopupMenuQOZ* popExportHTMLSortBy = nullptr;
    TextFieldUndo* txtHTMLMaxItemsPage = nullptr;
    QSlider* sldCoverQuality = nullptr;
    QLabel* lblHTMLQuality = nullptr;
    QCheckBox* chkOpenBrowser = nullptr;
    QCheckBox* chkIncludeBooks = nullptr;
    QCheckBox* chkIncludeMovies = nullptr;
    QCheckBox* chkIncludeMusic = nullptr;
    QCheckBox* chkIncludeMiscellaneous = nullptr;
    QCheckBox* chkIncludeElectronics = nullptr;
    QCheckBox* chkIncludeSoftware = nullptr;
    QCheckBox* chkIncludeVideoGames = nullptr;
    QPushButton* btnExportHTML = nullptr;
    HelpButtonQOZ* cvsHelp = nullptr;

protected:
    // A completed run opens the gallery's main page when the settings ask for it.
    void RunEnded(const RunEnd& end) override;
    void ReleaseExportThread() override { xThreadExport.reset(); }

private:
    FolderItem chosenTemplateFolder() const;
    // Whether the export may write to destination: not over the template, and a folder holding
    // anything only after the user agreed. replace receives whether something there goes.
    bool confirmDestination(const FolderItem& destination, const FolderItem& templateFolder, bool& replace);

    ExportKindBoxes mKinds;
};
