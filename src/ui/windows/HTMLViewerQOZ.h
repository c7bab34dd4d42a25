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

    // Shows the HTML text (as plain text when it is beyond the layout bounds below); failures are
    // shown to the user in a message box.
    virtual void LoadTemporaryPageQOZ(const QString& html);

    QList<FolderItem> TemporaryPagesQOZ() const { return xLoadTempPages; }

    // Rich-text layout costs grow steeply with nesting (each level of nested tables about doubles
    // it) and with size, and very deep nesting overflows the stack. HTML from outside the program
    // is laid out only within these bounds; beyond them it is shown as plain text.
    static constexpr qsizetype kMaxLaidOutHtmlChars = 64 * 1024;
    static constexpr int kMaxElementDepth = 64;
    static constexpr int kMaxTableDepth = 6;
    static constexpr qsizetype kMaxPlainTextChars = 16 * 1024;
    // True when the HTML is within the size and nesting bounds above.
    static bool IsWithinLayoutBoundsQOZ(const QString& html);
    // The HTML's text without tags, cut to kMaxPlainTextChars (a cut is marked with an ellipsis).
    static QString PlainTextExcerptQOZ(const QString& html);
    // Shows the HTML in the browser as rich text when it is within the bounds, else its plain-text
    // excerpt. True when it was shown as rich text.
    static bool SetBoundedHtmlQOZ(QTextBrowser* browser, const QString& html);

protected:
    // The pages are written as UTF-8 and read back as UTF-8, whatever they declare.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QList<FolderItem> xLoadTempPages;
};
