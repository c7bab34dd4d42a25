#pragma once

#include "CorePreferences.h"
#include "HTTPSocketQOZ.h"
#include "LocalPreferences.h"
#include "ScratchPreferences.h"
#include "ServiceTestServer.h"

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

private:
    TestSupport::ScratchPreferences m_scratch;
};
