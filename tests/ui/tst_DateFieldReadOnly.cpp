// A date field made read-only after it opened keeps its date: typing, stepping and pasting
// change nothing. The same keys still change an editable field.

#include "DateFieldQOZ.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const QDateTime kStart(QDate(2024, 3, 5), QTime(10, 20, 30));

// A shown window with the field (so that it has opened) and the focus in its month segment.
struct Fixture {
    QWidget window;
    DateFieldQOZ* field = new DateFieldQOZ;

    explicit Fixture(bool readOnly)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(new QLineEdit);
        field->SetLocaleQOZ(QLocale(QLocale::English, QLocale::UnitedStates));
        field->SetCurrentDate(kStart);
        window.show();
        window.activateWindow();
        field->setReadOnly(readOnly);
    }
    bool focus()
    {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        field->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([this] { return field->HasFocus; });
    }
};

} // namespace

class tst_DateFieldReadOnly : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void pasteCommand();
};

void tst_DateFieldReadOnly::keys_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QDate>("editableResult");
    for (const bool readOnly : {true, false}) {
        const char* kind = readOnly ? "read-only" : "editable";
        QTest::addRow("%s digits", kind) << readOnly << "digits" << QDate(2024, 1, 5);
        QTest::addRow("%s up", kind) << readOnly << "up" << QDate(2024, 4, 5);
        QTest::addRow("%s down", kind) << readOnly << "down" << QDate(2024, 2, 5);
        QTest::addRow("%s year digits", kind) << readOnly << "year digits" << QDate(1999, 3, 5);
        QTest::addRow("%s paste key", kind) << readOnly << "paste key" << QDate(2024, 3, 5);
    }
}

void tst_DateFieldReadOnly::keys()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, action);
    QFETCH(QDate, editableResult);
    Fixture f(readOnly);
    QVERIFY(f.focus());
    QSignalSpy changed(f.field, &DateFieldQOZ::DateChanged);
    if (action == QLatin1String("digits")) {
        QTest::keyClicks(f.field, QStringLiteral("1"));
    } else if (action == QLatin1String("up")) {
        QTest::keyClick(f.field, Qt::Key_Up);
    } else if (action == QLatin1String("down")) {
        QTest::keyClick(f.field, Qt::Key_Down);
    } else if (action == QLatin1String("year digits")) {
        QTest::keyClick(f.field, Qt::Key_Right);
        QTest::keyClick(f.field, Qt::Key_Right);
        QTest::keyClicks(f.field, QStringLiteral("1999"));
    } else {
        QApplication::clipboard()->setText(QStringLiteral("1/1/2001"));
        QTest::keyClick(f.field, Qt::Key_V, Qt::ControlModifier);
    }
    const QDate expected = readOnly ? kStart.date() : editableResult;
    QCOMPARE(f.field->GetCurrentDate().date(), expected);
    QCOMPARE(f.field->GetCurrentDate().time(), kStart.time());
    if (readOnly)
        QCOMPARE(changed.count(), 0);
    else if (expected != kStart.date())
        QVERIFY(changed.count() > 0);
}

void tst_DateFieldReadOnly::pasteCommand()
{
    Fixture f(true);
    QVERIFY(f.focus());
    QApplication::clipboard()->setText(QStringLiteral("1/1/2001"));
    QVERIFY(f.field->HandleMenuItemQOZ(QStringLiteral("EditPaste")));
    QCOMPARE(f.field->GetCurrentDate(), kStart);
}

QTEST_MAIN(tst_DateFieldReadOnly)
#include "tst_DateFieldReadOnly.moc"
