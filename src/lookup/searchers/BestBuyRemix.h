#pragma once

#include "TK3Record.h"
#include "WebSearcherBase.h"
#include "XMLNodeRef.h"

#include <QImage>
#include <QList>
#include <QStringList>

#include <memory>

// The client of the Best Buy products service. A search is a filter in the request path, the
// text as a quoted prefix pattern ("upc" or "name" = 'text*'); the key and the page are query
// parameters. Answers are XML: an "error" element is reported through BestBuyError, a product list
// is read into records (the product reader, BestBuyRemixProducts.cpp) and sets the page counters.
class BestBuyRemix : public WebSearcherBase
{
    Q_OBJECT

public:
    explicit BestBuyRemix(QObject* parent = nullptr);

    qint64 LastRequestType = 0; // 0 search, 1 picture
    QList<std::shared_ptr<TK3Record>> SearchResults;
    qint64 CurrentPage = 0;
    qint64 TotalPages = 0;
    qint64 ResultFrom = 0;
    qint64 ResultTo = 0;
    qint64 ResultTotal = 0;
    double LastQueryTime = 0;
    double LastTotalTime = 0;
    QString LastRequestURL;
    qint64 LastRequestGetImagePos = 0;
    QImage LastDownloadedImage; // null when there is none
    QStringList SearchResultsImageURLs;

    // Single quotes in the text are dropped: the pattern is quoted with them and the service
    // knows no escape.
    virtual void Search(const QString& field, const QString& text, qint64 page);
    virtual void GetImage(qint64 index);
    void MakeRequest(qint64 kind, const QStringList& keys, const QStringList& values, qint64 page);

signals:
    void BestBuyError(const QString& errorName, const QString& message);
    void SearchComplete();
    void DownloadComplete();

protected:
    void Event_ContentReceived(const QString& address, qint64 status, const QString& content) override;
    void Event_FileReceived(const QString& address, qint64 status, const FolderItem& file) override;

    // The product reader: sets the counters from the "products" element and appends one record per
    // product that has a title.
    void ParseProductSearch(const std::shared_ptr<pugi::xml_document>& document);
    // One "product" element as a record; null when it has no title.
    virtual std::shared_ptr<TK3Record> ReadProduct(const XMLNodeRef& product);
    static qint64 BestBuyType2TK3Type(const QString& productClass, const QString& type);

    // Reads a text as its leading number (0 when it has none).
    static double LeadingNumber(const QString& text);
};
