#pragma once

#include "ToolbarPagesWindowQOZ.h"

#include <QList>

#include <memory>

class CrossToolbarItemQOZ;
class ImportHost;
class ImportPaneQOZ;
class TK3Record;
class ccImportCSV;
class ccImportText;

// The import window of one library window: the six import sources as pages, switched by a toolbar
// of six buttons. It imports nothing itself; each page hands its new items to the library window.
// It does not close while a page imports: a close request asks that import to stop and to close
// the window once it has ended. A page whose import finished closes the window only when no other
// page imports. The page shown last is kept under "WindowImport".
class wndImport : public ToolbarPagesWindowQOZ
{
    Q_OBJECT

public:
    explicit wndImport(QWidget* parent = nullptr);
    ~wndImport() override;

    // Creates, titles, sets up and shows the import window of a library window.
    static wndImport* OpenImportWindow(ImportHost& host, const QString& title);

    // The library window; none once it is gone.
    ImportHost* Host() const;
    void SetHost(ImportHost* host);

    // Builds the toolbar and shows the source shown last.
    void ConfigureControls();
    void ToolbarInitialize();
    // Selects a source (0 to 5): highlights its button, reconfigures its page and shows it.
    void ChangeTitle(qint64 index);
    void xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item) override;

    // The end of every item import, once its thread has stopped: when it made items, the library's
    // "Last Import" marks move to them, each gets a new ID and goes into the document, the views
    // refresh and the document is marked changed. An import that made nothing changes nothing.
    static void CompleteItemImport(ImportHost* host, const QList<std::shared_ptr<TK3Record>>& newRecords);

    ImportPaneQOZ* myImportDelicious = nullptr;
    ImportPaneQOZ* myImportPedia = nullptr;
    ImportPaneQOZ* myImportiTunes = nullptr;
    ImportPaneQOZ* myImportApplications = nullptr;
    ccImportCSV* myImportCSV = nullptr;
    ccImportText* myImportText = nullptr;

protected:
    // A page imports from its start until its end has been taken.
    bool PageRuns(int index) const override;
    bool CancelClose(bool appQuitting) override;
    void Close() override;

private:
    ImportHost* mHost = nullptr;
};
