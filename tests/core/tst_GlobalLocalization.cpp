#include "GlobalLocalization.h"

#include <QtTest>

using GlobalLocalization::LocalizeQOZ;

class TestGlobalLocalization : public QObject
{
    Q_OBJECT

private slots:
    void localize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two values") << "^0 of ^1" << QStringList{"3", "7"} << "3 of 7";
        QTest::newRow("missing value stays") << "^0 of ^1" << QStringList{"3"} << "3 of ^1";
        QTest::newRow("no values") << "^0 of ^1" << QStringList{} << "^0 of ^1";
        QTest::newRow("repeated") << "^0-^0" << QStringList{"x"} << "x-x";
        QTest::newRow("caret alone") << "a ^ b ^x ^" << QStringList{"v"} << "a ^ b ^x ^";
        // Inserted text is never searched again.
        QTest::newRow("inserted placeholder") << "^0" << QStringList{"^1", "x"} << "^1";
        QTest::newRow("inserted caret joins digits") << "^0" << QStringList{"^"} << "^";
        QStringList eleven;
        for (int i = 0; i <= 10; ++i)
            eleven << QStringLiteral("v%1").arg(i);
        QTest::newRow("^10 with eleven values") << "^10, ^1, ^0" << eleven << "v10, v1, v0";
        QTest::newRow("^10 with two values") << "^10" << QStringList{"a", "b"} << "b0";
        QTest::newRow("leading zero") << "^01" << QStringList{"a", "b"} << "a1";
        QTest::newRow("digits after") << "^12" << eleven << "v12";
    }
    void localize()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QCOMPARE(LocalizeQOZ(text, values), expected);
    }
};

QTEST_MAIN(TestGlobalLocalization)
#include "tst_GlobalLocalization.moc"
