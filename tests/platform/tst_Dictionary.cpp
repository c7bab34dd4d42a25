#include "Dictionary.h"

#include <QtTest>

class TestDictionary : public QObject
{
    Q_OBJECT

private slots:
    void keepsInsertionOrder()
    {
        Dictionary d;
        d.insert(QStringLiteral("zeta"), 1);
        d.insert(QStringLiteral("alpha"), 2);
        d.insert(QStringLiteral("mid"), 3);
        QCOMPARE(d.count(), 3);
        QCOMPARE(d.keyTexts(), QStringList({"zeta", "alpha", "mid"}));
        QCOMPARE(d.valueAt(1).toInt(), 2);
        // Replacing keeps the position and the first spelling of the key.
        d.insert(QStringLiteral("ZETA"), 9);
        QCOMPARE(d.count(), 3);
        QCOMPARE(d.keyAt(0).toString(), QStringLiteral("zeta"));
        QCOMPARE(d.valueAt(0).toInt(), 9);
        QVERIFY(!d.keyAt(5).isValid());
        QVERIFY(!d.valueAt(-1).isValid());
    }

    void textKeysIgnoreCase()
    {
        Dictionary d{{QStringLiteral("Due Date"), QStringLiteral("x")}};
        QVERIFY(d.contains(QStringLiteral("due date")));
        QVERIFY(d.contains(QByteArray("DUE DATE")));
        QCOMPARE(d.value(QStringLiteral("dUE dATE")).toString(), QStringLiteral("x"));
        QCOMPARE(d.value(QStringLiteral("other"), 7).toInt(), 7);
    }

    void numberKeysAreNotTexts()
    {
        Dictionary d;
        d.insert(12, QStringLiteral("int"));
        d.insert(QStringLiteral("12"), QStringLiteral("text"));
        d.insert(12.0, QStringLiteral("double"));
        QCOMPARE(d.count(), 2);
        QCOMPARE(d.value(12).toString(), QStringLiteral("double"));
        QCOMPARE(d.value(qint64(12)).toString(), QStringLiteral("double"));
        QCOMPARE(d.value(QStringLiteral("12")).toString(), QStringLiteral("text"));
    }

    void removeKeepsOrderAndIndex()
    {
        Dictionary d{{"a", 1}, {"b", 2}, {"c", 3}};
        QVERIFY(d.remove(QStringLiteral("B")));
        QVERIFY(!d.remove(QStringLiteral("b")));
        QCOMPARE(d.keyTexts(), QStringList({"a", "c"}));
        QCOMPARE(d.value(QStringLiteral("c")).toInt(), 3);
        QCOMPARE(d.indexOf(QStringLiteral("C")), 1);
        d.clear();
        QVERIFY(d.isEmpty());
        QVERIFY(!d.contains(QStringLiteral("a")));
    }

    void sitsInsideVariant()
    {
        Dictionary inner{{"x", 1}};
        Dictionary d{{"inner", inner.toVariant()}, {"n", 2}};
        const QVariant v = QVariant::fromValue(d);
        QVERIFY(Dictionary::isDictionary(v));
        QVERIFY(!Dictionary::isDictionary(QVariant(5)));
        bool ok = false;
        const Dictionary back = Dictionary::fromVariant(v, &ok);
        QVERIFY(ok);
        QCOMPARE(back, d);
        QVERIFY(Dictionary::isDictionary(back.value("INNER")));
        QCOMPARE(Dictionary::fromVariant(back.value("inner")).value("X").toInt(), 1);
        Dictionary::fromVariant(QVariant(QStringLiteral("no")), &ok);
        QVERIFY(!ok);
        // Copies are independent.
        Dictionary copy = d;
        copy.insert(QStringLiteral("n"), 3);
        QCOMPARE(d.value("n").toInt(), 2);
        QVERIFY(copy != d);
        QVERIFY(v == QVariant::fromValue(back));
    }
};

QTEST_MAIN(TestDictionary)
#include "tst_Dictionary.moc"
