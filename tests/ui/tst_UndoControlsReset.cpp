#include "ComboBoxUndo.h"
#include "TextAreaUndo.h"
#include "TextFieldUndo.h"
#include "WindowQOZ.h"

#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

// The window base resets the history of every undo control it holds, and makes each combo box
// report a change its holder has not yet been told of.
class tst_UndoControlsReset : public QObject
{
    Q_OBJECT

private slots:
    void resetUndoReachesEveryControl();
};

void tst_UndoControlsReset::resetUndoReachesEveryControl()
{
    WindowQOZ window;
    auto* content = new QWidget(&window);
    auto* layout = new QVBoxLayout(content);
    auto* field = new TextFieldUndo;
    auto* area = new TextAreaUndo;
    area->SetMultiLine(false);
    auto* combo = new ComboBoxUndo;
    layout->addWidget(field);
    layout->addWidget(area);
    layout->addWidget(combo);
    window.setCentralWidget(content);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    field->setText(QStringLiteral("a"));
    field->setText(QStringLiteral("ab"));
    area->SetText(QStringLiteral("x"));
    area->SetText(QStringLiteral("xy"));
    {
        const QSignalBlocker blocker(combo);
        combo->setEditText(QStringLiteral("first"));
    }
    combo->ForceCheckTextChanged();
    {
        const QSignalBlocker blocker(combo);
        combo->setEditText(QStringLiteral("pending"));
    }
    QCOMPARE(field->HistoryCountQOZ(), 3);
    QCOMPARE(area->HistoryCountQOZ(), 3);
    QCOMPARE(combo->HistoryCountQOZ(), 2);
    QSignalSpy comboChanged(combo, &ComboBoxUndo::TextChanged);

    window.ResetUndo();

    QCOMPARE(field->HistoryCountQOZ(), 1);
    QCOMPARE(field->LastText(), QStringLiteral("ab"));
    QCOMPARE(area->HistoryCountQOZ(), 1);
    // The pending text reported; the reset history already holds it, so it is no step to undo.
    QCOMPARE(comboChanged.count(), 1);
    QCOMPARE(combo->HistoryCountQOZ(), 1);
    QTest::keySequence(combo, QKeySequence::Undo);
    QCOMPARE(combo->currentText(), QStringLiteral("pending"));
    field->HandleMenuItemQOZ(QStringLiteral("EditUndo"));
    area->HandleMenuItemQOZ(QStringLiteral("EditUndo"));
    QCOMPARE(field->text(), QStringLiteral("ab"));
    QCOMPARE(area->Text(), QStringLiteral("xy"));
}

QTEST_MAIN(tst_UndoControlsReset)
#include "tst_UndoControlsReset.moc"
