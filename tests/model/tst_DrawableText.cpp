// The part of an outside text that is laid out where it is drawn, and the covers and borrower
// pictures that draw a title or a name with it.

#include "TestSupport.h"
#include "DrawableText.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"
#include "TK3RecordPictures.h"

#include <QPainter>
#include <QTest>

namespace {

// A text of ordinary words, length units long.
QString words(qsizetype length)
{
    const QString word = QStringLiteral("Amet lorem ipsum dolor sit ");
    QString text = word.repeated(length / word.size() + 1);
    text.truncate(length);
    return text;
}

QImage itemCover(const QString& title, qint64 mode)
{
    TK3Record item(TK3Record::KindBook);
    item.Title = title;
    QImage canvas(400, 400, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter g(&canvas);
    g.setRenderHint(QPainter::TextAntialiasing);
    item.DrawExtras(g, 1.0, mode, true, false);
    return canvas;
}

QImage borrowerPicture(const QString& name, qint64 mode)
{
    TK3BorrowerAccount account;
    account.FirstName = name;
    QImage canvas(400, 400, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter g(&canvas);
    g.setRenderHint(QPainter::TextAntialiasing);
    account.DrawExtras(g, 1.0, mode, true);
    return canvas;
}

} // namespace

class tst_DrawableText : public QObject
{
    Q_OBJECT

private slots:
    void prefix_data()
    {
        const qsizetype most = DrawableText::kLongestDrawnText;
        const QString pair = QStringLiteral("\U0001F600");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("a short title") << QStringLiteral("Emma") << QStringLiteral("Emma");
        QTest::newRow("as long as is drawn") << QString(most, QLatin1Char('a')) << QString(most, QLatin1Char('a'));
        QTest::newRow("longer") << QString(most + 1, QLatin1Char('a')) << QString(most, QLatin1Char('a'));
        QTest::newRow("a pair across the cut") << QString(most - 1, QLatin1Char('a')) + pair + QStringLiteral("b")
                                                << QString(most - 1, QLatin1Char('a'));
        QTest::newRow("a pair ending at the cut") << QString(most - 2, QLatin1Char('a')) + pair + QStringLiteral("b")
                                                  << QString(most - 2, QLatin1Char('a')) + pair;
        QTest::newRow("pairs only") << pair.repeated(most) << pair.repeated(most / 2);
    }
    void prefix()
    {
        QFETCH(QString, text);
        QFETCH(QString, drawn);
        QCOMPARE(DrawableText::Prefix(text), drawn);
    }

    // A cover or a borrower's picture shows the start of a huge title or name exactly as it shows
    // a text that holds no more than can show, and draws it at once (before, the whole text was
    // laid out with word wrap on every drawing).
    void aHugeTextDrawsItsStartQuickly_data()
    {
        QTest::addColumn<bool>("borrower");
        QTest::addColumn<qint64>("mode");
        QTest::newRow("gallery cover") << false << qint64(TK3RecordPictures::ModeGallery);
        QTest::newRow("list cover") << false << qint64(TK3RecordPictures::ModeList);
        QTest::newRow("cover flow cover") << false << qint64(TK3RecordPictures::ModeCoverFlow);
        QTest::newRow("borrower tile") << true << qint64(2);
        QTest::newRow("borrower list") << true << qint64(1);
    }
    void aHugeTextDrawsItsStartQuickly()
    {
        QFETCH(bool, borrower);
        QFETCH(qint64, mode);
        const QString huge = words(20'000'000);
        const auto draw = [&](const QString& text) {
            return borrower ? borrowerPicture(text, mode) : itemCover(text, mode);
        };
        // Quiet, the drawing takes 1 to 10 ms of this thread's CPU time.
        const TestSupport::WorkClock clock;
        const QImage drawn = draw(huge);
        const TestSupport::WorkSpan took = clock.taken();
        QVERIFY2(took.cpuMs < TestSupport::TimeBound(300), qPrintable(QStringLiteral("drawing the huge text took ") + took.text()));
        QCOMPARE(drawn, draw(huge.first(3000)));
        // The text is drawn at all: the picture differs from that of a short name.
        QVERIFY(drawn != draw(QStringLiteral("Emma")));
    }
};

QTEST_MAIN(tst_DrawableText)
#include "tst_DrawableText.moc"
