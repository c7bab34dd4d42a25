// The prompt that offers to hide a built-in collection instead of deleting it.

#include "wndHideCollection.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class tst_wndHideCollection : public QObject
{
    Q_OBJECT

private slots:
    void keysAnswer_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("agreed");
        QTest::newRow("Return hides") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << false;
    }
    void keysAnswer()
    {
        QFETCH(int, key);
        QFETCH(bool, agreed);
        wndHideCollection prompt;
        prompt.setAttribute(Qt::WA_DeleteOnClose, false);
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));
        QTest::keyClick(&prompt, Qt::Key(key));
        QCOMPARE(prompt.HasAgreed, agreed);
        QVERIFY(!prompt.isVisible());
    }

    void fileCloseLeavesTheAnswerNo()
    {
        wndHideCollection prompt;
        prompt.setAttribute(Qt::WA_DeleteOnClose, false);
        prompt.show();
        QVERIFY(prompt.HandleMenuActionQOZ(QStringLiteral("FileClose")));
        QVERIFY(!prompt.HasAgreed);
        QVERIFY(!prompt.isVisible());
    }

    void theLayout()
    {
        wndHideCollection prompt;
        QCOMPARE(prompt.windowTitle(), QStringLiteral("Delete Record"));
        QCOMPARE(prompt.size(), QSize(475, 172));
        QCOMPARE(prompt.lblBigInfo()->text(), wndHideCollection::HeadlineTemplate());
        QCOMPARE(prompt.lblBigInfo()->textFormat(), Qt::PlainText);
        QCOMPARE(prompt.btnCancel()->text(), QStringLiteral("&Cancel"));
        QCOMPARE(prompt.btnHideCollection()->geometry(), QRect(327, 132, 128, 20));
        QVERIFY(prompt.btnHideCollection()->isDefault());
    }
};

QTEST_MAIN(tst_wndHideCollection)
#include "tst_wndHideCollection.moc"
