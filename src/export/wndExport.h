#pragma once

#include "ToolbarPagesWindowQOZ.h"

#include <memory>

class CrossToolbarItemQOZ;
class ExportHost;
class ExportPaneQOZ;
class ccExportText;

// The export window of one library window: the Text, HTML and Dorrisan pages, switched by a
// toolbar. It exports nothing itself. It does not close while a page exports: a close request asks
// that export to stop and to close the window once it has ended. A page whose export finished
// closes the window only when no other page exports. The page shown last is kept under
// "WindowExport".
class wndExport : public ToolbarPagesWindowQOZ
{
    Q_OBJECT

public:
    explicit wndExport(QWidget* parent = nullptr);
    ~wndExport() override;

    // Creates, titles, sets up and shows the export window of a library window.
    static wndExport* OpenExportWindow(ExportHost& host, const QString& title);

    // The library window; none once it is gone.
    ExportHost* Host() const;
    void SetHost(ExportHost* host);

    void ConfigureControls();
    void ToolbarInitialize();
    // Shows page 0 Text, 1 HTML or 2 Dorrisan, highlights its button and reconfigures its page.
    void ChangeTitle(qint64 page);
    void xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item) override;

    ccExportText* myExportText = nullptr;
    ExportPaneQOZ* myExportHTML = nullptr;
    ExportPaneQOZ* myExportDorrisan = nullptr;

protected:
    // A page exports from its start until its end has been taken.
    bool PageRuns(int page) const override;
    bool CancelClose(bool appQuitting) override;
    void Close() override;

private:
    ExportHost* mHost = nullptr;
    // The pages configured since the window opened; only they are told that it closes.
    bool mPrepared[3] = {};
};
