#pragma once

#include "TK3Record.h"
#include "WebSearcherBase.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <memory>

// The client of the OMDb movie search: one request per search, every match a movie record (or a
// miscellaneous one when the service does not call it a movie) with its poster address.
class OMDBSearcher : public WebSearcherBase
{
    Q_OBJECT

public:
    explicit OMDBSearcher(QObject* parent = nullptr);

    qint64 LastRequestType = 0; // 0 search, 1 picture
    QList<std::shared_ptr<TK3Record>> SearchResults;
    qint64 LastRequestGetImagePos = 0;
    QStringList SearchResultsImageURLs; // beside SearchResults, index for index

    virtual void Search(const QString& key, const QString& query, qint64 page);
    virtual void GetImage(qint64 index);
    void MakeRequest(qint64 kind, QStringList keys, QStringList values, qint64 page);

signals:
    void OMDBError(const QString& errorName, const QString& message);
    void SearchComplete();
    void DownloadComplete();

protected:
    void Event_ContentReceived(const QString& address, qint64 status, const QString& content) override;
    void ParseProductSearch(const QJsonObject& answer);
};
