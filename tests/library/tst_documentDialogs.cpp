// The save-conflict warning and the offer to import other catalogue programs' libraries: their
// texts, layout, replies and keys, on real windows offscreen.
#include "ApplicationIconCanvas.h"
#include "wndDetected.h"
#include "wndLibrary.h"
#include "wndSaveWarning.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class tst_documentDialogs : public QObject
{
    Q_OBJECT

    // STACKHAVEN_SCREENSHOTS names a folder where the dialogs are saved as pictures to look at.
    static void keepPicture(QWidget* window, const QString& name)
    {
        const QString folder = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS");
        if (!folder.isEmpty())
            window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private slots:
    void saveWarningLayout()
    {
        wndSaveWarning dialog;
        dialog.SetModificationDates(QDateTime(QDate(2024, 3, 1), QTime(10, 15)), QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.size(), QSize(466, 186));
        QCOMPARE(dialog.windowTitle(), QString());
        QCOMPARE(dialog.cvsAppIcon()->geometry(), QRect(20, 14, 64, 64));
        QCOMPARE(dialog.lblMessage()->geometry(), QRect(104, 14, 342, 34));
        QCOMPARE(dialog.lblDetails()->geometry(), QRect(104, 56, 342, 70));
        QCOMPARE(dialog.btnDoNotSave()->geometry(), QRect(206, 146, 112, 20));
        QCOMPARE(dialog.btnSaveAnyway()->geometry(), QRect(330, 146, 116, 20));
        QCOMPARE(dialog.lblMessage()->text(),
                 QStringLiteral("This database has been modified since it was opened, are you sure you wish to save?"));
        QVERIFY(dialog.lblMessage()->font().bold());
        const QString details = dialog.lblDetails()->text();
        QVERIFY(details.startsWith(QStringLiteral("This may be the result of another user editing this database.")));
        QVERIFY(!details.contains(QStringLiteral("[OPENMODDATE]")));
        QVERIFY(!details.contains(QStringLiteral("[CURRENTMODDATE]")));
        QVERIFY(details.contains(QStringLiteral("This Copy: ")));
        QVERIFY(details.contains(QStringLiteral("2024")));
        keepPicture(&dialog, QStringLiteral("wndSaveWarning"));
    }

    void saveWarningReplies_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<qint64>("reply");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Do Not Save") << "btnDoNotSave" << qint64(wndSaveWarning::ReplyDoNotSave) << true;
        QTest::newRow("Save Anyway") << "btnSaveAnyway" << qint64(wndSaveWarning::ReplySaveAnyway) << true;
        QTest::newRow("File > Close") << "FileClose" << qint64(wndSaveWarning::ReplyNone) << true;
        QTest::newRow("Return") << "Return" << qint64(wndSaveWarning::ReplyNone) << false;
        QTest::newRow("Escape") << "Escape" << qint64(wndSaveWarning::ReplyNone) << false;
    }

    void saveWarningReplies()
    {
        QFETCH(QString, action);
        QFETCH(qint64, reply);
        QFETCH(bool, closes);
        wndSaveWarning dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        dialog.btnSaveAnyway()->setFocus();
        if (action == QLatin1String("btnDoNotSave"))
            dialog.btnDoNotSave()->click();
        else if (action == QLatin1String("btnSaveAnyway"))
            dialog.btnSaveAnyway()->click();
        else if (action == QLatin1String("FileClose"))
            QVERIFY(dialog.HandleMenuActionQOZ(QStringLiteral("FileClose")));
        else
            QTest::keyClick(dialog.btnSaveAnyway(), action == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Escape);
        QCOMPARE(dialog.iReply, reply);
        QCOMPARE(dialog.isVisible(), !closes);
    }

    void detectedLayout()
    {
        wndDetected prompt;
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));
        QCOMPARE(prompt.windowTitle(), QStringLiteral("Databases Detected!"));
        QCOMPARE(prompt.size(), QSize(466, 165));
        QCOMPARE(prompt.cvsAppIcon()->geometry(), QRect(20, 14, 64, 64));
        QCOMPARE(prompt.lblMessage()->geometry(), QRect(104, 14, 342, 34));
        QCOMPARE(prompt.lblDetails()->geometry(), QRect(104, 56, 342, 42));
        QCOMPARE(prompt.btnIgnore()->geometry(), QRect(276, 125, 80, 20));
        QCOMPARE(prompt.btnClose()->geometry(), QRect(368, 125, 78, 20));
        QCOMPARE(prompt.btnIgnore()->text(), QStringLiteral("Cancel"));
        QCOMPARE(prompt.btnClose()->text(), QStringLiteral("Import"));
        QVERIFY(prompt.btnClose()->isDefault());
        keepPicture(&prompt, QStringLiteral("wndDetected"));
    }

    void detectedKeysClose_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return imports") << int(Qt::Key_Return);
        QTest::newRow("Escape cancels") << int(Qt::Key_Escape);
    }

    void detectedKeysClose()
    {
        QFETCH(int, key);
        wndLibrary library;
        library.LoadFile(FolderItem());
        auto* prompt = new wndDetected();
        prompt->wParent = &library;
        prompt->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<wndDetected> guard(prompt);
        prompt->show();
        QVERIFY(QTest::qWaitForWindowExposed(prompt));
        QSignalSpy clicked(key == Qt::Key_Return ? prompt->btnClose() : prompt->btnIgnore(), &QPushButton::clicked);
        QTest::keyClick(prompt, Qt::Key(key));
        QCOMPARE(clicked.count(), 1);
        QTRY_VERIFY(guard.isNull());
    }
};

QTEST_MAIN(tst_documentDialogs)
#include "tst_documentDialogs.moc"
