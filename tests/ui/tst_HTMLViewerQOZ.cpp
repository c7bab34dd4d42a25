#include "CoreBasicUI.h"
#include "FolderItem.h"
#include "HTMLViewerQOZ.h"
#include "URLOpenerQOZ.h"

#include <QFile>
#include <QtTest>

namespace {

void grabTo(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("STACKHAVEN_GRAB_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class tst_HTMLViewerQOZ : public QObject
{
    Q_OBJECT

private slots:
    void pagesLiveAsLongAsTheViewer();
    void pageIsUtf8();
    void emptyPageStillLoads();
    void vanishedPageIsSkipped();
    void linksOpenOnlyWebAndMail();
    void layoutBounds_data();
    void layoutBounds();
};

void tst_HTMLViewerQOZ::pagesLiveAsLongAsTheViewer()
{
    QList<FolderItem> pages;
    {
        HTMLViewerQOZ viewer;
        viewer.LoadTemporaryPageQOZ(QStringLiteral("<h1>Version 2</h1>"));
        viewer.LoadTemporaryPageQOZ(QStringLiteral("<h1>Version 3</h1>"));
        pages = viewer.TemporaryPagesQOZ();
        QCOMPARE(pages.size(), 2);
        for (const FolderItem& page : pages) {
            QVERIFY(page.exists());
            QVERIFY(page.name().startsWith(QLatin1String("QOZTemp-")));
            QVERIFY(page.name().endsWith(QLatin1String(".html")));
            // In the program's own temporary folder, not the shared one.
            QCOMPARE(page.parent(), FolderItem::temporaryFolder());
        }
        QVERIFY(viewer.toPlainText().contains(QLatin1String("Version 3")));
    }
    for (const FolderItem& page : pages)
        QVERIFY(!page.exists());
}

void tst_HTMLViewerQOZ::pageIsUtf8()
{
    HTMLViewerQOZ viewer;
    const QString text = QStringLiteral("Café, naïve, 東京, €12");
    viewer.LoadTemporaryPageQOZ(QStringLiteral("<html><body><p>") + text + QStringLiteral("</p></body></html>"));
    QVERIFY2(viewer.toPlainText().contains(text), qPrintable(viewer.toPlainText()));
    QFile file(viewer.TemporaryPagesQOZ().first().nativePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.contains(text.toUtf8()));
    viewer.resize(260, 80);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    grabTo(&viewer, QStringLiteral("HTMLViewerQOZ"));
}

void tst_HTMLViewerQOZ::emptyPageStillLoads()
{
    HTMLViewerQOZ viewer;
    viewer.LoadTemporaryPageQOZ(QString());
    QCOMPARE(viewer.TemporaryPagesQOZ().size(), 1);
    QVERIFY(viewer.TemporaryPagesQOZ().first().exists());
}

void tst_HTMLViewerQOZ::vanishedPageIsSkipped()
{
    QStringList messages;
    const auto previous = CoreBasicUI::SetMsgBoxPresenter(
        [&](const CoreBasicUI::MsgBoxMessage& m) { messages.append(m.headline); });
    {
        HTMLViewerQOZ viewer;
        viewer.LoadTemporaryPageQOZ(QStringLiteral("<p>x</p>"));
        QVERIFY(viewer.TemporaryPagesQOZ().first().remove() == 0);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Failed to delete")));
    }
    CoreBasicUI::SetMsgBoxPresenter(previous);
    QVERIFY(messages.isEmpty());
}

void tst_HTMLViewerQOZ::linksOpenOnlyWebAndMail()
{
    QList<QUrl> opened;
    URLOpenerQOZ::SetURLOpener([&](const QUrl& url) { opened.append(url); });
    HTMLViewerQOZ viewer;
    viewer.LoadTemporaryPageQOZ(QStringLiteral("<a href='https://example.com/notes'>notes</a>"));
    emit viewer.anchorClicked(QUrl(QStringLiteral("https://example.com/notes")));
    emit viewer.anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    URLOpenerQOZ::SetURLOpener(nullptr);
    QCOMPARE(opened, QList<QUrl>({QUrl(QStringLiteral("https://example.com/notes"))}));
    QVERIFY(viewer.toPlainText().contains(QLatin1String("notes")));
}

static QString nested(const QString& open, const QString& close, int depth, const QString& inner = QStringLiteral("x"))
{
    return open.repeated(depth) + inner + close.repeated(depth);
}

void tst_HTMLViewerQOZ::layoutBounds_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("within");
    const QString table = QStringLiteral("<table border=1><tr><td>");
    const QString tableEnd = QStringLiteral("</td></tr></table>");
    QTest::newRow("small table, bold, link")
        << "<table><tr><td><b>Fits</b></td><td><a href='https://example.com'>more</a></td></tr></table>" << true;
    QTest::newRow("tables 6 deep") << nested(table, tableEnd, 6) << true;
    QTest::newRow("tables 7 deep") << nested(table, tableEnd, 7) << false;
    QTest::newRow("tables 20 deep") << nested(table, tableEnd, 20) << false;
    QTest::newRow("tables 20 deep, end tags left out") << table.repeated(20) << false;
    QTest::newRow("tables side by side") << (table + QStringLiteral("x") + tableEnd).repeated(200) << true;
    QTest::newRow("divs 64 deep") << nested(QStringLiteral("<div>"), QStringLiteral("</div>"), 64) << true;
    QTest::newRow("divs 65 deep") << nested(QStringLiteral("<div>"), QStringLiteral("</DIV>"), 65) << false;
    QTest::newRow("unclosed bold 5000") << QStringLiteral("<b>x").repeated(5000) << false;
    QTest::newRow("paragraphs without end tags") << QStringLiteral("<p>Line").repeated(2000) << true;
    QTest::newRow("list items without end tags") << "<ul>" + QStringLiteral("<li>Item").repeated(500) + "</ul>" << true;
    QTest::newRow("void and self-closed elements") << QStringLiteral("x<br><img src=a.png><hr/><span/>").repeated(500) << true;
    QTest::newRow("markup in script and comments")
        << "<script>" + QStringLiteral("<div>").repeated(100) + "</script><!-- " + QStringLiteral("<div>").repeated(100)
               + " --><p>Text</p>"
        << true;
    QTest::newRow("text with less-than signs") << QStringLiteral("5 < 6 and a<b ").repeated(100) << true;
    QTest::newRow("64 KiB") << QStringLiteral("<p>Note</p>").repeated(64 * 1024 / 11) << true;
    QTest::newRow("over 64 KiB") << QString(64 * 1024 + 1, QLatin1Char('x')) << false;
}

void tst_HTMLViewerQOZ::layoutBounds()
{
    QFETCH(QString, html);
    QFETCH(bool, within);
    QCOMPARE(HTMLViewerQOZ::IsWithinLayoutBoundsQOZ(html), within);
}

QTEST_MAIN(tst_HTMLViewerQOZ)
#include "tst_HTMLViewerQOZ.moc"
