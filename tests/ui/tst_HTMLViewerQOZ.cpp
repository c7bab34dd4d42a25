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

QTEST_MAIN(tst_HTMLViewerQOZ)
#include "tst_HTMLViewerQOZ.moc"
