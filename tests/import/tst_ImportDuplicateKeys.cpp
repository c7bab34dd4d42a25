#include "ImportDuplicateKeys.h"


#include <QtTest>

class tst_ImportDuplicateKeys : public QObject
{
    Q_OBJECT

private slots:
    void eachKeyMatchesOnlyItself_data();
    void eachKeyMatchesOnlyItself();
};

void tst_ImportDuplicateKeys::eachKeyMatchesOnlyItself_data()
{
    QTest::addColumn<int>("existingKey");
    QTest::addColumn<QString>("existingText");
    QTest::addColumn<int>("newKey");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<bool>("duplicate");

    using K = ImportDuplicateKeys;
    QTest::newRow("SKU only") << int(K::SKU) << "Shelf-7 " << int(K::SKU) << "shelf-7" << true;
    QTest::newRow("MPN only") << int(K::MPN) << "X100" << int(K::MPN) << "x100" << true;
    QTest::newRow("UPC") << int(K::UPC) << "012" << int(K::UPC) << "12" << false;
    QTest::newRow("code keeps inner spaces") << int(K::SKU) << "A 1" << int(K::SKU) << "A1" << false;
    QTest::newRow("title drops spaces") << int(K::Title) << "Star Wars" << int(K::Title) << "StarWars" << true;
    QTest::newRow("same text, other key") << int(K::MPN) << "X100" << int(K::SKU) << "X100" << false;
    QTest::newRow("white space is no key") << int(K::Title) << "  " << int(K::Title) << " " << false;
}

void tst_ImportDuplicateKeys::eachKeyMatchesOnlyItself()
{
    QFETCH(int, existingKey);
    QFETCH(QString, existingText);
    QFETCH(int, newKey);
    QFETCH(QString, newText);
    QFETCH(bool, duplicate);
    ImportDuplicateKeys keys;
    ImportDuplicateKeys::ItemKeys existing;
    existing[size_t(existingKey)] = existingText;
    keys.Add(existing);
    ImportDuplicateKeys::ItemKeys incoming;
    incoming[size_t(newKey)] = newText;
    QCOMPARE(keys.Contains(incoming), duplicate);
}

QTEST_MAIN(tst_ImportDuplicateKeys)
#include "tst_ImportDuplicateKeys.moc"
