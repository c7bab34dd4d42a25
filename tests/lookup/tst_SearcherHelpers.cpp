#include "LookupTestFixture.h"
#include "SearcherHelpers.h"

#include <QtTest>

class TestSearcherHelpers : public QObject
{
    Q_OBJECT

private slots:
    void quoting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "abc" << "\"abc\"";
        QTest::newRow("already quoted") << "\"abc\"" << "\"abc\"";
        QTest::newRow("quote at the end only") << "abc\"" << "\"abc\"";
        QTest::newRow("quote at the start only") << "\"abc" << "\"abc\"";
        QTest::newRow("empty") << "" << "\"";
        QTest::newRow("a single quote") << "\"" << "\"";
        QTest::newRow("quotes inside left alone") << "a\"b" << "\"a\"b\"";
    }

    void quoting()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(SearcherHelpers::MakeQueryStringIntoQuotedString(text), quoted);
    }

    void pairs()
    {
        QCOMPARE(SearcherHelpers::JoinQueryPairs({QStringLiteral("q"), QStringLiteral("a b")},
                                                 {QStringLiteral("x&y=z"), QStringLiteral("\"é\"")}),
                 QStringLiteral("q=x%26y%3Dz&a%20b=%22%C3%A9%22"));
    }

    void secretsRemoved()
    {
        QCOMPARE(SearcherHelpers::WithoutSecret(QStringLiteral("bad key AbCd/1234"), QStringLiteral("abcd/1234")),
                 QStringLiteral("bad key (key)"));
        QCOMPARE(SearcherHelpers::WithoutSecret(QStringLiteral("bad key abcd%2F1234"), QStringLiteral("abcd/1234")),
                 QStringLiteral("bad key (key)"));
        QCOMPARE(SearcherHelpers::WithoutSecret(QStringLiteral("nothing here"), QStringLiteral("abcd1234")),
                 QStringLiteral("nothing here"));
    }

    // The built-in keys stay settings with their defaults; a stored value replaces them.
    void keysAreSettings()
    {
        LookupSettings settings;
        const SearcherHelpers::KeyReader read = SearcherHelpers::SettingsKeyReader();
        QCOMPARE(read(QStringLiteral("WebFinderOMDBKey")), QStringLiteral("7e2c9a35"));
        QCOMPARE(read(QStringLiteral("WebFinderWalmartKey")), QStringLiteral("qd7mhr4pt9cavk2ey6nbsj3f"));
        QCOMPARE(read(QStringLiteral("WebFinderGoodReadsKey")), QStringLiteral("Rm4QxV8bLtNz2KpWc6Ja"));
        QCOMPARE(read(QStringLiteral("WebFinderBestBuyKey")), QStringLiteral("m5kw7rbh2dzc8nfq4xlv6gsy"));
        QCOMPARE(read(QStringLiteral("WebFinderUPCDatabaseKey")), QStringLiteral("3b7d1e09c6f2a58e4d7b0c93e1f6a28d5c0b7e64"));
        CorePreferences::SetPrefsValue(QStringLiteral("WebFinderOMDBKey"), QStringLiteral("mine"));
        QCOMPARE(read(QStringLiteral("WebFinderOMDBKey")), QStringLiteral("mine"));
        QCOMPARE(SearcherHelpers::ServiceAddress(QStringLiteral("WebFinderOMDBAddress"), QString()),
                 QStringLiteral("https://www.omdbapi.com"));
        CorePreferences::SetPrefsValue(QStringLiteral("WebFinderOMDBAddress"), QStringLiteral("https://mirror.example/"));
        QCOMPARE(SearcherHelpers::ServiceAddress(QStringLiteral("WebFinderOMDBAddress"), QString()),
                 QStringLiteral("https://mirror.example"));
    }
};

QTEST_MAIN(TestSearcherHelpers)
#include "tst_SearcherHelpers.moc"
