#include "ThreadAppImport.h"

#include "SmartFolderItemQOZ.h"
#include "TK3Record.h"

#include "FolderItem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>

namespace {

struct Run {
    QStringList titles;
    QStringList statuses;
};

Run runThread(ThreadAppImport& thread, const std::function<void(ThreadAppImport&)>& onPause = {})
{
    Run run;
    thread.start();
    while (thread.ServicePause([&](qint64) {
        run.statuses << thread.LastMajorStatus;
        if (onPause)
            onPause(thread);
    }) != ThreadQOZ::ServiceResult::Ended)
        QThread::usleep(20);
    for (const auto& item : thread.xNewRecords)
        run.titles << item->Title;
    return run;
}

} // namespace

class tst_ThreadAppImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void scanFindsShownPrograms();
    void hiddenRootGivesNothing();
    void duplicates_data();
    void duplicates();
    void stopDuringScanAddsNothing();

private:
    void writeEntry(const QString& relativePath, const QString& body);
    std::unique_ptr<QTemporaryDir> dir;
    QString root;
};

void tst_ThreadAppImport::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    root = dir->filePath(QStringLiteral("applications"));
    QVERIFY(QDir().mkpath(root));
}

void tst_ThreadAppImport::writeEntry(const QString& relativePath, const QString& body)
{
    const QString path = root + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(body.toUtf8());
}

void tst_ThreadAppImport::scanFindsShownPrograms()
{
    writeEntry(QStringLiteral("alpha.desktop"),
               QStringLiteral("# comment\n[Desktop Entry]\nType=Application\nName[de]=Alpha DE\nName=Alpha\nIcon=alpha-icon\n"
                              "Exec=alpha\n[Desktop Action New]\nName=New Window\n"));
    writeEntry(QStringLiteral("deep/er/BETA.DESKTOP"), QStringLiteral("[Desktop Entry]\nName=Note\\sPad\n"));
    writeEntry(QStringLiteral("Suite.Tool.desktop"), QStringLiteral("[Desktop Entry]\nType=Application\n"));
    writeEntry(QStringLiteral("helper.desktop"), QStringLiteral("[Desktop Entry]\nName=Helper\nNoDisplay=true\n"));
    writeEntry(QStringLiteral("removed.desktop"), QStringLiteral("[Desktop Entry]\nName=Removed\nHidden=true\n"));
    writeEntry(QStringLiteral("shown.desktop"), QStringLiteral("[Desktop Entry]\nName=Shown\nNoDisplay=false\n"));
    writeEntry(QStringLiteral("readme.txt"), QStringLiteral("[Desktop Entry]\nName=Readme\n"));
    writeEntry(QStringLiteral("old.desktop.bak"), QStringLiteral("[Desktop Entry]\nName=Backup\n"));
    writeEntry(QStringLiteral(".dot.desktop"), QStringLiteral("[Desktop Entry]\nName=Dot\n"));
    writeEntry(QStringLiteral(".private/inner.desktop"), QStringLiteral("[Desktop Entry]\nName=Private\n"));
    // A folder named like an entry is one candidate, titled by its name, and not entered.
    writeEntry(QStringLiteral("Tools.desktop/inside.desktop"), QStringLiteral("[Desktop Entry]\nName=Inside\n"));

    ThreadAppImport thread;
    thread.FApps = {FolderItem(root)};
    thread.IgnoreDuplicates = false;
    const Run run = runThread(thread);
    QStringList titles = run.titles;
    titles.sort();
    QCOMPARE(titles, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Note Pad"), QStringLiteral("Shown"),
                                  QStringLiteral("Suite.Tool"), QStringLiteral("Tools")}));
    for (qsizetype i = 0; i < thread.xNewRecords.size(); ++i) {
        const auto& item = thread.xNewRecords.at(i);
        QCOMPARE(item->RecordType, qint64(TK3Record::KindSoftware));
        QVERIFY(item->LinkToFile);
        QVERIFY(item->UniqueID.isEmpty());
        QCOMPARE(thread.xIconNames.at(i), item->Title == QLatin1String("Alpha") ? QStringLiteral("alpha-icon") : QString());
        if (item->Title == QLatin1String("Alpha"))
            QCOMPARE(item->LinkToFile->GetFile().path(), root + QStringLiteral("/alpha.desktop"));
    }
    // Without the option, no duplicate steps.
    QVERIFY(run.statuses.contains(QStringLiteral("Preparing...")));
    QVERIFY(!run.statuses.contains(QStringLiteral("Compiling duplicate checker...")));
    QVERIFY(!run.statuses.contains(QStringLiteral("Checking for duplicates...")));
    QCOMPARE(run.statuses.last(), QStringLiteral("Import Complete!"));
}

void tst_ThreadAppImport::hiddenRootGivesNothing()
{
    const QString hidden = dir->filePath(QStringLiteral(".apps"));
    QVERIFY(QDir().mkpath(hidden));
    QFile file(hidden + QStringLiteral("/a.desktop"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nName=A\n");
    file.close();
    ThreadAppImport thread;
    thread.FApps = {FolderItem(hidden)};
    const Run run = runThread(thread);
    QVERIFY(thread.xNewRecords.isEmpty());
    QCOMPARE(run.statuses.last(), QStringLiteral("Import Complete!"));
}

void tst_ThreadAppImport::duplicates_data()
{
    QTest::addColumn<qint64>("existingKind");
    QTest::addColumn<QString>("existingTitle");
    QTest::addColumn<int>("kept"); // of the two programs "notepad" found in two folders

    const qint64 software = TK3Record::KindSoftware;
    QTest::newRow("spaces around and inside") << software << QStringLiteral("  Note Pad ") << 0;
    QTest::newRow("tab inside") << software << QStringLiteral("Note\tPad") << 2;
    QTest::newRow("blank title") << software << QStringLiteral("   ") << 2;
    // Only programs count.
    QTest::newRow("a book of the title") << qint64(TK3Record::KindBook) << QStringLiteral("Notepad") << 2;
}

void tst_ThreadAppImport::duplicates()
{
    QFETCH(qint64, existingKind);
    QFETCH(QString, existingTitle);
    QFETCH(int, kept);
    writeEntry(QStringLiteral("one/notepad.desktop"), QStringLiteral("[Desktop Entry]\nName=notepad\nIcon=np\n"));
    writeEntry(QStringLiteral("two/notepad.desktop"), QStringLiteral("[Desktop Entry]\nName=notepad\n"));
    writeEntry(QStringLiteral("two/other.desktop"), QStringLiteral("[Desktop Entry]\nName=Other\nIcon=other\n"));
    auto existing = std::make_shared<TK3Record>(existingKind);
    existing->Title = existingTitle;

    ThreadAppImport thread;
    thread.FApps = {FolderItem(root)};
    thread.xExistingTitles = ThreadAppImport::ExistingTitles({existing});
    const Run run = runThread(thread);
    QCOMPARE(run.titles.count(QStringLiteral("notepad")), kept);
    QCOMPARE(run.titles.count(QStringLiteral("Other")), 1);
    QCOMPARE(thread.SkippedDuplicates, qint64(2 - kept));
    // Each remaining item keeps its own icon.
    QCOMPARE(thread.xIconNames.size(), thread.xNewRecords.size());
    QCOMPARE(thread.xIconNames.at(run.titles.indexOf(QStringLiteral("Other"))), QStringLiteral("other"));
    QVERIFY(run.statuses.contains(QStringLiteral("Compiling duplicate checker...")));
    QVERIFY(run.statuses.contains(QStringLiteral("Checking for duplicates...")));
}

void tst_ThreadAppImport::stopDuringScanAddsNothing()
{
    for (int i = 0; i < 5; ++i)
        writeEntry(QStringLiteral("f%1/p.desktop").arg(i), QStringLiteral("[Desktop Entry]\nName=P\n"));
    ThreadAppImport thread;
    thread.FApps = {FolderItem(root)};
    const Run run = runThread(thread, [](ThreadAppImport& t) {
        if (t.LastMajorStatus == QLatin1String("Scanning for apps..."))
            t.AskToStop();
    });
    QVERIFY(thread.xNewRecords.isEmpty());
    QVERIFY(!run.statuses.contains(QStringLiteral("Import Complete!")));
}

QTEST_MAIN(tst_ThreadAppImport)
#include "tst_ThreadAppImport.moc"
