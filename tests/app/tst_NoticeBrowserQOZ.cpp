#include "LegacyUpdateEngine.h"
#include "NoticeBrowserQOZ.h"
#include "URLOpenerQOZ.h"

#include <QDir>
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
