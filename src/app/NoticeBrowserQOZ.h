#pragma once

#include <QTextBrowser>

// Shows HTML that came from the maker's server (release notes, notices) without loading anything
// from the network or the disk: pictures and style sheets it names stay empty, and a link never
// loads in place; an http or https link goes to the program's one opener, any other is ignored.
class NoticeBrowserQOZ : public QTextBrowser
{
    Q_OBJECT

public:
    explicit NoticeBrowserQOZ(QWidget* parent = nullptr);

    // Replaces the shown page; a page too large or too deeply nested to lay out is shown as its
    // plain text, cut short.
    void LoadTemporaryPageQOZ(const QString& html);

    QVariant loadResource(int type, const QUrl& name) override;

signals:
    // The link that was handed to the opener.
    void linkOpened(const QUrl& url);

private:
    void onAnchorClicked(const QUrl& url);
};
