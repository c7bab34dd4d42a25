#pragma once

#include "CorePreferences.h"
#include "HTTPSocketQOZ.h"
#include "LocalPreferences.h"
#include "ScratchPreferences.h"
#include "ServiceTestServer.h"
#include "WebFinderAmazon.h"
#include "WebFinderXMLRPC.h"
#include "WebSearcherBase.h"

#include <QStringList>

#include <memory>

// Settings of the test's own with the product defaults registered and loaded, every service
// pointed at the given server, and the test authority trusted by the web clients.
class LookupSettings
{
public:
    LookupSettings()
    {
        CorePreferences::SetLocalPreferencesHooks({&LocalPreferences::SetupLocalDefaults, {}, {}});
        CorePreferences::Load();
        HTTPSocketQOZ::SetExtraCaCertificates(ServiceTest::testAuthority());
    }

    void pointServicesAt(const QString& base)
    {
        for (const char* setting : {"WebFinderOMDBAddress", "WebFinderWalmartAddress", "WebFinderGoodReadsAddress",
                                    "WebFinderGoogleBooksAddress", "WebFinderOpenLibraryAddress",
                                    "WebFinderOpenLibraryCoverAddress", "WebFinderBestBuyAddress",
                                    "WebFinderUPCDatabaseAddress"})
            CorePreferences::SetPrefsValue(QString::fromLatin1(setting), base);
    }

    // Turns the named services on (their switches' names) and every other one off.
    static void enableOnly(const QStringList& services)
    {
        for (const char* key : {"WebFinderAmazonUnitedStates", "WebFinderAmazonUnitedKingdom", "WebFinderAmazonGermany",
                                "WebFinderAmazonCanada", "WebFinderAmazonFrance", "WebFinderAmazonJapan",
                                "WebFinderOpenLibrary", "WebFinderGoogleBooks", "WebFinderGoodReads", "WebFinderWalmart",
                                "WebFinderOMDB", "WebFinderBestBuy", "WebFinderUPCDatabase"})
            CorePreferences::SetPrefsValue(QString::fromLatin1(key), services.contains(QLatin1String(key)));
    }

private:
    TestSupport::ScratchPreferences m_scratch;
};

// The test's servers answer from the test's own thread, which a busy machine may leave unrun for
// a second or more: only a test that judges a silence (a server that never answers) gives its
// connections a short silence limit. Every other one keeps the program's own limits (a minute), which
// no busy machine reaches, so that it fails only on what it judges.
constexpr int kSilenceSeconds = 1;

// What a test does to each adapter of a lookup as it is made: the test authority for the UPC
// database, and the program's own time-outs.
inline void prepareTestAdapter(QObject* adapter)
{
    if (auto* rpc = qobject_cast<WebFinderXMLRPC*>(adapter))
        rpc->SetSslConfiguration(ServiceTest::trustingConfiguration());
}

// As prepareTestAdapter, for a lookup whose server goes silent: a request that is never answered
// fails after a second or two.
inline void prepareSilentTestAdapter(QObject* adapter)
{
    prepareTestAdapter(adapter);
    if (auto* rpc = qobject_cast<WebFinderXMLRPC*>(adapter))
        rpc->SetTimeOut(kSilenceSeconds * 1000);
    else if (auto* client = qobject_cast<WebFinderAmazon*>(adapter))
        client->SetTimeoutSeconds(2);
    else if (auto* searcher = qobject_cast<WebSearcherBase*>(adapter))
        searcher->SetRequestTimeOut(kSilenceSeconds);
}

// Runs one search of an adapter the way the lookup coordinator does (begin, then wait until it is
// complete and no longer busy), waits a little longer for stray events, and answers how many ending
// events (SearchComplete, the service's error event, the connection's Error) it raised.
template <class Adapter, class ErrorSignal>
int runSearch(Adapter& adapter, ErrorSignal errorSignal, const QString& text, const QString& scope)
{
    auto endings = std::make_shared<int>(0);
    const QMetaObject::Connection done = QObject::connect(&adapter, &Adapter::SearchComplete, &adapter, [endings] { ++*endings; });
    const QMetaObject::Connection failed =
        QObject::connect(&adapter, errorSignal, &adapter, [endings](const QString&, const QString&) { ++*endings; });
    const QMetaObject::Connection broken =
        QObject::connect(&adapter, &HTTPSocketQOZ::Error, &adapter, [endings](const RuntimeException&) { ++*endings; });
    adapter.NextSearchString = text;
    adapter.NextSearchScope = scope;
    adapter.BeginNextSearch();
    ServiceTest::waitFor([&] { return adapter.CompletedSearch && !adapter.LikelyBusy; });
    ServiceTest::settle(150);
    QObject::disconnect(done);
    QObject::disconnect(failed);
    QObject::disconnect(broken);
    return *endings;
}
