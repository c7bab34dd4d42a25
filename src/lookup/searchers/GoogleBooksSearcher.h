#pragma once

#include "TK3Record.h"
#include "WebSearcherBase.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <memory>

// The client of the Google Books volume search: up to 40 volumes per search, each a book record
// with its authors, publisher, language, both ISBNs and cover address. The service needs no key.
class GoogleBooksSearcher : public WebSearcherBase
{
    Q_OBJECT

public:
    explicit GoogleBooksSearcher(QObject* parent = nullptr);

    qint64 LastRequestType = 0; // 0 search, 1 picture
    QList<std::shared_ptr<TK3Record>> SearchResults;
    qint64 LastRequestGetImagePos = 0;
    QStringList SearchResultsImageURLs;

    // The key argument is not used: the query always goes under "q".
    virtual void Search(const QString& key, const QString& query, qint64 page);
    virtual void GetImage(qint64 index);
    void MakeRequest(qint64 kind, QStringList keys, QStringList values, qint64 page);

signals:
    void GoogleBooksError(const QString& errorName, const QString& message);
    void SearchComplete();
    void DownloadComplete();

protected:
    void Event_ContentReceived(const QString& address, qint64 status, const QString& content) override;
    void ParseProductSearch(const QJsonObject& answer);
};
