#include "CorePreferences.h"
#include "ScratchPreferences.h"
#include "ToolbandSearchBarQOZ.h"
#include "ToolbandSearchCanvasQOZ.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

void send(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void click(QWidget* widget, QPoint pos)
{
    send(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

} // namespace

class tst_ToolbandSearchBarQOZ : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<ToolbandSearchBarQOZ> band;

    void typeText(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(band->txtSearch(), c.toLatin1());
    }

private slots:
    void init()
    {
        prefs = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::SetupGlobalDefaults();
        band = std::make_unique<ToolbandSearchBarQOZ>();
        band->HasSearchMenu = true;
        band->resize(187, 49);
        band->show();
        QVERIFY(QTest::qWaitForWindowExposed(band.get()));
    }

    void cleanup()
    {
        band.reset();
        prefs.reset();
    }

    void layoutKeepsTheBoxAtTheRightEnd()
    {
        QCOMPARE(band->cvsCancel()->geometry(), QRect(168, 0, 19, 49));
        QCOMPARE(band->txtSearch()->geometry(), QRect(36, 17, 132, 17));
        QCOMPARE(band->cvsDrop()->geometry(), QRect(13, 0, 23, 49));
        QCOMPARE(band->cvsSearchLeftEmpty()->width(), 13);
        QVERIFY(band->cvsDrop()->HasSearchMenu());
        band->HasSearchMenu = false; // after opening: the left end keeps its arrow
        band->hide();
        band->show();
        QVERIFY(band->cvsDrop()->HasSearchMenu());
    }

    void smallVersion()
    {
        ToolbandSearchBarQOZ small;
        small.SmallVersion = true;
        small.resize(187, 33);
        small.show();
        QCOMPARE(small.height(), 33);
        QCOMPARE(small.txtSearch()->y(), 9);
        QCOMPARE(small.cvsSearchBoxBottom()->y(), 26);
        QCOMPARE(small.cvsSearchBoxBottom()->height(), 8);
        QCOMPARE(small.cvsCancel()->height(), 33);
    }

    void liveSearchBeginsOnceAfterTheLastKey()
    {
        QSignalSpy searches(band.get(), &ToolbandSearchBarQOZ::SearchBegin);
        typeText(QStringLiteral("abc"));
        QVERIFY(band->tmSearch()->isActive());
        QCOMPARE(searches.size(), 0);
        QVERIFY(searches.wait(2000));
        QTest::qWait(200);
        QCOMPARE(searches.size(), 1);
        QCOMPARE(searches.at(0).at(0).toString(), QStringLiteral("abc"));
        QCOMPARE(band->LastSearchQuery, QStringLiteral("abc"));
        QVERIFY(band->cvsCancel()->SearchActive);
    }

    void liveSearchOffWaitsForReturn()
    {
        CorePreferences::SetPrefsDefaultValue(QStringLiteral("EnableLiveSearch"), false);
        QSignalSpy searches(band.get(), &ToolbandSearchBarQOZ::SearchBegin);
        typeText(QStringLiteral("ab"));
        QVERIFY(!band->tmSearch()->isActive());
        QTest::keyClick(band->txtSearch(), Qt::Key_Return);
        QCOMPARE(searches.size(), 1);
        QCOMPARE(searches.at(0).at(0).toString(), QStringLiteral("ab"));
    }

    void returnWithinTheSecondSearchesOnce()
    {
        QSignalSpy searches(band.get(), &ToolbandSearchBarQOZ::SearchBegin);
        typeText(QStringLiteral("xy"));
        QTest::keyClick(band->txtSearch(), Qt::Key_Enter);
        QVERIFY(!band->tmSearch()->isActive());
        QTest::qWait(1200);
        QCOMPARE(searches.size(), 1);
        // Escape goes to the field: no search, text kept.
        QTest::keyClick(band->txtSearch(), Qt::Key_Escape);
        QCOMPARE(band->txtSearch()->text(), QStringLiteral("xy"));
        QCOMPARE(searches.size(), 1);
    }

    void pastedLongTextIsSearchedWhole()
    {
        const QString pasted = QString(40000, QLatin1Char('x')) + QStringLiteral("end");
        QApplication::clipboard()->setText(pasted);
        QSignalSpy searches(band.get(), &ToolbandSearchBarQOZ::SearchBegin);
        band->txtSearch()->setFocus();
        QTest::keySequence(band->txtSearch(), QKeySequence::Paste);
        QCOMPARE(band->txtSearch()->text(), pasted);
        QTest::keyClick(band->txtSearch(), Qt::Key_Return);
        QCOMPARE(searches.size(), 1);
        QCOMPARE(searches.at(0).at(0).toString(), pasted);
    }

    void committedInputMethodTextStartsLiveSearch()
    {
        QSignalSpy searches(band.get(), &ToolbandSearchBarQOZ::SearchBegin);
        QInputMethodEvent composing(QString::fromUtf8("\xe3\x81\x8b"), {});
        QApplication::sendEvent(band->txtSearch(), &composing);
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8("\xe6\x98\xa0\xe7\x94\xbb"));
        QApplication::sendEvent(band->txtSearch(), &commit);
        QVERIFY(band->tmSearch()->isActive());
        QCOMPARE(searches.size(), 0);
        QVERIFY(searches.wait(2000));
        QCOMPARE(searches.at(0).at(0).toString(), QString::fromUtf8("\xe6\x98\xa0\xe7\x94\xbb"));
    }

    void returnInEmptyFieldRemovesTheCross()
    {
        band->cvsCancel()->SearchActive = true;
        QSignalSpy searches(band.get(), &ToolbandSearchBarQOZ::SearchBegin);
        QTest::keyClick(band->txtSearch(), Qt::Key_Return);
        QCOMPARE(searches.size(), 1);
        QCOMPARE(searches.at(0).at(0).toString(), QString());
        QVERIFY(!band->cvsCancel()->SearchActive);
    }

    void cancelCrossEmptiesTheFieldAndSearchesOnce()
    {
        typeText(QStringLiteral("abc"));
        band->ForcePerformSearch();
        QVERIFY(band->cvsCancel()->SearchActive);
        QSignalSpy searches(band.get(), &ToolbandSearchBarQOZ::SearchBegin);
        ToolbandSearchCanvasQOZ* cross = band->cvsCancel();
        // Press inside, drag out, release outside: nothing.
        send(cross, QEvent::MouseButtonPress, QPoint(5, 20), Qt::LeftButton);
        send(cross, QEvent::MouseMove, QPoint(40, 20), Qt::LeftButton);
        send(cross, QEvent::MouseButtonRelease, QPoint(40, 20), Qt::NoButton);
        QVERIFY(cross->SearchActive);
        QCOMPARE(searches.size(), 0);
        // A release on the right edge counts as inside.
        send(cross, QEvent::MouseButtonPress, QPoint(5, 20), Qt::LeftButton);
        send(cross, QEvent::MouseButtonRelease, QPoint(cross->width(), 20), Qt::NoButton);
        QVERIFY(!cross->SearchActive);
        QCOMPARE(band->txtSearch()->text(), QString());
        QTest::qWait(1200);
        QCOMPARE(searches.size(), 1);
        QCOMPARE(searches.at(0).at(0).toString(), QString());
    }

    void crossWithoutSearchIsNoButton()
    {
        QSignalSpy searches(band.get(), &ToolbandSearchBarQOZ::SearchBegin);
        click(band->cvsCancel(), QPoint(5, 20));
        QCOMPARE(searches.size(), 0);
    }

    void providerMenuChecksAndSearches()
    {
        QStringList populated;
        band->PopulateDropDown = [&](QMenu* menu) {
            menu->addAction(QStringLiteral("Keyword"))->setData(QString());
            menu->addAction(QStringLiteral("ISBN"))->setData(QStringLiteral("ISBN"));
            QMenu* more = menu->addMenu(QStringLiteral("More"));
            more->addAction(QStringLiteral("UPC"))->setData(QStringLiteral("UPC"));
            populated << QStringLiteral("x");
            return false;
        };
        QStringList checked;
        QString choose = QStringLiteral("UPC");
        band->PopUpMenuQOZ = [&](QMenu* menu, const QPoint&) -> QAction* {
            checked.clear();
            QAction* wanted = nullptr;
            const QList<QAction*> all = menu->actions() + menu->actions().at(2)->menu()->actions();
            for (QAction* action : all) {
                if (action->isChecked())
                    checked << action->text();
                if (action->text() == choose)
                    wanted = action;
            }
            return wanted;
        };
        QSignalSpy searches(band.get(), &ToolbandSearchBarQOZ::SearchBegin);
        click(band->cvsDrop(), QPoint(5, 20));
        QCOMPARE(checked, QStringList{QStringLiteral("Keyword")});
        QCOMPARE(band->CurrentSearchProvider, QStringLiteral("UPC"));
        QCOMPARE(searches.size(), 1);
        choose.clear(); // dismissed
        click(band->cvsDrop(), QPoint(5, 20));
        QCOMPARE(checked, QStringList{QStringLiteral("UPC")});
        QCOMPARE(searches.size(), 1);
        QCOMPARE(band->CurrentSearchProvider, QStringLiteral("UPC"));

        band->PopulateDropDown = [](QMenu*) { return true; };
        checked << QStringLiteral("untouched");
        click(band->cvsDrop(), QPoint(5, 20));
        QCOMPARE(checked.last(), QStringLiteral("untouched"));
    }

    void pieceMenuFlagOnlyOnTheLeftEnd()
    {
        ToolbandSearchCanvasQOZ piece;
        piece.SetHasSearchMenu(true);
        QVERIFY(!piece.HasSearchMenu());
        piece.BlueType = 1;
        piece.SetHasSearchMenu(true);
        QVERIFY(piece.HasSearchMenu());
    }

    void stripColours()
    {
        const QImage image = render(*band);
        QCOMPARE(image.pixelColor(5, 0), QColor(0x2E, 0x2E, 0x2E));
        QCOMPARE(image.pixelColor(5, 1), QColor(0xDA, 0xDA, 0xDA));
        QCOMPARE(image.pixelColor(5, 2), QColor(0xB5, 0xB5, 0xB5));
        // The box: white behind the field.
        QCOMPARE(image.pixelColor(100, 25), QColor(Qt::white));
        ToolbandSearchBarQOZ small;
        small.SmallVersion = true;
        small.resize(187, 33);
        small.show();
        QCOMPARE(render(small).pixelColor(5, 0), QColor(0x99, 0x99, 0x99));
    }
};

QTEST_MAIN(tst_ToolbandSearchBarQOZ)
#include "tst_ToolbandSearchBarQOZ.moc"
