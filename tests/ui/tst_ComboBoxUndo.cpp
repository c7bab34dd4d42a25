#include "ComboBoxUndo.h"
#include "SpeechQOZ.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QAction* findItem(QMenu* menu, const QString& caption)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == caption)
            return action;
        if (action->menu()) {
            if (QAction* inner = findItem(action->menu(), caption))
                return inner;
        }
    }
    return nullptr;
}

bool itemEnabled(ComboBoxUndo& combo, const QString& caption)
{
    QMenu menu;
    combo.PopulateBase(&menu);
    QAction* item = findItem(&menu, caption);
    return item && item->isEnabled();
}

void choose(ComboBoxUndo& combo, const QString& caption)
{
    QMenu menu;
    combo.PopulateBase(&menu);
    combo.HandleItem(findItem(&menu, caption));
}

// A change the holder was not told of (signals held back while it happened), then committed.
void commitUnreported(ComboBoxUndo& combo, const QString& text)
{
    {
        const QSignalBlocker blocker(&combo);
        combo.setEditText(text);
    }
    combo.ForceCheckTextChanged();
}

void grabTo(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("STACKHAVEN_GRAB_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class tst_ComboBoxUndo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reportedChangesAreNotRecorded();
    void forcedCheckRecordsAndReportsOnce();
    void undoSteps();
    void clipboardItems();
    void selectAllAndSpeechEnabling();
    void focusLossCommits();
    void rightClickFocusesAndSkipsMouseDown();
    void rowsKeepTextAndTag();
    void look();

private:
    QStringList spoken;
};

void tst_ComboBoxUndo::init()
{
    spoken.clear();
    SpeechQOZ::SetSpeakerForTests([this](const QString& text) { spoken.append(text); });
    QApplication::clipboard()->clear();
}

void tst_ComboBoxUndo::cleanup()
{
    SpeechQOZ::SetSpeakerForTests(nullptr);
}

void tst_ComboBoxUndo::reportedChangesAreNotRecorded()
{
    ComboBoxUndo combo;
    QSignalSpy changed(&combo, &ComboBoxUndo::TextChanged);
    combo.setEditText(QStringLiteral("Drama"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(combo.HistoryCountQOZ(), 1);
    // The text not yet committed is the step Undo takes back, to the newest entry, which stays; the
    // holder is told of the text put back.
    QVERIFY(itemEnabled(combo, QStringLiteral("Undo")));
    choose(combo, QStringLiteral("Undo"));
    QCOMPARE(combo.currentText(), QString());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(combo.HistoryCountQOZ(), 1);
    QVERIFY(!itemEnabled(combo, QStringLiteral("Undo")));
}

void tst_ComboBoxUndo::forcedCheckRecordsAndReportsOnce()
{
    ComboBoxUndo combo;
    QSignalSpy changed(&combo, &ComboBoxUndo::TextChanged);
    commitUnreported(combo, QStringLiteral("Comedy"));
    combo.ForceCheckTextChanged();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(combo.HistoryCountQOZ(), 2);
}

void tst_ComboBoxUndo::undoSteps()
{
    ComboBoxUndo combo;
    for (const char* text : {"one", "two"})
        commitUnreported(combo, QString::fromLatin1(text));
    QCOMPARE(combo.HistoryCountQOZ(), 3);
    choose(combo, QStringLiteral("Undo"));
    QCOMPARE(combo.currentText(), QStringLiteral("one"));
    QCOMPARE(combo.lineEdit()->cursorPosition(), 3);
    choose(combo, QStringLiteral("Undo"));
    QCOMPARE(combo.currentText(), QString());
    QVERIFY(!itemEnabled(combo, QStringLiteral("Undo")));
    choose(combo, QStringLiteral("Undo"));
    QCOMPARE(combo.currentText(), QString());
}

void tst_ComboBoxUndo::clipboardItems()
{
    ComboBoxUndo combo;
    combo.setEditText(QStringLiteral("Science Fiction"));
    combo.lineEdit()->setSelection(0, 8);
    choose(combo, QStringLiteral("Cut"));
    QCOMPARE(combo.currentText(), QStringLiteral("Fiction"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Science "));
    combo.lineEdit()->setSelection(0, 7);
    QApplication::clipboard()->setText(QStringLiteral("Fact"));
    choose(combo, QStringLiteral("Paste"));
    QCOMPARE(combo.currentText(), QStringLiteral("Fact"));
    QCOMPARE(combo.lineEdit()->selectedText(), QStringLiteral("Fact"));
    combo.lineEdit()->setSelection(1, 2);
    choose(combo, QStringLiteral("Delete"));
    QCOMPARE(combo.currentText(), QStringLiteral("Ft"));
    QCOMPARE(combo.lineEdit()->cursorPosition(), 1);
}

void tst_ComboBoxUndo::selectAllAndSpeechEnabling()
{
    ComboBoxUndo combo;
    QVERIFY(!itemEnabled(combo, QStringLiteral("Select All")));
    QVERIFY(!itemEnabled(combo, QStringLiteral("Start Speaking")));
    combo.setEditText(QStringLiteral("Jazz"));
    QVERIFY(itemEnabled(combo, QStringLiteral("Select All")));
    choose(combo, QStringLiteral("Select All"));
    QVERIFY(!itemEnabled(combo, QStringLiteral("Select All")));
    choose(combo, QStringLiteral("Start Speaking"));
    QCOMPARE(spoken, QStringList({"Jazz"}));
    SpeechQOZ::SetAvailabilityForTests(0);
    QVERIFY(!itemEnabled(combo, QStringLiteral("Start Speaking")));
    QVERIFY(!itemEnabled(combo, QStringLiteral("Stop Speaking")));
    SpeechQOZ::SetAvailabilityForTests(-1);
}

void tst_ComboBoxUndo::focusLossCommits()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* combo = new ComboBoxUndo;
    auto* other = new QLineEdit;
    layout->addWidget(combo);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    combo->setFocus();
    QSignalSpy got(combo, &ComboBoxUndo::GotFocus);
    QSignalSpy lost(combo, &ComboBoxUndo::LostFocus);
    QTRY_VERIFY(combo->hasFocus());
    QTest::keyClicks(combo, QStringLiteral("Rock"));
    QCOMPARE(combo->currentText(), QStringLiteral("Rock"));
    QCOMPARE(combo->HistoryCountQOZ(), 1); // typing reports, it does not record
    QSignalSpy changed(combo, &ComboBoxUndo::TextChanged);
    other->setFocus();
    QTRY_COMPARE(lost.count(), 1);
    // The text that stands when the focus leaves is one step of the history; typing reported
    // each change already, so the holder is not told again.
    QCOMPARE(combo->HistoryCountQOZ(), 2);
    QCOMPARE(changed.count(), 0);
    // Coming and going without typing adds nothing.
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    other->setFocus();
    QTRY_COMPARE(lost.count(), 2);
    QCOMPARE(combo->HistoryCountQOZ(), 2);
    // Ctrl+Z is the combo box's own undo, not Qt's: the whole text before the typing.
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    QTest::keySequence(combo, QKeySequence::Undo);
    QCOMPARE(combo->currentText(), QString());
    QCOMPARE(combo->HistoryCountQOZ(), 1);
}

void tst_ComboBoxUndo::rightClickFocusesAndSkipsMouseDown()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit;
    auto* combo = new ComboBoxUndo;
    layout->addWidget(other);
    layout->addWidget(combo);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    int mouseDowns = 0;
    combo->MouseDownHandler = [&](qint64, qint64) {
        ++mouseDowns;
        return false;
    };
    QTest::mousePress(combo->lineEdit(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_VERIFY(combo->hasFocus());
    QCOMPARE(mouseDowns, 0);
    QTest::mouseRelease(combo->lineEdit(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(mouseDowns, 1);

    combo->setEditText(QStringLiteral("abc"));
    bool sawMenu = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        sawMenu = true;
        grabTo(menu, QStringLiteral("ComboBoxUndo-menu"));
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), combo->lineEdit()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(combo->lineEdit(), &event);
    QVERIFY(sawMenu);
}

void tst_ComboBoxUndo::rowsKeepTextAndTag()
{
    ComboBoxUndo combo;
    combo.setEditText(QStringLiteral("typed"));
    QSignalSpy changed(&combo, &ComboBoxUndo::TextChanged);
    combo.AddRowWithTagQOZ(QStringLiteral("Rock & Roll"), 7);
    combo.AddRowWithTagQOZ(QStringLiteral("Blues"), QStringLiteral("b"));
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(0), QStringLiteral("Rock & Roll"));
    QCOMPARE(combo.itemData(0), QVariant(7));
    QCOMPARE(combo.itemData(1), QVariant(QStringLiteral("b")));
    QCOMPARE(combo.currentText(), QStringLiteral("typed"));
    QCOMPARE(changed.count(), 0);
}

void tst_ComboBoxUndo::look()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* combo = new ComboBoxUndo;
    combo->AddRowWithTagQOZ(QStringLiteral("Rock & Roll"), 1);
    combo->AddRowWithTagQOZ(QStringLiteral("Blues"), 2);
    combo->setEditText(QStringLiteral("Jazz"));
    layout->addWidget(combo);
    window.resize(220, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    grabTo(&window, QStringLiteral("ComboBoxUndo"));
}

QTEST_MAIN(tst_ComboBoxUndo)
#include "tst_ComboBoxUndo.moc"
