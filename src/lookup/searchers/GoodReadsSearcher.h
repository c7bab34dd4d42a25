#pragma once

#include "TK3Record.h"
#include "WebSearcherBase.h"
#include "XMLData.h"

#include <QList>
#include <QStringList>

#include <memory>

// The client of the Goodreads book service. A search lists the matching books (title, author,
// picture, the service's book id); then one detail request per listed book, one after the other,
// adds its ISBNs, publisher, language and country. The search is complete after the last detail.
//
// Only ids made of digits are asked for, and at most MaxDetailRequests of them per search; the
// books beyond keep what the listing gave them.
class GoodReadsSearcher : public WebSearcherBase
{
    Q_OBJECT

public:
    explicit GoodReadsSearcher(QObject* parent = nullptr);

    static constexpr qsizetype MaxDetailRequests = 20;

    qint64 LastRequestType = 0; // 0 search, 1 picture, 2 book details
    QList<std::shared_ptr<TK3Record>> SearchResults;
    qint64 LastRequestGetImagePos = 0;
    QStringList SearchResultsImageURLs;
    QStringList goodreadsIDs; // beside SearchResults
    qint64 goodReadsIndex = 0; // position of the detail request in flight

    // The key argument is not used: the query always goes under "q".
    virtual void Search(const QString& key, const QString& query, qint64 page);
    virtual void GetImage(qint64 index);
    void MakeRequest(qint64 kind, QStringList keys, QStringList values, qint64 page);
    void MakeBookRequest(qint64 kind);

signals:
    void GoodReadsError(const QString& errorName, const QString& message);
    void SearchComplete();
    void DownloadComplete();

protected:
    void Event_ContentReceived(const QString& address, qint64 status, const QString& content) override;
    // False when the answer has no "search" with "results" in it.
    bool ParseProductSearch(const XMLData& document);
    void ParseBook(const XMLData& document);

private:
    QString baseAddress() const;
    // Sends the detail request of the next position that has a usable id, or completes the search.
    void requestNextDetails();

    qsizetype m_firstOfSearch = 0; // where this search's hits begin in the lists
    qsizetype m_detailsSent = 0;
};
