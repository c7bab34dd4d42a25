#include "CoreBasicUI.h"

#include <QtTest>

class tst_CoreBasicUI : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void presenterGetsMessage();
    void sheetNeedsParent();
};

void tst_CoreBasicUI::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("quotes");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("detail");
    QTest::newRow("one line") << QStringLiteral("Saved.") << false << QStringLiteral("Saved.") << QString();
    QTest::newRow("empty") << QString() << false << QString() << QString();
    QTest::newRow("LF LF") << QStringLiteral("Head\n\nDetail") << false << QStringLiteral("Head") << QStringLiteral("Detail");
    QTest::newRow("CRLF CRLF") << QStringLiteral("Head\r\n\r\nDetail") << false << QStringLiteral("Head") << QStringLiteral("Detail");
    QTest::newRow("CR CR") << QStringLiteral("Head\r\rDetail") << false << QStringLiteral("Head") << QStringLiteral("Detail");
    QTest::newRow("single line end does not split") << QStringLiteral("One\nTwo") << false << QStringLiteral("One\nTwo") << QString();
    QTest::newRow("three parts") << QStringLiteral("A\n\nB\n\nC") << false << QStringLiteral("A") << QStringLiteral("B\n\nC");
    QTest::newRow("begins with empty line") << QStringLiteral("\n\nOnly detail") << false << QString() << QStringLiteral("Only detail");
    QTest::newRow("ends with empty line") << QStringLiteral("Head\n\n") << false << QStringLiteral("Head") << QString();
    QTest::newRow("three line ends keep one") << QStringLiteral("Head\n\n\nDetail") << false << QStringLiteral("Head") << QStringLiteral("\nDetail");
    QTest::newRow("quotes turned") << QStringLiteral("It's 'here'") << true << QStringLiteral("It\"s \"here\"") << QString();
    QTest::newRow("quotes kept") << QStringLiteral("It's 'here'") << false << QStringLiteral("It's 'here'") << QString();
}

void tst_CoreBasicUI::split()
{
    QFETCH(QString, text);
    QFETCH(bool, quotes);
    QFETCH(QString, headline);
    QFETCH(QString, detail);
    const CoreBasicUI::MsgBoxMessage message = CoreBasicUI::SplitMessageQOZ(text, quotes);
    QCOMPARE(message.headline, headline);
    QCOMPARE(message.detail, detail);
}

void tst_CoreBasicUI::presenterGetsMessage()
{
    QList<CoreBasicUI::MsgBoxMessage> seen;
    auto previous = CoreBasicUI::SetMsgBoxPresenter([&](const CoreBasicUI::MsgBoxMessage& m) { seen.append(m); });
    CoreBasicUI::MsgBoxQOZ(QStringLiteral("Can't open.\n\nThe file 'x' is gone."), true, false);
    CoreBasicUI::SetMsgBoxPresenter(previous);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().headline, QStringLiteral("Can\"t open."));
    QCOMPARE(seen.first().detail, QStringLiteral("The file \"x\" is gone."));
    QVERIFY(!seen.first().modal);
}

void tst_CoreBasicUI::sheetNeedsParent()
{
    QList<CoreBasicUI::MsgBoxMessage> seen;
    auto previous = CoreBasicUI::SetMsgBoxPresenter([&](const CoreBasicUI::MsgBoxMessage& m) { seen.append(m); });
    CoreBasicUI::MsgBoxQOZ(QStringLiteral("x"), false, true, true, nullptr);
    CoreBasicUI::SetMsgBoxPresenter(previous);
    QCOMPARE(seen.size(), 1);
    QVERIFY(!seen.first().asSheet);
    QVERIFY(seen.first().modal);
}

QTEST_MAIN(tst_CoreBasicUI)
#include "tst_CoreBasicUI.moc"
