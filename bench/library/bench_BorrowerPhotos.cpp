// Lending in a library whose borrowers hold phone photos: 20 borrowers with a 4000 x 3000 JPEG
// each, beside 10,000 realistic items (STACKHAVEN_BENCH_ITEMS sets another count), written by the
// program and read back. Each step as the user takes it, on a real main window, with its wall
// and CPU time and the resident memory after it:
//   save      the document written the first time, the photos given in memory (each encoded);
//   save again the same document written again unchanged: the photos' bytes made at the first
//             save are written again, so this costs a small part of the first;
//   open      the document opened into a main window and shown ("(read)": its reading alone);
//   Ctrl+B    "Mark as Borrowed" on one item until the check-out window stands shown;
//   Borrow    the Borrow button until the check-out window has closed and the views are refreshed;
//   pictures  the check-out window's borrower pictures (made in the background) all arrived;
//             Borrow is timed after them: while one is still being made, closing the window
//             waits for it (a picture at most).
//   Borrowers the Borrowers view shown with every borrower's tile.
// STACKHAVEN_BENCH_NO_PHOTOS=1 gives the same library without the photos. Run by hand:
//     QT_QPA_PLATFORM=offscreen build/bench/library_bench_BorrowerPhotos
#include "../model/BenchProcess.h"
#include "../model/RealisticLibrary.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "LibraryDocument.h"
#include "SidebarListbox.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndConfirmBorrow.h"
#include "wndLibrary.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A photo-like picture: soft gradients under fine noise, as a camera gives, so that it encodes
// to a JPEG of a phone photo's size.
QByteArray photo(int seed)
{
    QImage picture(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator rng{quint32(seed)};
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int n = int(rng.bounded(24));
            line[x] = qRgb((x / 16 + seed * 40 + n) & 255, (y / 12 + n) & 255, ((x + y) / 28 + seed * 9 + n) & 255);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 85);
    return bytes;
}

} // namespace

class BenchBorrowerPhotos : public QObject
{
    Q_OBJECT

private:
    static constexpr int kBorrowers = 20;
    QTemporaryDir dir;
    FolderItem file;
    QString itemID;
    std::unique_ptr<wndLibrary> window;
    QElapsedTimer wall;
    qint64 cpuStart = 0;

    void start()
    {
        cpuStart = BenchProcess::cpuMs();
        wall.start();
    }
    void report(const char* step)
    {
        qInfo().noquote() << QStringLiteral("%1: %2 ms wall, %3 ms CPU, %4 MB resident")
                                 .arg(QLatin1String(step), -10)
                                 .arg(wall.elapsed())
                                 .arg(BenchProcess::cpuMs() - cpuStart)
                                 .arg(BenchProcess::residentMB());
    }

private slots:
    void initTestCase()
    {
        CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage& m) { qWarning() << m.headline; });
        auto& hooks = wndLibrary::ChildWindowHooks();
        hooks.OpenCheckOutWindow = [](wndLibrary& library, const QStringList& items, const QString& borrower) {
            wndConfirmBorrow::OpenCheckOutWindow(library, items, borrower);
        };
        hooks.ReloadChildWindows.append([] { wndConfirmBorrow::ReloadAll(); });

        // The document, written by a main window as the program writes it.
        const bool withPhotos = !qEnvironmentVariableIsSet("STACKHAVEN_BENCH_NO_PHOTOS");
        QList<QByteArray> photos;
        for (int p = 0; p < (withPhotos ? 4 : 1); ++p)
            photos.append(photo(p));
        qInfo() << "a photo is" << photos.first().size() / 1024 << "KB of JPEG";
        const int items = qEnvironmentVariableIsSet("STACKHAVEN_BENCH_ITEMS")
                              ? qEnvironmentVariableIntValue("STACKHAVEN_BENCH_ITEMS")
                              : 10000;
        file = FolderItem(dir.filePath(QStringLiteral("Photos.tk3")));
        {
            wndLibrary writer;
            writer.LoadFile(FolderItem());
            LibraryDocument& doc = writer.Document();
            doc.SetItems(RealisticLibrary::make(items, RealisticLibrary::profileFromEnvironment()));
            itemID = doc.xInventoryItems().at(items / 2)->UniqueID;
            for (int b = 0; b < kBorrowers; ++b) {
                auto borrower = std::make_shared<TK3BorrowerAccount>();
                borrower->UniqueID = doc.GenerateNewUIDBorrowerAccount();
                borrower->FirstName = RealisticLibrary::names().at(b % RealisticLibrary::names().size()).section(' ', 0, 0);
                borrower->LastName = QStringLiteral("Reader %1").arg(b);
                if (withPhotos)
                    borrower->SetUserIcon(QImage::fromData(photos.at(b % photos.size()), "JPG"));
                doc.AddBorrower(borrower);
            }
            start();
            QVERIFY(writer.SaveDocument(file, false));
            report("save");
            start();
            QVERIFY(writer.SaveDocument(file, false));
            report("save again");
        }
        qInfo() << "document:" << QFileInfo(file.path()).size() / (1024 * 1024) << "MB;" << items << "items,"
                << kBorrowers << "borrowers; resident now" << BenchProcess::residentMB() << "MB";
    }

    void lendingWithPhotos()
    {
        start();
        window = std::make_unique<wndLibrary>();
        window->LoadFile(file);
        report("(read)");
        window->show();
        QCoreApplication::processEvents();
        report("open");
        QCOMPARE(window->Document().xBorrowers().size(), qsizetype(kBorrowers));

        start();
        // What "Mark as Borrowed" does with the selected item.
        window->BorrowRecord_CreateForItems({itemID}, QString());
        const QList<wndConfirmBorrow*> windows = wndConfirmBorrow::OpenWindows(window.get());
        QCOMPARE(windows.size(), qsizetype(1));
        wndConfirmBorrow* checkOut = windows.first();
        QCoreApplication::processEvents();
        QVERIFY(checkOut->isVisible());
        report("Ctrl+B");

        start();
        const auto allArrived = [&] {
            for (qint64 row = 0; row < checkOut->lstBorrowers()->ListCount(); ++row) {
                if (checkOut->lstBorrowers()->RowPictureRetina(row, false).isNull())
                    return false;
            }
            return checkOut->lstBorrowers()->ListCount() == kBorrowers;
        };
        QTRY_VERIFY_WITH_TIMEOUT(allArrived(), 120000);
        report("pictures");

        start();
        checkOut->lstBorrowers()->SetListIndex(3);
        QPointer<wndConfirmBorrow> guard = checkOut;
        checkOut->btnBorrow()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->isVisible(), 60000);
        report("Borrow");
        QCOMPARE(window->Document().LoansOfItem(itemID).size(), qsizetype(1));

        start();
        window->wCollections->SelectCollectionWithUID(QStringLiteral("BORROWERS"));
        QCoreApplication::processEvents();
        report("Borrowers");
    }

    void cleanupTestCase()
    {
        window.reset();
    }
};

QTEST_MAIN(BenchBorrowerPhotos)
#include "bench_BorrowerPhotos.moc"
