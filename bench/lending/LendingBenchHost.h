#pragma once

// What the lending benches share: a stand-in for the library window over a real document, and
// for the scanning benches a camera that is not there and the scanning settings that leave
// nothing but the matching and the log (no item windows, no lookups, no new items, no overlay).
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "InventoryCameraSource.h"
#include "LendingHost.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "SpeechQOZ.h"

#include <QStandardPaths>
#include <QWidget>

class LendingBenchHost : public QWidget, public LendingHost
{
public:
    LibraryDocument doc;
    int massiveUpdates = 0;
    QWidget* LendingHostWindow() override { return this; }
    LibraryDocument& LendingLibrary() override { return doc; }
    void LendingMassiveUpdate(bool, bool, bool) override { ++massiveUpdates; }
    void LendingSetContentsChanged(bool) override {}
    void LendingReturn(const QStringList&, const QStringList&, const QString&) override {}
    void LendingEditLoans(const QStringList&) override {}
    void LendingBorrowerAdd() override {}
    qint64 LendingDocumentNumber() const override { return 1; }
};

class NoBenchCamera : public InventoryCameraSource
{
public:
    QStringList VideoInputs() override { return {}; }
    bool Start(const QString&) override { return false; }
    void Stop() override {}
    bool Running() const override { return false; }
    QImage CurrentFrame() override { return {}; }
};

// Settings of a test location, never the user's, with the product's defaults and scanning left
// to the matching and the log.
inline void SetUpScanBench()
{
    QStandardPaths::setTestModeEnabled(true);
    CorePreferences::Load();
    LocalPreferences::SetupLocalDefaults();
    CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
    SpeechQOZ::SetAvailabilityForTests(0);
    InventoryCameraSource::SetFactory([] { return std::make_unique<NoBenchCamera>(); });
    for (const char* key : {"InventoryExistsShowItemWindow", "InventoryNotExistsAddToLibrary", "InventoryFlashName"})
        CorePreferences::SetPrefsValue(QString::fromLatin1(key), false);
}
