#pragma once

#include "FolderItem.h"

#include <QList>
#include <QTextBrowser>

// HTML viewer that shows a page the program holds in memory by writing it to a temporary ".html"
// file in the program's private temporary folder and loading that file. Every page file it wrote
// is removed when the viewer goes.
class HTMLViewerQOZ : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HTMLViewerQOZ(QWidget* parent = nullptr);
    ~HTMLViewerQOZ() override;

    // Shows the HTML text; failures are shown to the user in a message box.
    virtual void LoadTemporaryPageQOZ(const QString& html);

    QList<FolderItem> TemporaryPagesQOZ() const { return xLoadTempPages; }

protected:
    // The pages are written as UTF-8 and read back as UTF-8, whatever they declare.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QList<FolderItem> xLoadTempPages;
};
