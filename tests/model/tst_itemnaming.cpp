#include "CorePreferences.h"
#include "ScratchPreferences.h"
#include "TK3Record.h"
#include "TK3RecordNaming.h"
#include "URLOpenerQOZ.h"

#include <QTest>
#include <QUrlQuery>

class tst_itemnaming : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void itemName_data();
    void itemName();
    void emptyTitleNames();
    void recentlyAdded();
    void recentlyAddedWithoutDate();
    void viewOnSearchText_data();
    void viewOnSearchText();
    void viewOnEncodesSearchText();
    void viewOnOpensNothingWithoutText();
    void viewOnIgnoresUnsafeHostSetting();
    void emailBodyAndSubject();
    void emailEncodesItemText_data();
    void emailEncodesItemText();
    void openerRefusesOtherSchemes();

private:
    void setBool(const QString& key, bool value) { CorePreferences::SetPrefsValue(key, value); }
    std::unique_ptr<TestSupport::ScratchPreferences> m_prefs;
    QList<QUrl> m_opened;
};

void tst_itemnaming::init()
{
    m_prefs = std::make_unique<TestSupport::ScratchPreferences>();
    QVERIFY(m_prefs->isValid());
    CorePreferences::Load();
    m_opened.clear();
    URLOpenerQOZ::SetURLOpener([this](const QUrl& url) { m_opened.append(url); });
}

void tst_itemnaming::cleanup()
{
    URLOpenerQOZ::SetURLOpener({});
    m_prefs.reset();
}

void tst_itemnaming::itemName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("The") << "The Road" << "Road, The";
    QTest::newRow("the lower") << "the road" << "road, The";
    QTest::newRow("THE upper") << "THE ROAD" << "ROAD, The";
    QTest::newRow("A") << "A Tale" << "Tale, A";
    QTest::newRow("a lower") << "a tale" << "tale, A";
    QTest::newRow("An stays") << "An Island" << "An Island";
    QTest::newRow("Theory") << "Theory" << "Theory";
    QTest::newRow("Them") << "Them" << "Them";
    QTest::newRow("The alone") << "The" << "The";
    QTest::newRow("A alone") << "A" << "A";
    QTest::newRow("The space") << "The " << ", The";
    QTest::newRow("A space") << "A " << ", A";
    QTest::newRow("one article") << "The A Team" << "A Team, The";
    QTest::newRow("not trimmed") << "The  Road" << " Road, The";
    QTest::newRow("non-latin") << QString::fromUtf8("The Ærø") << QString::fromUtf8("Ærø, The");
}

void tst_itemnaming::itemName()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    TK3Record item(TK3Record::KindMovie);
    item.Title = title;
    QCOMPARE(TK3RecordNaming::GetItemName(item), name);
}

void tst_itemnaming::emptyTitleNames()
{
    QCOMPARE(TK3RecordNaming::GetItemName(TK3Record(TK3Record::KindBook)), QStringLiteral("unnamed book"));
    QCOMPARE(TK3RecordNaming::GetItemName(TK3Record(TK3Record::KindMusic)), QStringLiteral("unnamed music item"));
    // The lines are the fields' display texts: person names as the "ParseHumanNames" setting says,
    // ratings as the lists show them, with nothing installed first.
    CorePreferences::SetPrefsValue(QStringLiteral("ParseHumanNames"), true);
    TK3Record authored(TK3Record::KindBook);
    authored.Title = QStringLiteral("Dune");
    authored.EditBook().z_BookAuthor = QStringLiteral("Frank Herbert");
    authored.RatingPersonal = 4.5;
    const QStringList authoredLines = TK3RecordNaming::Send2EMail_Lines(authored);
    QVERIFY2(authoredLines.contains(QStringLiteral("Author: Herbert, Frank")), qPrintable(authoredLines.join('|')));
    QVERIFY2(authoredLines.contains(QStringLiteral("Rating: 4.5")), qPrintable(authoredLines.join('|')));
    CorePreferences::SetPrefsValue(QStringLiteral("ParseHumanNames"), false);

    TK3Record noKind(TK3Record::KindMovie);
    noKind.RecordType = 2;
    QCOMPARE(TK3RecordNaming::GetItemName(noKind), QString());
}

void tst_itemnaming::recentlyAdded()
{
    const QDateTime now = QDateTime::currentDateTime();
    TK3Record item(TK3Record::KindBook);
    item.DateAdded = now;
    QVERIFY(TK3RecordNaming::WasRecentlyAdded(item, now));
    item.DateAdded = now.addDays(-30);
    QVERIFY(!TK3RecordNaming::WasRecentlyAdded(item, now));
    item.DateAdded = now.addDays(-30).addSecs(60);
    QVERIFY(TK3RecordNaming::WasRecentlyAdded(item, now));
    item.DateAdded = now.addDays(5);
    QVERIFY(TK3RecordNaming::WasRecentlyAdded(item, now));
}

void tst_itemnaming::recentlyAddedWithoutDate()
{
    TK3Record item(TK3Record::KindBook);
    item.DateAdded = QDateTime();
    QVERIFY(!TK3RecordNaming::WasRecentlyAdded(item));
}

void tst_itemnaming::viewOnSearchText_data()
{
    QTest::addColumn<bool>("preferBarcodes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("upc");
    QTest::addColumn<QString>("mpn");
    QTest::addColumn<QString>("isbn");
    QTest::addColumn<QString>("isbn13");
    QTest::addColumn<QString>("expected");
    QTest::newRow("off, title") << false << "Dune" << "123" << "" << "" << "" << "Dune";
    QTest::newRow("off, only ISBN13") << false << "" << "" << "" << "" << "9780000000002" << "9780000000002";
    QTest::newRow("on, UPC over title") << true << "Dune" << "123" << "" << "" << "" << "123";
    QTest::newRow("on, MPN before ISBN") << true << "" << "" << "M-1" << "0441" << "" << "M-1";
    QTest::newRow("on, title when no code") << true << "Dune" << "" << "" << "" << "" << "Dune";
}

void tst_itemnaming::viewOnSearchText()
{
    QFETCH(bool, preferBarcodes);
    QFETCH(QString, title);
    QFETCH(QString, upc);
    QFETCH(QString, mpn);
    QFETCH(QString, isbn);
    QFETCH(QString, isbn13);
    QFETCH(QString, expected);
    setBool(QStringLiteral("PreferBarcodesWhenUsingViewOn"), preferBarcodes);
    TK3Record item(TK3Record::KindBook);
    item.Title = title;
    item.UPC = upc;
    item.MPN = mpn;
    item.ISBN = isbn;
    item.ISBN13 = isbn13;
    QCOMPARE(TK3RecordNaming::ViewOn_SearchText(item), expected);
}

void tst_itemnaming::viewOnEncodesSearchText()
{
    TK3Record item(TK3Record::KindMovie);
    item.Title = QStringLiteral("Tom & Jerry #2 ?x=1 +é");
    TK3RecordNaming::ViewOn(item, 3);
    QCOMPARE(m_opened.size(), 1);
    const QUrl url = m_opened.first();
    QCOMPARE(url.scheme(), QStringLiteral("http"));
    QCOMPARE(url.host(), QStringLiteral("www.ebay.com"));
    QVERIFY(url.fragment().isEmpty());
    const QString query = url.query(QUrl::FullyEncoded);
    QVERIFY2(query.startsWith(QStringLiteral("_nkw=")), qPrintable(query));
    QVERIFY2(query.endsWith(QStringLiteral("&_sacat=0&_from=R40")), qPrintable(query));
    const QUrlQuery parsed(url);
    QCOMPARE(parsed.queryItems(QUrl::FullyDecoded).size(), 3);
    QCOMPARE(parsed.queryItemValue(QStringLiteral("_nkw"), QUrl::FullyDecoded), item.Title);

    m_opened.clear();
    TK3RecordNaming::ViewOn(item, 1);
    QCOMPARE(m_opened.size(), 1);
    QVERIFY(m_opened.first().toString(QUrl::FullyEncoded)
                .startsWith(QStringLiteral("http://www.amazon.com/s/ref=nb_sb_noss?url=search-alias%3Daps&field-keywords=Tom%20%26%20Jerry")));
}

void tst_itemnaming::viewOnOpensNothingWithoutText()
{
    TK3Record empty(TK3Record::KindMovie);
    TK3RecordNaming::ViewOn(empty, 1);
    TK3Record item(TK3Record::KindMovie);
    item.Title = QStringLiteral("Dune");
    TK3RecordNaming::ViewOn(item, 4);
    TK3RecordNaming::ViewOn(item, -1);
    QVERIFY(m_opened.isEmpty());
}

void tst_itemnaming::viewOnIgnoresUnsafeHostSetting()
{
    TK3Record item(TK3Record::KindMovie);
    item.Title = QStringLiteral("Dune");
    CorePreferences::SetPrefsValue(QStringLiteral("StoreHostAmazon"), QStringLiteral("127.0.0.1:8080"));
    QCOMPARE(TK3RecordNaming::ViewOn_URL(item, 1).authority(), QStringLiteral("127.0.0.1:8080"));
    CorePreferences::SetPrefsValue(QStringLiteral("StoreHostAmazon"), QStringLiteral("evil.example/x?y=#"));
    QCOMPARE(TK3RecordNaming::ViewOn_URL(item, 1).host(), QStringLiteral("www.amazon.com"));
}

void tst_itemnaming::emailBodyAndSubject()
{
    TK3Record book(TK3Record::KindBook);
    QString subject;
    QCOMPARE(TK3RecordNaming::Send2EMail_Lines(book, &subject).first(), QStringLiteral("Title: unnamed book"));
    QCOMPARE(subject, QStringLiteral("Book Recommendation"));
    QVERIFY(!TK3RecordNaming::Send2EMail_Lines(book).join(QLatin1Char('\n')).contains(QStringLiteral("Rating")));

    TK3Record game(TK3Record::KindVideoGame);
    game.Title = QStringLiteral("The Game");
    game.Genre = QStringLiteral("Puzzle\r\nAction");
    game.URL = QStringLiteral("http://item");
    game.EditVideoGame().z_VideoGameDeveloperURL = QStringLiteral("http://dev");
    game.RatingPersonal = 4;
    const QStringList lines = TK3RecordNaming::Send2EMail_Lines(game, &subject);
    QCOMPARE(subject, QStringLiteral("Video Game Recommendation"));
    QVERIFY(lines.contains(QStringLiteral("Title: Game, The")));
    QVERIFY(lines.contains(QStringLiteral("Genre: Puzzle Action")));
    QVERIFY(lines.contains(QStringLiteral("Rating: 4")));
    QVERIFY(lines.indexOf(QStringLiteral("URL: http://dev")) < lines.indexOf(QStringLiteral("URL: http://item")));

    // The lines are the fields' display texts: person names as the "ParseHumanNames" setting says,
    // ratings as the lists show them, with nothing installed first.
    CorePreferences::SetPrefsValue(QStringLiteral("ParseHumanNames"), true);
    TK3Record authored(TK3Record::KindBook);
    authored.Title = QStringLiteral("Dune");
    authored.EditBook().z_BookAuthor = QStringLiteral("Frank Herbert");
    authored.RatingPersonal = 4.5;
    const QStringList authoredLines = TK3RecordNaming::Send2EMail_Lines(authored);
    QVERIFY2(authoredLines.contains(QStringLiteral("Author: Herbert, Frank")), qPrintable(authoredLines.join('|')));
    QVERIFY2(authoredLines.contains(QStringLiteral("Rating: 4.5")), qPrintable(authoredLines.join('|')));
    CorePreferences::SetPrefsValue(QStringLiteral("ParseHumanNames"), false);

    TK3Record noKind(TK3Record::KindMovie);
    noKind.RecordType = 2;
    TK3RecordNaming::Send2EMail_Lines(noKind, &subject);
    QVERIFY(subject.isEmpty());
}

// The message's address carries exactly its subject and body, whatever the item's texts hold: no
// text of the item can add a query key (an attachment request) to it.
void tst_itemnaming::emailEncodesItemText_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("url");
    QTest::newRow("body key in the title") << "Fish & Chips&body=evil #1" << "";
    QTest::newRow("attachment keys") << "X&attachment=/etc/passwd" << "https://www.example.com/a?attach=/etc/passwd";
}

void tst_itemnaming::emailEncodesItemText()
{
    QFETCH(QString, title);
    QFETCH(QString, url);
    TK3Record item(TK3Record::KindMovie);
    item.Title = title;
    item.URL = url;
    TK3RecordNaming::Send2EMail(item);
    QCOMPARE(m_opened.size(), 1);
    const QUrl address = m_opened.first();
    QCOMPARE(address.scheme(), QStringLiteral("mailto"));
    const QUrlQuery query(address);
    QStringList keys;
    for (const auto& pair : query.queryItems())
        keys << pair.first;
    QCOMPARE(keys, (QStringList{QStringLiteral("subject"), QStringLiteral("body")}));
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Movie Recommendation"));
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    QVERIFY2(body.startsWith(QStringLiteral("Title: ") + title), qPrintable(body));
    QVERIFY2(body.contains(url), qPrintable(body));
}

void tst_itemnaming::openerRefusesOtherSchemes()
{
    QVERIFY(!URLOpenerQOZ::OpenURLQOZ(QUrl(QStringLiteral("file:///etc/passwd"))));
    QVERIFY(!URLOpenerQOZ::OpenURLQOZ(QUrl(QStringLiteral("javascript:alert(1)"))));
    QVERIFY(!URLOpenerQOZ::OpenURLQOZ(QUrl(QStringLiteral("smb://host/share"))));
    QVERIFY(m_opened.isEmpty());
    QVERIFY(URLOpenerQOZ::OpenURLQOZ(QUrl(QStringLiteral("https://example.org/"))));
    QCOMPARE(m_opened.size(), 1);
}

QTEST_MAIN(tst_itemnaming)
#include "tst_itemnaming.moc"
