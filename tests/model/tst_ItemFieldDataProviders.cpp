// The field menus built from the item field catalogue: kinds in name order with their icons, each
// kind's own fields by label, the common fields after them.
#include "Engine.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldDataProviders.h"

#include <QtTest>

using Engine::DataProviderMenuEntry;

class tst_ItemFieldDataProviders : public QObject
{
    Q_OBJECT

private slots:
    void kindsInNameOrder()
    {
        const ItemFieldDataProviders catalogue;
        const QList<QPair<qint64, QString>> expected = {{1, "Book"},  {4, "Electronics"}, {7, "Miscellaneous"}, {0, "Movie"},
                                                        {3, "Music"}, {5, "Software"},    {6, "Video Game"}};
        QCOMPARE(catalogue.AllRecordTypes(), expected);
    }

    void icons_data()
    {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<bool>("hasIcon");
        for (qint64 kind : {0, 1, 3, 4, 5, 6, 7})
            QTest::addRow("kind %lld", qlonglong(kind)) << kind << true;
        QTest::newRow("no kind") << qint64(2) << false;
        QTest::newRow("every kind") << qint64(-1) << false;
    }
    void icons()
    {
        QFETCH(qint64, kind);
        QFETCH(bool, hasIcon);
        const PictureQOZ icon = ItemFieldDataProviders().GetGenericIcon(kind);
        QCOMPARE(!icon.isNull(), hasIcon);
        if (hasIcon) {
            QCOMPARE(icon.Pic.size(), QSize(16, 16));
            QCOMPARE(icon.Pic2x.size(), QSize(32, 32));
        }
    }

    // The conditions menu: "Everywhere", one sub-menu per kind with its own fields, then the common
    // fields, marked ones checked.
    void conditionsMenu()
    {
        const ItemFieldDataProviders catalogue;
        const QList<DataProviderMenuEntry> menu =
            Engine::DataProviderMenuEntries(4, -1, {QStringLiteral("Genre")}, catalogue);
        QVERIFY(!menu.isEmpty());
        QCOMPARE(menu.first().tag, QStringLiteral("kAbsValSearchOptionEverywhere"));
        QStringList subMenus;
        const DataProviderMenuEntry* music = nullptr;
        for (const DataProviderMenuEntry& entry : menu)
            if (entry.type == DataProviderMenuEntry::Type::SubMenu) {
                subMenus << entry.text;
                QVERIFY(!entry.icon.isNull());
                if (entry.text == QLatin1String("Music"))
                    music = &entry;
            }
        QCOMPARE(subMenus, QStringList({"Book", "Electronics", "Miscellaneous", "Movie", "Music", "Software", "Video Game"}));
        QVERIFY(music);
        QStringList musicTags;
        for (const DataProviderMenuEntry& entry : music->children)
            musicTags << entry.tag;
        const QStringList musicKeys = ItemFieldCatalogue::GetAllDataProviders(true, 3, true, false, false);
        QCOMPARE(QSet<QString>(musicTags.begin(), musicTags.end()), QSet<QString>(musicKeys.begin(), musicKeys.end()));
        QVERIFY(!musicTags.contains(QStringLiteral("Genre")));
        bool genreChecked = false;
        for (const DataProviderMenuEntry& entry : menu)
            if (entry.tag == QLatin1String("Genre"))
                genreChecked = entry.checked;
        QVERIFY(genreChecked);
    }
};

QTEST_MAIN(tst_ItemFieldDataProviders)
#include "tst_ItemFieldDataProviders.moc"
