#include <QtTest>

#include "EngineWidgets.h"
#include "ItemDataProviderCatalogue.h"
#include "TK3BorrowerAccount.h"

#include <QMenu>

// The field menus offered wherever the user picks a field.
class tst_EngineFieldMenus : public QObject
{
    Q_OBJECT

private slots:
    void searchScopeMenu();
    void importDestinationForOneKind();
    void borrowersOnly();
    void commonFieldsOnly();
    void unknownModeAddsNothing();
    void callingTwiceAppendsTwice();
};

namespace {

// Two fields per kind ("z_<Kind>A", "z_<Kind>B"), two common fields; the flags are recorded.
class FakeCatalogue : public ItemDataProviderCatalogue
{
public:
    mutable QList<QList<bool>> flagsAsked;

    QList<QPair<qint64, QString>> AllRecordTypes() const override
    {
        return {{1, "Book"}, {4, "Electronics"}, {7, "Miscellaneous"}, {0, "Movie"},
                {3, "Music"}, {5, "Software"}, {6, "Video Game"}};
    }
    QStringList GetAllDataProviders(bool first, qint64 recordType, bool kindOnly, bool fourth, bool fifth) const override
    {
        flagsAsked.append({first, kindOnly, fourth, fifth});
        if (recordType == -2)
            return {QStringLiteral("Title"), QStringLiteral("Genre")};
        const QString prefix = QStringLiteral("z_%1").arg(recordType);
        return {prefix + QLatin1Char('B'), prefix + QLatin1Char('A')};
    }
    Dictionary DataProviders2SortedEnglish(const QStringList& keys) const override
    {
        QStringList sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        Dictionary labels;
        for (const QString& key : sorted)
            labels.insert(key, key == QLatin1String("Genre") ? QStringLiteral("Genre & Style") : key);
        return labels;
    }
    PictureQOZ GetGenericIcon(qint64) const override
    {
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        return PictureQOZ(icon, QImage());
    }
};

QStringList describe(const QMenu& menu)
{
    QStringList out;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            out.append(QStringLiteral("-"));
        else if (action->menu())
            out.append(action->text() + QStringLiteral(" >"));
        else
            out.append(action->text());
    }
    return out;
}

QAction* actionWithData(const QMenu& menu, const QString& tag)
{
    for (QAction* action : menu.actions()) {
        if (action->data().toString() == tag && !action->menu())
            return action;
        if (action->menu()) {
            if (QAction* inner = actionWithData(*action->menu(), tag))
                return inner;
        }
    }
    return nullptr;
}

} // namespace

void tst_EngineFieldMenus::searchScopeMenu()
{
    FakeCatalogue catalogue;
    QMenu menu;
    Engine::PopulatePopup(&menu, 0, -1, false,
                          {QStringLiteral("z_0A"), QStringLiteral("Title"), QStringLiteral("kAbsValSearchOptionEverywhere")},
                          catalogue);
    QCOMPARE(describe(menu), QStringList({"Everywhere", "-", "Borrowers >", "-", "Book >", "Electronics >",
                                          "Miscellaneous >", "Movie >", "Music >", "Software >", "Video Game >", "-",
                                          "Genre && Style", "Title"}));
    QAction* everywhere = menu.actions().first();
    QCOMPARE(everywhere->data().toString(), QStringLiteral("kAbsValSearchOptionEverywhere"));
    QVERIFY(!everywhere->isChecked());
    QCOMPARE(menu.actions().at(4)->data().toString(), QStringLiteral("-1"));
    QVERIFY(!menu.actions().at(4)->icon().isNull());
    QVERIFY(actionWithData(menu, QStringLiteral("z_0A"))->isChecked());
    QVERIFY(!actionWithData(menu, QStringLiteral("z_0B"))->isChecked());
    QVERIFY(actionWithData(menu, QStringLiteral("Title"))->isChecked());
    QVERIFY(!actionWithData(menu, QStringLiteral("Genre"))->isChecked());
    // Movie's own fields in label order.
    QCOMPARE(describe(*menu.actions().at(7)->menu()), QStringList({"z_0A", "z_0B"}));
    // Borrower fields are the borrower catalogue's, never checked.
    const QStringList borrowerKeys = TK3BorrowerAccount::GetAllDataProviders(true, false, true);
    QMenu* borrowers = menu.actions().at(2)->menu();
    QCOMPARE(borrowers->actions().size(), borrowerKeys.size());
    for (QAction* action : borrowers->actions())
        QVERIFY(!action->isChecked());
    // Search scope: computed keys kept, internal keys dropped (first flag).
    QCOMPARE(catalogue.flagsAsked.first(), QList<bool>({true, true, false, false}));
}

void tst_EngineFieldMenus::importDestinationForOneKind()
{
    FakeCatalogue catalogue;
    QMenu menu;
    Engine::PopulatePopup(&menu, 1, 3, false, {}, catalogue);
    QCOMPARE(describe(menu), QStringList({"Nowhere", "-", "Music >", "-", "Genre && Style", "Title"}));
    QCOMPARE(menu.actions().first()->data().toString(), QString());
    QCOMPARE(catalogue.flagsAsked.first(), QList<bool>({false, true, false, true}));
}

void tst_EngineFieldMenus::borrowersOnly()
{
    FakeCatalogue catalogue;
    QMenu menu;
    Engine::PopulatePopup(&menu, 3, -2, false, {}, catalogue);
    QCOMPARE(describe(menu), QStringList({"Borrowers >"}));
    QVERIFY(catalogue.flagsAsked.isEmpty());
}

void tst_EngineFieldMenus::commonFieldsOnly()
{
    FakeCatalogue catalogue;
    QMenu menu;
    Engine::PopulatePopup(&menu, 2, -2, false, {}, catalogue);
    QCOMPARE(describe(menu), QStringList({"Genre && Style", "Title"}));
    QCOMPARE(catalogue.flagsAsked.first(), QList<bool>({false, false, true, false}));
}

void tst_EngineFieldMenus::unknownModeAddsNothing()
{
    FakeCatalogue catalogue;
    QMenu menu;
    Engine::PopulatePopup(&menu, 5, -1, false, {}, catalogue);
    Engine::PopulatePopup(&menu, -1, -1, false, {}, catalogue);
    QVERIFY(menu.actions().isEmpty());
}

void tst_EngineFieldMenus::callingTwiceAppendsTwice()
{
    FakeCatalogue catalogue;
    QMenu menu;
    Engine::PopulatePopup(&menu, 2, -1, false, {}, catalogue);
    const qsizetype once = menu.actions().size();
    QCOMPARE(once, qsizetype(7 + 1 + 2));
    Engine::PopulatePopup(&menu, 2, -1, false, {}, catalogue);
    QCOMPARE(menu.actions().size(), 2 * once);
}

QTEST_MAIN(tst_EngineFieldMenus)
#include "tst_EngineFieldMenus.moc"
