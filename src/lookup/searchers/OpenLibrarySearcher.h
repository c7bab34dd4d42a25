#pragma once

#include "TK3Record.h"
#include "WebSearcherBase.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <memory>

// The client of the Open Library book search: one request per search (the first answer page),
// every hit a book record; the cover address is built from the hit's cover id. No key is needed.
class OpenLibrarySearcher : public WebSearcherBase
{
    Q_OBJECT

public:
    explicit OpenLibrarySearcher(QObject* parent = nullptr);

    qint64 LastRequestType = 0; // 0 search, 1 picture
    QList<std::shared_ptr<TK3Record>> SearchResults;
    qint64 LastRequestGetImagePos = 0;
    QStringList SearchResultsImageURLs;

    // The query goes quoted under the key ("q" for text, "isbn" for an ISBN).
    virtual void Search(const QString& key, const QString& query, qint64 page);
    virtual void GetImage(qint64 index);
    void MakeRequest(qint64 kind, QStringList keys, QStringList values, qint64 page);

signals:
    void OpenLibraryError(const QString& errorName, const QString& message);
    void SearchComplete();
    void DownloadComplete();

protected:
    void Event_ContentReceived(const QString& address, qint64 status, const QString& content) override;
    void ParseProductSearch(const QJsonObject& answer);
};
