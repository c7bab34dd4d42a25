#include "CheckboxQOZ.h"
#include "PopupMenuQOZ.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

void grabTo(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("STACKHAVEN_GRAB_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class tst_PopupMenuAndCheckbox : public QObject
{
    Q_OBJECT

private slots:
    void rowsWithTags();
    void selection_data();
    void selection();
    void emptyPopup();
    void checkboxAssignmentsRaiseAction();
    void checkboxClickRaisesActionOnce();
    void checkboxNestedAssignment();
    void look();
};

void tst_PopupMenuAndCheckbox::rowsWithTags()
{
    PopupMenuQOZ popup;
    popup.AddRowWithTagQOZ(QStringLiteral("Tom & Jerry"), 5, nullptr, true);
    popup.AddRowWithTagQOZ(QStringLiteral("Plain"), QStringLiteral("p"));
    QCOMPARE(popup.count(), 2);
    QCOMPARE(popup.itemText(0), QStringLiteral("Tom & Jerry"));
    QCOMPARE(popup.RowTag(0), QVariant(5));
    QCOMPARE(popup.RowTag(1), QVariant(QStringLiteral("p")));
    popup.Tag = 42;
    QCOMPARE(popup.Tag, QVariant(42));
}

void tst_PopupMenuAndCheckbox::selection_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("byTag");
    QTest::addColumn<QVariant>("fallback");
    QTest::addColumn<bool>("fallbackIsValue");
    QTest::addColumn<int>("expected");
    // Rows: "UTF-8"/"utf8", "Latin 1"/3, "abc"/"abc", "Latin 1 again"/3, "Zero"/"abc0"
    QTest::newRow("by text") << QVariant("Latin 1") << false << QVariant(0) << false << 1;
    QTest::newRow("by text missing, row 0") << QVariant("None") << false << QVariant(0) << false << 0;
    QTest::newRow("by text missing, -2") << QVariant("None") << false << QVariant(-2) << false << -1;
    QTest::newRow("by text missing, -1") << QVariant("None") << false << QVariant(-1) << false << -1;
    QTest::newRow("by tag first of two") << QVariant(3) << true << QVariant(0) << false << 1;
    QTest::newRow("by tag 3.0 text") << QVariant("3.0") << true << QVariant(0) << false << 1;
    QTest::newRow("by tag text") << QVariant("abc") << true << QVariant(-1) << false << 2;
    QTest::newRow("text tag never equals 0") << QVariant(0) << true << QVariant(-1) << false << -1;
    QTest::newRow("fallback tag") << QVariant("gone") << true << QVariant("utf8") << true << 0;
    QTest::newRow("fallback tag numeric") << QVariant("gone") << true << QVariant(3) << true << 1;
    QTest::newRow("fallback missing") << QVariant("gone") << true << QVariant(9) << true << -1;
    QTest::newRow("fallback by text") << QVariant("gone") << false << QVariant("abc") << true << 2;
}

void tst_PopupMenuAndCheckbox::selection()
{
    QFETCH(QVariant, value);
    QFETCH(bool, byTag);
    QFETCH(QVariant, fallback);
    QFETCH(bool, fallbackIsValue);
    QFETCH(int, expected);
    PopupMenuQOZ popup;
    popup.AddRowWithTagQOZ(QStringLiteral("UTF-8"), QStringLiteral("utf8"));
    popup.AddRowWithTagQOZ(QStringLiteral("Latin 1"), 3);
    popup.AddRowWithTagQOZ(QStringLiteral("abc"), QStringLiteral("abc"));
    popup.AddRowWithTagQOZ(QStringLiteral("Latin 1 again"), 3);
    popup.AddRowWithTagQOZ(QStringLiteral("Zero"), QStringLiteral("abc0"));
    popup.SetListIndex(4);
    popup.SetPopupSelectionQOZ(value, byTag, fallback, fallbackIsValue);
    QCOMPARE(popup.ListIndex(), qint64(expected));
}

void tst_PopupMenuAndCheckbox::emptyPopup()
{
    PopupMenuQOZ popup;
    popup.SetPopupSelectionQOZ(QStringLiteral("x"), true, QStringLiteral("y"), true);
    QCOMPARE(popup.ListIndex(), qint64(-1));
    popup.SetPopupSelectionQOZ(QStringLiteral("x"), false, -2, false);
    QCOMPARE(popup.ListIndex(), qint64(-1));
}

void tst_PopupMenuAndCheckbox::checkboxAssignmentsRaiseAction()
{
    CheckboxQOZ box(QStringLiteral("Check for updates"));
    QSignalSpy action(&box, &CheckboxQOZ::Action);
    box.SetValue(true);
    box.SetValue(true);
    QCOMPARE(action.count(), 2);
    box.SetIndeterminate();
    QCOMPARE(action.count(), 3);
    QVERIFY(!box.Value());
    QCOMPARE(box.State(), CheckboxQOZ::Indeterminate);
    box.SetState(CheckboxQOZ::Checked);
    QVERIFY(box.Value());
    box.SetValue(false);
    QCOMPARE(box.State(), CheckboxQOZ::Unchecked);
    QCOMPARE(action.count(), 5);
}

void tst_PopupMenuAndCheckbox::checkboxClickRaisesActionOnce()
{
    CheckboxQOZ box(QStringLiteral("Send crash reports"));
    box.show();
    QSignalSpy action(&box, &CheckboxQOZ::Action);
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box.height() / 2));
    QCOMPARE(action.count(), 1);
    QVERIFY(box.Value());
    // A click on an indeterminate box checks it.
    box.SetIndeterminate();
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box.height() / 2));
    QCOMPARE(box.State(), CheckboxQOZ::Checked);
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box.height() / 2));
    QCOMPARE(box.State(), CheckboxQOZ::Unchecked);
}

void tst_PopupMenuAndCheckbox::checkboxNestedAssignment()
{
    CheckboxQOZ first;
    CheckboxQOZ second;
    int firstActions = 0;
    int secondActions = 0;
    connect(&first, &CheckboxQOZ::Action, &first, [&] {
        ++firstActions;
        if (firstActions == 1)
            first.SetValue(false); // assigned again from inside its own Action
    });
    connect(&second, &CheckboxQOZ::Action, &second, [&] { ++secondActions; });
    first.SetValue(true);
    QCOMPARE(firstActions, 2);
    QVERIFY(!first.Value());
    // The pause was restored: a click is reported again.
    first.show();
    QTest::mouseClick(&first, Qt::LeftButton, Qt::NoModifier, QPoint(8, first.height() / 2));
    QCOMPARE(firstActions, 3);
    QCOMPARE(secondActions, 0);
}

void tst_PopupMenuAndCheckbox::look()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* popup = new PopupMenuQOZ;
    popup->AddRowWithTagQOZ(QStringLiteral("Tom & Jerry"), 1, nullptr, true);
    popup->AddRowWithTagQOZ(QStringLiteral("Western (Windows-1252)"), 2);
    auto* box = new CheckboxQOZ(QStringLiteral("Check for updates at start-up"));
    box->SetIndeterminate();
    layout->addWidget(popup);
    layout->addWidget(box);
    window.resize(240, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    grabTo(&window, QStringLiteral("PopupMenuAndCheckbox"));
    popup->showPopup();
    QTRY_VERIFY(popup->view()->isVisible());
    grabTo(popup->view()->window(), QStringLiteral("PopupMenuQOZ-rows"));
    popup->hidePopup();
}

QTEST_MAIN(tst_PopupMenuAndCheckbox)
#include "tst_PopupMenuAndCheckbox.moc"
