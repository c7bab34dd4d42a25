#pragma once

#include "HTTPSocketQOZ.h"
#include "SearcherHelpers.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// What the web searchers of the online lookup share about talking to their service: where the
// access key comes from, the time-out of a request, and a send that always ends in exactly one
// event (an answer, or Error: a request the connection refuses is raised as Error, never thrown,
// and LikelyBusy never stays set). Answers arrive at Event_ContentReceived and Event_FileReceived.
//
// Reading an answer is each searcher's own business; this class knows nothing of any service.
class WebSearcherBase : public HTTPSocketQOZ
{
    Q_OBJECT

public:
    explicit WebSearcherBase(QObject* parent = nullptr);

    // Where the access keys are read; by default from the settings.
    void SetKeyReader(SearcherHelpers::KeyReader reader);
    // The time-out of each request in seconds (60 unless changed).
    void SetRequestTimeOut(int seconds) { m_timeOutSeconds = seconds; }
    int RequestTimeOut() const { return m_timeOutSeconds; }

protected:
    QString ReadKey(const QString& settingName) const;
    // An asynchronous GET of the address over HTTPS.
    void SendGet(const QString& address);
    // The same, the answer written into a new temporary file named with the address's extension.
    void DownloadPicture(const QString& address);

    virtual void Event_ContentReceived(const QString& address, qint64 status, const QString& content) = 0;
    virtual void Event_FileReceived(const QString& address, qint64 status, const FolderItem& file);

    // A JSON value as text: texts as they are, numbers in plain digits, arrays their elements' texts
    // joined with ", ", an object as compact JSON; nothing for a missing value.
    static QString JsonText(const QJsonValue& value);
    // A JSON value as an integer: a number truncated, a text read as its number, else 0.
    static qint64 JsonInteger(const QJsonValue& value);
    // The content as a JSON object; false when it is no JSON object (an HTML error page, an empty
    // or cut-off body).
    static bool ParseJsonObject(const QString& content, QJsonObject& object);

    // The error names and messages of the failures every searcher reports alike.
    static QString StatusErrorName() { return QStringLiteral("errHTTPStatus"); }
    static QString InvalidAnswerName() { return QStringLiteral("errInvalidAnswer"); }
    static QString InvalidAnswerMessage() { return QStringLiteral("The answer of the service could not be read."); }

private:
    void send(const QString& address, const FolderItem* file);

    SearcherHelpers::KeyReader m_keyReader;
    int m_timeOutSeconds = 60;
};
