#include "TK3WebFinderQOZ.h"

#include "CorePreferences.h"
#include "Logging.h"
#include "WebFinderAmazon.h"
#include "WebFinderBestBuy.h"
#include "WebFinderGoodReads.h"
#include "WebFinderGoogleBooks.h"
#include "WebFinderOMDB.h"
#include "WebFinderOpenLibrary.h"
#include "WebFinderQuorvel.h"
#include "WebFinderWalmart.h"
#include "WebFinderXMLRPC.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <numeric>

namespace {

bool finderOn(const char* key)
{
    return CorePreferences::GetPrefsBoolValue(QString::fromLatin1(key));
}

bool finderUntitled(const std::shared_ptr<TK3Record>& hit)
{
    return !hit || hit->Title.trimmed().isEmpty();
}

// Cuts an adapter off from its connection and everything it would still report, then lets it go
// once the event loop is back: the caller may be running inside one of the adapter's handlers.
void finderRelease(HTTPSocketQOZ* adapter)
{
    adapter->disconnect();
    adapter->CloseQOZ();
    adapter->deleteLater();
}

void finderRelease(WebFinderXMLRPC* adapter)
{
    adapter->disconnect();
    adapter->Disconnect();
    adapter->deleteLater();
}

template <class Adapter>
void finderReleaseAll(QList<Adapter*>& list)
{
    const QList<Adapter*> dropped = list;
    list.clear();
    for (Adapter* adapter : dropped)
        finderRelease(adapter);
}

} // namespace


TK3WebFinderQOZ::TK3WebFinderQOZ(QObject* parent)
    : QObject(parent)
{
}

TK3WebFinderQOZ::~TK3WebFinderQOZ()
{
    Reset();
}

void TK3WebFinderQOZ::prepare(QObject* adapter)
{
    if (AdapterCreatedQOZ)
        AdapterCreatedQOZ(adapter);
}

bool TK3WebFinderQOZ::LookupItem(const QStringList& searchStrings, const QStringList& searchScopes)
{
    if (CurrentState != StateNone || searchStrings.isEmpty() || searchStrings.size() != searchScopes.size())
        return false;
    FoundItem.clear();
    LastFailure.clear();
    CurrentState = StateNone;
    StatusMessage = QStringLiteral("Initializing...");
    CurrentlySearching = true;
    Reset();

    static const struct {
        const char* key;
        const char* site;
    } regions[] = {{"WebFinderAmazonUnitedStates", "US"}, {"WebFinderAmazonUnitedKingdom", "UK"},
                   {"WebFinderAmazonGermany", "DE"},      {"WebFinderAmazonCanada", "CA"},
                   {"WebFinderAmazonFrance", "FR"},       {"WebFinderAmazonJapan", "JP"}};
    for (qsizetype i = 0; i < searchStrings.size(); ++i) {
        const QString& text = searchStrings.at(i);
        const QString& scope = searchScopes.at(i);
        for (const auto& region : regions) {
            if (!finderOn(region.key))
                continue;
            auto* adapter = new WebFinderAmazon(this);
            adapter->NextSearchString = text;
            adapter->NextSearchCategory = 0;
            adapter->NextSearchSite = QString::fromLatin1(region.site);
            adapter->NextSearchPageNum = 1;
            adapter->EnableBrowseNodes = true;
            adapter->NextSearchScope = scope;
            prepare(adapter);
            xClientAmazon.append(adapter);
        }
        auto add = [&](const char* key, auto& list, auto* adapter) {
            if (!finderOn(key)) {
                delete adapter;
                return;
            }
            adapter->setParent(this);
            adapter->NextSearchString = text;
            adapter->NextSearchScope = scope;
            prepare(adapter);
            list.append(adapter);
        };
        add("WebFinderOpenLibrary", xClientOpenLibrary, new WebFinderOpenLibrary);
        add("WebFinderGoogleBooks", xClientGoogleBooks, new WebFinderGoogleBooks);
        add("WebFinderGoodReads", xClientGoodReads, new WebFinderGoodReads);
        add("WebFinderWalmart", xClientWalmart, new WebFinderWalmart);
        add("WebFinderOMDB", xClientOMDB, new WebFinderOMDB);
        if (finderOn("WebFinderBestBuy")) {
            auto* adapter = new WebFinderBestBuy(this);
            adapter->NextSearchString = text;
            adapter->NextSearchPage = 1;
            adapter->NextSearchScope = scope;
            prepare(adapter);
            xClientBestBuy.append(adapter);
        }
        if (finderOn("WebFinderUPCDatabase")) {
            auto* adapter = new WebFinderXMLRPC(this);
            adapter->NextSearchString = text;
            adapter->NextSearchScope = scope;
            prepare(adapter);
            xClientRPC.append(adapter);
        }
    }
    CurrentSocketIndex = -1;
    // A fresh timer per lookup: a tick queued for the previous one can never reach this one.
    delete mTimer;
    mTimer = new QTimer(this);
    mTimer->setInterval(kPollInterval);
    mTimer->setSingleShot(false);
    connect(mTimer, &QTimer::timeout, this, &TK3WebFinderQOZ::TimerRun);
    mTimer->start();
    SearchNext();
    return true;
}

void TK3WebFinderQOZ::StopNow()
{
    Reset();
    StatusMessage = QStringLiteral("Halted");
    CurrentlySearching = false;
    emit StatusUpdate();
    emit LookupProgress();
    emit LookupComplete();
}

void TK3WebFinderQOZ::Reset()
{
    if (mTimer)
        mTimer->stop();
    finderReleaseAll(xClientAmazon);
    finderReleaseAll(xClientBestBuy);
    finderReleaseAll(xClientQuorvel);
    finderReleaseAll(xClientRPC);
    finderReleaseAll(xClientOpenLibrary);
    finderReleaseAll(xClientGoogleBooks);
    finderReleaseAll(xClientGoodReads);
    finderReleaseAll(xClientWalmart);
    finderReleaseAll(xClientOMDB);
    CurrentState = StateNone;
}

void TK3WebFinderQOZ::setStatus(const QString& message)
{
    StatusMessage = message;
    emit StatusUpdate();
}

// ---- sequencing ----

void TK3WebFinderQOZ::SearchNext()
{
    // One service list in the running order: its size, how to start its adapter at an index, its
    // state code and status texts, and how to drop its adapters.
    struct Service {
        std::function<qsizetype()> size;
        std::function<void(qsizetype)> begin;
        std::function<QString(qsizetype)> startText;
        qint64 state;
        const char* finished;
        std::function<void()> clear;
    };
    const auto fixed = [](const char* text) { return [text](qsizetype) { return QString::fromLatin1(text); }; };
    const Service services[] = {
        {[this] { return xClientAmazon.size(); }, [this](qsizetype i) { xClientAmazon.at(i)->BeginNextSearch(); },
         [this](qsizetype i) { return QStringLiteral("Searching Amazon (") + xClientAmazon.at(i)->NextSearchSite + QStringLiteral(")... "); },
         StateAmazon, "Amazon Finished.", [this] { finderReleaseAll(xClientAmazon); }},
        {[this] { return xClientBestBuy.size(); }, [this](qsizetype i) { xClientBestBuy.at(i)->BeginNextSearch(); },
         fixed("Searching BestBuy..."), StateBestBuy, "BestBuy Finished.", [this] { finderReleaseAll(xClientBestBuy); }},
        {[this] { return xClientQuorvel.size(); }, [this](qsizetype i) { xClientQuorvel.at(i)->BeginNextSearch(); },
         fixed("Searching Quorvel..."), StateQuorvel, "Quorvel Finished.", [this] { finderReleaseAll(xClientQuorvel); }},
        {[this] { return xClientRPC.size(); }, [this](qsizetype i) { xClientRPC.at(i)->BeginNextSearch(); },
         fixed("Searching UPCDatabase..."), StateUPCDatabase, "RPC Finished.", [this] { finderReleaseAll(xClientRPC); }},
        {[this] { return xClientGoogleBooks.size(); }, [this](qsizetype i) { xClientGoogleBooks.at(i)->BeginNextSearch(); },
         fixed("Searching Google Books..."), StateGoogleBooks, "Google Books Finished.",
         [this] { finderReleaseAll(xClientGoogleBooks); }},
        {[this] { return xClientOMDB.size(); }, [this](qsizetype i) { xClientOMDB.at(i)->BeginNextSearch(); },
         fixed("Searching OMDB..."), StateOMDB, "OMDB Finished.", [this] { finderReleaseAll(xClientOMDB); }},
        {[this] { return xClientWalmart.size(); }, [this](qsizetype i) { xClientWalmart.at(i)->BeginNextSearch(); },
         fixed("Searching Walmart..."), StateWalmart, "Walmart Finished.", [this] { finderReleaseAll(xClientWalmart); }},
        {[this] { return xClientGoodReads.size(); }, [this](qsizetype i) { xClientGoodReads.at(i)->BeginNextSearch(); },
         fixed("Searching Good Reads..."), StateGoodReads, "Good Reads Finished.",
         [this] { finderReleaseAll(xClientGoodReads); }},
        {[this] { return xClientOpenLibrary.size(); }, [this](qsizetype i) { xClientOpenLibrary.at(i)->BeginNextSearch(); },
         fixed("Searching Open Library..."), StateOpenLibrary, "Open Library Finished.",
         [this] { finderReleaseAll(xClientOpenLibrary); }},
    };
    for (const Service& service : services) {
        const qsizetype size = service.size();
        if (size == 0)
            continue;
        if (CurrentSocketIndex >= size - 1) {
            service.clear();
            CurrentState = StateNone;
            setStatus(QString::fromLatin1(service.finished));
            CurrentSocketIndex = -1;
            SearchNext();
            return;
        }
        const qsizetype next = CurrentSocketIndex + 1;
        setStatus(service.startText(next));
        // The status handler may have halted the lookup meanwhile.
        if (service.size() <= next)
            return;
        CurrentSocketIndex = next;
        CurrentState = service.state;
        service.begin(next);
        return;
    }
    endLookup();
}

void TK3WebFinderQOZ::endLookup()
{
    FoundItem.erase(std::remove_if(FoundItem.begin(), FoundItem.end(), finderUntitled), FoundItem.end());
    if (finderOn("WebFinderSortAlphabetically")) {
        std::stable_sort(FoundItem.begin(), FoundItem.end(),
                         [](const std::shared_ptr<TK3Record>& a, const std::shared_ptr<TK3Record>& b) {
                             return a->Title.compare(b->Title, Qt::CaseInsensitive) < 0;
                         });
    }
    Reset();
    StatusMessage = QStringLiteral("Lookup complete.");
    CurrentlySearching = false;
    emit StatusUpdate();
    emit LookupProgress();
    emit LookupComplete();
}

// ---- harvesting ----

void TK3WebFinderQOZ::logStatus(const QString& text)
{
    qCInfo(lcStackhaven).noquote() << text;
    setStatus(text);
}

void TK3WebFinderQOZ::reportFailure(const QString& text)
{
    LastFailure = text;
    logStatus(text);
}

bool TK3WebFinderQOZ::appendHits(const QList<std::shared_ptr<TK3Record>>& hits)
{
    // A hit without a title would stand in the list as an empty row until the lookup ends.
    bool any = false;
    for (const std::shared_ptr<TK3Record>& hit : hits) {
        if (finderUntitled(hit))
            continue;
        FoundItem.append(hit);
        any = true;
    }
    return any;
}

template <class Adapter>
void TK3WebFinderQOZ::harvest(Adapter* adapter, bool Adapter::*hadErrors, QString Adapter::*errorMessage,
                              const char* prefix, bool disconnectOnError)
{
    if (adapter->LikelyBusy) {
        if (disconnectOnError && adapter->*hadErrors)
            adapter->Disconnect();
        return;
    }
    if (!adapter->CompletedSearch)
        return;
    // A search whose later request failed (a further page, a detail) still holds what its earlier
    // requests read: those are found results all the same. One that failed on its first request
    // holds none.
    if (adapter->*hadErrors)
        reportFailure(QString::fromLatin1(prefix) + adapter->*errorMessage);
    if (appendHits(adapter->SearchResults))
        emit LookupProgress();
    SearchNext();
}

void TK3WebFinderQOZ::harvestAmazon(WebFinderAmazon* adapter)
{
    if (adapter->LikelyBusy) {
        if (!adapter->ErrorCodeString.isEmpty())
            adapter->Disconnect();
        return;
    }
    if (!adapter->CompletedSearch)
        return;
    if (!adapter->ErrorCodeString.isEmpty()) {
        reportFailure(QStringLiteral("Amazon Error: ") + adapter->ErrorMessage);
        SearchNext();
        return;
    }
    if (adapter->ReqKind != WSLamazon::kKeywords) {
        SearchNext();
        return;
    }
    if (adapter->Item.isEmpty()) {
        logStatus(QStringLiteral("Amazon No Results."));
        SearchNext();
        return;
    }
    QList<std::shared_ptr<TK3Record>> hits;
    for (const std::shared_ptr<WSLamazonItem>& item : adapter->Item) {
        if (item)
            hits.append(adapter->ConvertResult(*item));
    }
    if (appendHits(hits))
        emit LookupProgress();
    SearchNext();
}

void TK3WebFinderQOZ::harvestUPCDatabase(WebFinderXMLRPC* adapter)
{
    if (adapter->IsConnectionOpen() || !adapter->CompletedSearch)
        return;
    if (adapter->LocalErrorExisted) {
        reportFailure(QStringLiteral("UPCDatabase Error: ") + adapter->LocalErrorMessage);
        SearchNext();
        return;
    }
    if (!adapter->FoundResults.isEmpty() && appendHits(adapter->FoundResults))
        emit LookupProgress();
    SearchNext();
}

void TK3WebFinderQOZ::TimerRun()
{
    const qsizetype i = CurrentSocketIndex;
    // The adapter is held for the whole call: a handler that halts the lookup only schedules its
    // deletion.
    auto at = [i](const auto& list) { return (i >= 0 && i < list.size()) ? list.at(i) : nullptr; };
    switch (CurrentState) {
    case StateAmazon:
        if (WebFinderAmazon* adapter = at(xClientAmazon))
            harvestAmazon(adapter);
        return;
    case StateBestBuy:
        if (WebFinderBestBuy* adapter = at(xClientBestBuy))
            harvest(adapter, &WebFinderBestBuy::BestBuyHadErrors, &WebFinderBestBuy::BestBuyErrorMessage,
                    "BestBuy Error: ", true);
        return;
    case StateQuorvel:
        if (WebFinderQuorvel* adapter = at(xClientQuorvel)) {
            if (!adapter->LikelyBusy && adapter->CompletedSearch)
                SearchNext();
        }
        return;
    case StateUPCDatabase:
        if (WebFinderXMLRPC* adapter = at(xClientRPC))
            harvestUPCDatabase(adapter);
        return;
    case StateOpenLibrary:
        if (WebFinderOpenLibrary* adapter = at(xClientOpenLibrary))
            harvest(adapter, &WebFinderOpenLibrary::OpenLibraryHadErrors, &WebFinderOpenLibrary::OpenLibraryErrorMessage,
                    "Open Library Error: ", false);
        return;
    case StateGoogleBooks:
        if (WebFinderGoogleBooks* adapter = at(xClientGoogleBooks))
            harvest(adapter, &WebFinderGoogleBooks::GoogleBooksHadErrors,
                    &WebFinderGoogleBooks::GoogleBooksErrorMessage, "Google Books Error: ", false);
        return;
    case StateGoodReads:
        if (WebFinderGoodReads* adapter = at(xClientGoodReads))
            harvest(adapter, &WebFinderGoodReads::GoodReadsHadErrors, &WebFinderGoodReads::GoodReadsErrorMessage,
                    "Good Reads Error: ", false);
        return;
    case StateWalmart:
        if (WebFinderWalmart* adapter = at(xClientWalmart))
            harvest(adapter, &WebFinderWalmart::WalmartHadErrors, &WebFinderWalmart::WalmartErrorMessage,
                    "Walmart Error: ", false);
        return;
    case StateOMDB:
        if (WebFinderOMDB* adapter = at(xClientOMDB))
            harvest(adapter, &WebFinderOMDB::OMDBHadErrors, &WebFinderOMDB::OMDBErrorMessage, "OMDB Error: ", false);
        return;
    default:
        return;
    }
}
