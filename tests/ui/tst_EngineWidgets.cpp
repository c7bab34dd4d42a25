#include <QtTest>

#include "CoreAutoComplete.h"
#include "CorePreferences.h"
#include "DQXOverlayQOZ.h"
#include "EngineWidgets.h"
#include "LocalPreferences.h"
#include "ScratchPreferences.h"
#include "TK3Record.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

// The on-screen notice, the encodings menu, the new-item lookup and the editor's combo boxes.
class tst_EngineWidgets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noticeWindow();
    void noticeClosesOnTimer();
    void noticeClosesOnClick();
    void encodingsMenu();
    void searchOpensNewFinder();
    void searchReusesOpenFinder();
    void populateComboBox();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> m_prefs;
};

namespace {

class FakeFinder : public QWidget, public Engine::WebFinderWindow
{
public:
    int configured = 0;
    QString scope = QStringLiteral("ISBN");
    QString text = QStringLiteral("typed by the user");
    void ConfigureControls() override { ++configured; }
    void SetCurrentSearchProvider(const QString& s) override { scope = s; }
    void SetSearchText(const QString& t) override { text = t; }
};

class FakeEditor : public QWidget, public CoreAutoComplete::ItemEditorContext
{
public:
    QList<std::shared_ptr<TK3Record>> items;
    qint64 EditedRecordType() const override { return TK3Record::KindMovie; }
    QList<std::shared_ptr<TK3Record>> LibraryItems() const override { return items; }
    QString DisplayValueOneLine(const TK3Record& item, const QString&) const override { return item.Genre; }
};

} // namespace

void tst_EngineWidgets::init()
{
    m_prefs = std::make_unique<TestSupport::ScratchPreferences>();
    LocalPreferences::InstallPreferencesHooks();
    CoreAutoComplete::SetupDefaults();
    CorePreferences::Load();
}

void tst_EngineWidgets::cleanup()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        delete window;
    Engine::SetWebFinderFactory({});
    m_prefs.reset();
}

void tst_EngineWidgets::noticeWindow()
{
    QWidget current;
    current.show();
    current.activateWindow();
    Engine::ShowHUD(QStringLiteral("Casablanca"));
    const QPointer<DQXOverlayQOZ> notice = Engine::LastHUD();
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QVERIFY(notice->isWindow());
    const Qt::WindowFlags flags = notice->windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(notice->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(notice->testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(notice->focusPolicy(), Qt::NoFocus);
    QVERIFY(!notice->isActiveWindow());
    QCOMPARE(notice->size(), notice->Image().size());
    // Centred on the main screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY(qAbs(notice->geometry().center().x() - screen.width() / 2) <= 1);
    QVERIFY(notice->tmrClose && notice->tmrClose->isSingleShot());
    QCOMPARE(notice->tmrClose->interval(), 3000);

    // A second notice shows over the first; each keeps its own timer.
    Engine::ShowHUD(QStringLiteral("Added"));
    QVERIFY(Engine::LastHUD() != notice);
    QVERIFY(notice->isVisible());
}

void tst_EngineWidgets::noticeClosesOnTimer()
{
    Engine::ShowHUD(QString());
    QPointer<DQXOverlayQOZ> notice = Engine::LastHUD();
    QVERIFY(notice);
    QVERIFY(notice->width() > 32);
    QTRY_VERIFY_WITH_TIMEOUT(notice.isNull(), 10000);
    QVERIFY(Engine::LastHUD().isNull());
}

void tst_EngineWidgets::noticeClosesOnClick()
{
    Engine::ShowHUD(QStringLiteral("Not in library"));
    QPointer<DQXOverlayQOZ> notice = Engine::LastHUD();
    QVERIFY(notice);
    QTest::mousePress(notice, Qt::LeftButton);
    QVERIFY(notice);
    QTest::mouseRelease(notice, Qt::LeftButton);
    QTRY_VERIFY(notice.isNull());
}

void tst_EngineWidgets::encodingsMenu()
{
    QComboBox menu;
    menu.addItem(QStringLiteral("Already there"));
    Engine::PopulateEncodings(&menu);
    QCOMPARE(menu.count(), 1 + 96);
    QCOMPARE(menu.itemText(1), QStringLiteral("Automatic"));
    QVERIFY(menu.itemData(1).toString().isEmpty());
    QCOMPARE(menu.itemData(2, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
    QCOMPARE(menu.itemText(3), QStringLiteral("System Default"));
    QCOMPARE(menu.itemData(16, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
    QCOMPARE(menu.itemText(96), QStringLiteral("Vietnamese (Windows)"));
    const int utf16le = menu.findText(QStringLiteral("Unicode (UTF-16LE)"));
    QCOMPARE(utf16le, 11);
    // The chosen row's encoding reads a little-endian file.
    QStringDecoder decoder(menu.itemData(utf16le).toString().toLatin1().constData());
    QVERIFY(decoder.isValid());
    QCOMPARE(QString(decoder.decode(QByteArray("h\0i\0", 4))), QStringLiteral("hi"));
    QCOMPARE(menu.currentIndex(), 0);
    // Filling again appends the whole list again.
    Engine::PopulateEncodings(&menu);
    QCOMPARE(menu.count(), 1 + 2 * 96);
}

void tst_EngineWidgets::searchOpensNewFinder()
{
    FakeFinder* made = nullptr;
    Engine::SetWebFinderFactory([&made]() {
        made = new FakeFinder;
        return made;
    });
    Engine::SearchForNewWebItem(QStringLiteral("0123456789012"), QStringLiteral("UPC"));
    QVERIFY(made);
    QCOMPARE(made->configured, 1);
    QVERIFY(made->isVisible());
    QCOMPARE(made->scope, QStringLiteral("UPC"));
    QCOMPARE(made->text, QStringLiteral("0123456789012"));
}

void tst_EngineWidgets::searchReusesOpenFinder()
{
    auto* open = new FakeFinder;
    open->show();
    int made = 0;
    Engine::SetWebFinderFactory([&made]() {
        ++made;
        return new FakeFinder;
    });
    // An empty text only brings the window forward; the user's scope and text stay.
    Engine::SearchForNewWebItem(QString(), QString());
    QCOMPARE(made, 0);
    QCOMPARE(open->scope, QStringLiteral("ISBN"));
    QCOMPARE(open->text, QStringLiteral("typed by the user"));
    Engine::SearchForNewWebItem(QStringLiteral("Casablanca"), QString());
    QCOMPARE(made, 0);
    QCOMPARE(open->scope, QString());
    QCOMPARE(open->text, QStringLiteral("Casablanca"));
}

void tst_EngineWidgets::populateComboBox()
{
    CorePreferences::SetPrefsValue(QStringLiteral("AutoCompleteUsingOtherItemValues"), true, false);
    FakeEditor editor;
    auto item = std::make_shared<TK3Record>(TK3Record::KindMovie);
    item->Genre = QStringLiteral("sci-fi");
    editor.items = {item};
    auto* layout = new QVBoxLayout(&editor);
    auto* combo = new QComboBox;
    combo->setEditable(true);
    layout->addWidget(combo);
    combo->setEditText(QStringLiteral("My own"));
    QSignalSpy changed(combo, &QComboBox::currentTextChanged);

    CoreAutoComplete::PopulateComboBox(combo, QStringLiteral("Movie Genres"), QStringLiteral("Genre"));
    QCOMPARE(combo->count(), 26);
    QCOMPARE(combo->findText(QStringLiteral("sci-fi"), Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0, true);
    QCOMPARE(combo->findText(QStringLiteral("Sci-Fi"), Qt::MatchFixedString | Qt::MatchCaseSensitive), -1);
    QCOMPARE(combo->itemText(0), QStringLiteral("Action"));
    QCOMPARE(combo->currentText(), QStringLiteral("My own"));
    QCOMPARE(changed.count(), 0);
}

QTEST_MAIN(tst_EngineWidgets)
#include "tst_EngineWidgets.moc"
