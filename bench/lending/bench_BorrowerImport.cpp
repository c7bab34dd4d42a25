// The borrower text import on a large library: 100,000 realistic items (STACKHAVEN_BENCH_PROFILE=
// collector for the heavier shape) and a 100,000-row tab-delimited borrower file of realistic
// names and words (eight mapped columns, about 150 characters a row). Measures loading the file
// into rows on the Text page, and the import from the Import button until the borrowers are in
// the library (thread, merge and the one refresh). Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/lending_bench_BorrowerImport
#include "../model/RealisticLibrary.h"

#include "CoreBasicUI.h"
#include "LendingBenchHost.h"
#include "LibraryDocument.h"
#include "TK3BorrowerAccount.h"
#include "ViewImportBorrowersTextFile.h"
#include "wndBorrowImport.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class BenchBorrowerImport : public QObject
{
    Q_OBJECT

private:
    static constexpr int kItems = 100000;
    static constexpr int kRows = 100000;
    LendingBenchHost host;
    QTemporaryDir dir;
    QString path;

private slots:
    void initTestCase()
    {
        CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage& m) { qWarning() << m.headline; });
        QVERIFY(host.doc.LoadFile(FolderItem()));
        host.doc.SetItems(RealisticLibrary::make(kItems, RealisticLibrary::profileFromEnvironment()));
        QRandomGenerator rng(23);
        const QStringList& names = RealisticLibrary::names();
        QString text;
        for (int r = 0; r < kRows; ++r) {
            const QString name = names.at(rng.bounded(names.size()));
            const QStringList row{name.section(QLatin1Char(' '), 0, 0), name.section(QLatin1Char(' '), 1),
                                  QStringLiteral("%1 %2 Street").arg(rng.bounded(1, 999)).arg(RealisticLibrary::phrase(rng, 1)),
                                  RealisticLibrary::phrase(rng, 1), QStringLiteral("%1").arg(rng.bounded(10000, 99999)),
                                  QStringLiteral("reader%1@example.org").arg(r), QStringLiteral("+1 555 %1").arg(rng.bounded(1000000)),
                                  RealisticLibrary::phrase(rng, 12), QStringLiteral("%1.50").arg(rng.bounded(20))};
            text += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
        path = dir.filePath(QStringLiteral("borrowers.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        qInfo("borrower file: %lld bytes", qint64(file.size()));
    }

    void loadFile_data()
    {
        QTest::addColumn<bool>("removeQuotes");
        QTest::newRow("quotes kept") << false;
        QTest::newRow("quotes removed") << true;
    }

    void loadFile()
    {
        QFETCH(bool, removeQuotes);
        auto* window = wndBorrowImport::OpenBorrowImportWindow(host, QStringLiteral("Import"));
        window->vwImportBorrowersTextFile->chkStripQuotes->setChecked(removeQuotes);
        QBENCHMARK {
            window->vwImportBorrowersTextFile->LoadFile(FolderItem(path));
        }
        QCOMPARE(window->vwImportBorrowersTextFile->xLoadedRecords.size(), qsizetype(kRows));
        delete window;
    }

    void importAndMerge()
    {
        QPointer<wndBorrowImport> window = wndBorrowImport::OpenBorrowImportWindow(host, QStringLiteral("Import"));
        ViewImportBorrowersTextFile* page = window->vwImportBorrowersTextFile;
        page->LoadFile(FolderItem(path));
        const QStringList keys{"FirstName", "LastName", "AddressLine1", "City", "ZipCode", "EMailAddress",
                               "PhoneNumber", "Notes", "PaidCredits"};
        for (int i = 0; i < keys.size(); ++i)
            page->SetDestination(i, keys.at(i));
        // QtTest may run a benchmark function more than once: each run counts from its own start.
        const qsizetype before = host.doc.xBorrowers().size();
        const int updatesBefore = host.massiveUpdates;
        QBENCHMARK_ONCE {
            page->btnImport->click();
            QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 60000);
        }
        QCOMPARE(host.doc.xBorrowers().size(), before + kRows);
        QCOMPARE(host.massiveUpdates, updatesBefore + 1);
    }
};

QTEST_MAIN(BenchBorrowerImport)
#include "bench_BorrowerImport.moc"
