#pragma once

#include "TK3Record.h"
#include "WebSearcherBase.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

// The client of the Walmart product search. The first request sends the text as a quoted phrase;
// the client then asks for further pages itself, by item position, while the position grows and
// stays below the service's total and 60, three pages at most. Every request is guarded by a
// single-shot timer (30 seconds): when it fires the request is dropped; on a later page the search
// completes with the pages read so far, on the first it fails with a time-out (WalmartError). Each
// search ends in exactly one SearchComplete, WalmartError or Error.
class WalmartSearcher : public WebSearcherBase
{
    Q_OBJECT

public:
    explicit WalmartSearcher(QObject* parent = nullptr);

    static constexpr int MaxPages = 3;

    qint64 LastRequestType = 0; // 0 search, 1 picture
    QList<std::shared_ptr<TK3Record>> SearchResults;
    qint64 LastRequestGetImagePos = 0;
    QStringList SearchResultsImageURLs;
    qint64 mTotalResults = -1;
    QString mOriginalQuery;

    virtual void Search(const QString& key, const QString& query, qint64 page);
    virtual void GetImage(qint64 index);

    // The time-out of the client's own timer, in milliseconds (30 000 unless changed).
    void SetAutoTimeOut(int milliseconds) { m_autoTimeOutMs = milliseconds; }

signals:
    void WalmartError(const QString& errorName, const QString& message);
    void SearchComplete();
    void DownloadComplete();

protected:
    void Event_ContentReceived(const QString& address, qint64 status, const QString& content) override;
    void Event_FileReceived(const QString& address, qint64 status, const FolderItem& file) override;
    void ConnectionError(const RuntimeException& error) override;

private:
    void MakeRequest(qint64 kind, QStringList keys, QStringList values, qint64 page);
    void ParseProductSearch(const QJsonObject& answer);
    void TimeOutHandler();
    void DoSearchCompletion();
    static qint64 TranslateWalmartType(const QString& name);
    // A product description (HTML, often with its markup escaped) as plain lines.
    static QString DescriptionToText(const QString& description);
    static qint64 GuessTypeBasedOnCategoryPath(const QString& path);
    void stopTimer();
    void dropTimer();
    void failSearch(const QString& errorName, const QString& message);

    QPointer<QTimer> mAutoTimeOutTimer;
    int m_autoTimeOutMs = 30000;
    int m_pagesSent = 0;
    qint64 m_lastStart = 0; // the position the last follow-up page asked for
    bool m_searching = false; // a search is under way and has not completed yet
};
