#include "LegacyUpdateEngine.h"
#include "NoticeBrowserQOZ.h"
#include "URLOpenerQOZ.h"

#include <QDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

// Server-sent HTML is shown without remote loading, and its links never load in place.
class tst_NoticeBrowserQOZ : public QObject
{
    Q_OBJECT

private slots:
    void linksGoToTheOpener_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://quorvelsoft.example/news" << true;
        QTest::newRow("http") << "http://quorvelsoft.example/news" << true;
        QTest::newRow("mailto") << "mailto:a@example.com" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("custom scheme") << "stackhaven://command=create" << false;
    }

    void linksGoToTheOpener()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        QList<QUrl> handed;
        const auto previous = URLOpenerQOZ::SetURLOpener([&handed](const QUrl& u) { handed << u; });
        NoticeBrowserQOZ browser;
        const QString page = LegacyUpdateEngine::ReleaseNotesPage(QStringLiteral("<p><a href='%1'>more</a></p>").arg(link));
        browser.LoadTemporaryPageQOZ(page);
        const QString before = browser.toHtml();
        emit browser.anchorClicked(QUrl(link));
        URLOpenerQOZ::SetURLOpener(previous);
        QCOMPARE(handed.size(), opened ? 1 : 0);
        QCOMPARE(browser.toHtml(), before); // nothing loaded in place
        QVERIFY(browser.source().isEmpty());
    }

    // Server HTML too deep or too large to lay out is shown as plain text, cut short; before, 20
    // nested tables held the program for half a minute and 6,000 crashed it, at every start.
    void deepOrHugePagesShowAsPlainText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("startsWith");
        const QString table = QStringLiteral("<table><tr><td>");
        const QString tableEnd = QStringLiteral("</td></tr></table>");
        QTest::newRow("20 nested tables") << table.repeated(20) + QStringLiteral("Deep") + tableEnd.repeated(20) << "Deep";
        QTest::newRow("6000 nested tables") << table.repeated(6000) + QStringLiteral("Deeper") + tableEnd.repeated(6000)
                                            << "Deeper";
        QTest::newRow("26 MB flat notice")
            << QStringLiteral("<p>News <b>today</b></p>").repeated(26 * 1024 * 1024 / 24) << "News today";
    }

    void deepOrHugePagesShowAsPlainText()
    {
        QFETCH(QString, html);
        QFETCH(QString, startsWith);
        NoticeBrowserQOZ browser;
        browser.resize(526, 344);
        browser.show();
        browser.LoadTemporaryPageQOZ(LegacyUpdateEngine::ReleaseNotesPage(html));
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        const QString text = browser.toPlainText();
        QVERIFY2(text.startsWith(startsWith), qPrintable(text.left(80)));
        QVERIFY(text.size() <= 20000); // a few screens, not the page
        QVERIFY(browser.document()->rootFrame()->childFrames().isEmpty()); // no table was laid out
    }

    // Must not change: a small table with bold text and a link shows as rich text.
    void smallTableStaysRichText()
    {
        NoticeBrowserQOZ browser;
        browser.LoadTemporaryPageQOZ(LegacyUpdateEngine::ReleaseNotesPage(QStringLiteral(
            "<table><tr><td><b>Fits</b></td><td><a href='https://example.com/more'>more</a></td></tr></table>")));
        const QList<QTextFrame*> frames = browser.document()->rootFrame()->childFrames();
        QCOMPARE(frames.size(), 1);
        QVERIFY(qobject_cast<QTextTable*>(frames.first()));
        QVERIFY(browser.toHtml().contains(QLatin1String("https://example.com/more")));
        QTextCursor bold = browser.document()->find(QStringLiteral("Fits"));
        QVERIFY(!bold.isNull());
        QCOMPARE(bold.charFormat().fontWeight(), int(QFont::Bold));
    }

    void nothingIsFetched()
    {
        NoticeBrowserQOZ browser;
        QCOMPARE(browser.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("https://127.0.0.1:1/track.png"))), QVariant());
        QCOMPARE(browser.loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("file:///etc/hosts"))), QVariant());
    }

    void looksRight()
    {
        NoticeBrowserQOZ browser;
        browser.resize(420, 220);
        browser.LoadTemporaryPageQOZ(LegacyUpdateEngine::ReleaseNotesPage(
            QStringLiteral("<h3>Stackhaven 5.2</h3><ul><li>Faster search in large libraries</li>"
                           "<li>Loans show late fees</li></ul><p><a href='https://example.com/notes'>Full notes</a>"
                           " <img src='https://127.0.0.1:1/pixel.png'></p>")));
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        const QImage shot = browser.grab().toImage();
        QVERIFY(!shot.isNull());
        const QString out = qEnvironmentVariable("STACKHAVEN_SHOTS");
        if (!out.isEmpty())
            QVERIFY(shot.save(QDir(out).filePath(QStringLiteral("notice-browser.png"))));
    }
};

QTEST_MAIN(tst_NoticeBrowserQOZ)
#include "tst_NoticeBrowserQOZ.moc"
