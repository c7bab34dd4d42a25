#pragma once

#include "TK3Record.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTimer;
class WebFinderAmazon;
class WebFinderBestBuy;
class WebFinderGoodReads;
class WebFinderGoogleBooks;
class WebFinderOMDB;
class WebFinderOpenLibrary;
class WebFinderQuorvel;
class WebFinderWalmart;
class WebFinderXMLRPC;

// The online lookup coordinator of one lookup window. LookupItem creates one adapter per search
// text and enabled service (for Amazon one per enabled region), runs them strictly one at a time
// in a fixed service order, polls the running one every 50 ms (TimerRun) and collects the hits in
// FoundItem. It reports through StatusUpdate (StatusMessage changed), LookupProgress (hits were
// added, or the lookup ended) and LookupComplete (the lookup ended or was halted), all raised on
// the main thread and synchronously.
//
// The coordinator has no time-out of its own: each adapter ends through its client's time-out. An
// adapter that is dropped (its list is done, the lookup is halted or the coordinator goes) is cut
// off from its connection and deleted later, never inside one of its own handlers, and nothing of
// its request reaches the coordinator afterwards.
class TK3WebFinderQOZ : public QObject
{
    Q_OBJECT

public:
    // The service codes of CurrentState.
    enum State : qint64 {
        StateNone = 0,
        StateAmazon = 1,
        StateBestBuy = 3,
        StateQuorvel = 4,
        StateUPCDatabase = 5,
        StateOpenLibrary = 6,
        StateGoogleBooks = 7,
        StateGoodReads = 8,
        StateWalmart = 9,
        StateOMDB = 10,
    };
    // The poll period in milliseconds.
    static constexpr int kPollInterval = 50;

    explicit TK3WebFinderQOZ(QObject* parent = nullptr);
    ~TK3WebFinderQOZ() override;

    // Starts a lookup of each text with the scope at the same index ("ISBN", "UPC", "EAN", or any
    // other text, the empty one included, for keywords). False, with nothing changed, while a
    // lookup runs, for no text, or when the two lists differ in length.
    virtual bool LookupItem(const QStringList& searchStrings, const QStringList& searchScopes);
    // One poll of the running adapter: harvests it once it has completed and starts the next.
    virtual void TimerRun();
    // Halts a running lookup (harmless when none runs): "Halted", then StatusUpdate,
    // LookupProgress and LookupComplete. The hits collected so far stay in FoundItem.
    virtual void StopNow();

    // Starts the next adapter in the service order, or ends the lookup when none is left.
    void SearchNext();
    // Stops the polling and drops every adapter.
    void Reset();

    QList<std::shared_ptr<TK3Record>> FoundItem;
    QString StatusMessage;
    // The status text of the last failure of a service in this lookup ("<service> Error: <reason>"),
    // kept so that a lookup that ends without a hit can say why; empty while none has failed. An
    // answer without hits is no failure.
    QString LastFailure;
    bool CurrentlySearching = false;
    qint64 CurrentState = StateNone;
    qint64 CurrentSocketIndex = 0;

    QList<WebFinderXMLRPC*> xClientRPC;
    QList<WebFinderAmazon*> xClientAmazon;
    QList<WebFinderQuorvel*> xClientQuorvel;
    QList<WebFinderBestBuy*> xClientBestBuy;
    QList<WebFinderOpenLibrary*> xClientOpenLibrary;
    QList<WebFinderGoogleBooks*> xClientGoogleBooks;
    QList<WebFinderGoodReads*> xClientGoodReads;
    QList<WebFinderWalmart*> xClientWalmart;
    QList<WebFinderOMDB*> xClientOMDB;

    QTimer* xCheckResults() const { return mTimer; }

    // Called on every adapter right after it is made, before its search begins: tests shorten the
    // time-outs and give the TLS settings of their own servers here.
    std::function<void(QObject* adapter)> AdapterCreatedQOZ;

signals:
    void LookupComplete();
    void StatusUpdate();
    void LookupProgress();

private:
    void setStatus(const QString& message);
    // Shows the text as the status and writes it into the debug log.
    void logStatus(const QString& text);
    // The same for a failure of a service, kept as LastFailure.
    void reportFailure(const QString& text);
    // Appends the hits of one adapter, leaving out the untitled ones; true when any was appended.
    bool appendHits(const QList<std::shared_ptr<TK3Record>>& hits);
    template <class Adapter>
    void harvest(Adapter* adapter, bool Adapter::*hadErrors, QString Adapter::*errorMessage, const char* prefix,
                 bool disconnectOnError);
    void harvestAmazon(WebFinderAmazon* adapter);
    void harvestUPCDatabase(WebFinderXMLRPC* adapter);
    void endLookup();
    void prepare(QObject* adapter);

    QTimer* mTimer = nullptr;
};
