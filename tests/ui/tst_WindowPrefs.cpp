#include "CoreBasicUIPrefs.h"
#include "CorePreferences.h"
#include "CrossToolbarQOZ.h"
#include "ScratchPreferences.h"
#include "WindowQOZ.h"

#include <QtTest>

#include <memory>

namespace {

class PrefsWindow : public WindowQOZ
{
public:
    bool minimized = false;
    bool IsMinimizedQOZ() const override { return minimized; }
};

} // namespace

class tst_WindowPrefs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void roundTrip();
    void minimisedKeepsEarlierGeometry();
    void minimisedWithNothingStored();
    void noToolbarAndFirstPage();
    void neverWrittenKey();
    void nilWindowStoresNothing();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
};

void tst_WindowPrefs::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    QVERIFY(prefs->isValid());
    CorePreferences::Load();
}

void tst_WindowPrefs::cleanup()
{
    prefs.reset();
}

void tst_WindowPrefs::roundTrip()
{
    PrefsWindow window;
    auto* toolbar = new CrossToolbarQOZ(&window);
    window.addToolBar(toolbar);
    toolbar->SetVisible(false);
    window.setGeometry(-20, 40, 640, 480);
    CoreBasicUI::SetPrefsValue(&window, QStringLiteral("WindowImport"), 3);
    const WindowPrefs prefs = CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowImport"));
    QCOMPARE(prefs.Left, QStringLiteral("-20"));
    QCOMPARE(prefs.Top, QStringLiteral("40"));
    QCOMPARE(prefs.Width, QStringLiteral("640"));
    QCOMPARE(prefs.Height, QStringLiteral("480"));
    QCOMPARE(prefs.ToolbarVisible, false);
    QCOMPARE(prefs.ToolbarViewMode, 0); // no display modes here: stored as 0
    QCOMPARE(prefs.ToolbarViewSize, 0);
    QCOMPARE(prefs.LastPanel, 3);
}

void tst_WindowPrefs::minimisedKeepsEarlierGeometry()
{
    PrefsWindow window;
    window.setGeometry(100, 120, 500, 400);
    CoreBasicUI::SetPrefsValue(&window, QStringLiteral("WindowExport"), 1);
    window.setGeometry(0, 0, 160, 100);
    window.minimized = true;
    CoreBasicUI::SetPrefsValue(&window, QStringLiteral("WindowExport"), 2);
    const WindowPrefs prefs = CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowExport"));
    QCOMPARE(prefs.Left, QStringLiteral("100"));
    QCOMPARE(prefs.Top, QStringLiteral("120"));
    QCOMPARE(prefs.Width, QStringLiteral("500"));
    QCOMPARE(prefs.Height, QStringLiteral("400"));
    QCOMPARE(prefs.LastPanel, 2);
}

void tst_WindowPrefs::minimisedWithNothingStored()
{
    PrefsWindow window;
    window.minimized = true;
    CoreBasicUI::SetPrefsValue(&window, QStringLiteral("WindowBorrowerDetails"), 0);
    const std::optional<Dictionary> stored = CorePreferences::GetPrefsDictionaryValue(QStringLiteral("WindowBorrowerDetails"));
    QVERIFY(stored.has_value());
    QCOMPARE(stored->value(QStringLiteral("Width")).toString(), QString());
    QCOMPARE(stored->value(QStringLiteral("Top")).toString(), QString());
}

void tst_WindowPrefs::noToolbarAndFirstPage()
{
    PrefsWindow window;
    auto* toolbar = new CrossToolbarQOZ(&window);
    window.addToolBar(toolbar);
    CoreBasicUI::SetPrefsValue(&window, QStringLiteral("WindowPreferences"), 4);
    PrefsWindow plain;
    CoreBasicUI::SetPrefsValue(&plain, QStringLiteral("WindowPreferences"), 0);
    const std::optional<Dictionary> stored = CorePreferences::GetPrefsDictionaryValue(QStringLiteral("WindowPreferences"));
    QVERIFY(stored.has_value());
    QVERIFY(!stored->contains(QStringLiteral("ToolbarVisible")));
    QVERIFY(!stored->contains(QStringLiteral("LastPanel")));
    const WindowPrefs prefs = CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowPreferences"));
    QCOMPARE(prefs.ToolbarViewSize, 1);
    QCOMPARE(prefs.ToolbarViewMode, 1);
    QCOMPARE(prefs.ToolbarVisible, true);
    QCOMPARE(prefs.LastPanel, 0);
}

void tst_WindowPrefs::neverWrittenKey()
{
    const WindowPrefs prefs = CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowWebFinder"));
    QCOMPARE(prefs.Top, QString());
    QCOMPARE(prefs.Height, QString());
    QCOMPARE(prefs.ToolbarVisible, true);
    QCOMPARE(prefs.LastPanel, 0);
}

void tst_WindowPrefs::nilWindowStoresNothing()
{
    CoreBasicUI::SetPrefsValue(nullptr, QStringLiteral("WindowInventoryManager"), 5);
    QVERIFY(!CorePreferences::GetPrefsDictionaryValue(QStringLiteral("WindowInventoryManager")).has_value());
}

QTEST_MAIN(tst_WindowPrefs)
#include "tst_WindowPrefs.moc"
