// The online lookup window as the program wires it: a found record becomes a new item of the
// library window through a new item editor, and Auto-Fill merges a record into the editor in front.

#include "../lookup/ServiceTestServer.h"
#include "AppWindowHooks.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "HTTPSocketQOZ.h"
#include "LibraryDocument.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TK3Record.h"
#include "TK3RecordMusicTrack.h"
#include "TK3WebFinderQOZ.h"
#include "ToolbandSearchBarQOZ.h"
#include "WindowListQOZ.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"
#include "wndWebFinder.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

class tst_LookupToLibrary : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        prefs = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::Load();
        previousPresenter = CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
        AppWindowHooks::Install();
        library = std::make_unique<wndLibrary>();
        library->LoadFile(FolderItem());
        library->show();
        finder = std::make_unique<wndWebFinder>();
        finder->setAttribute(Qt::WA_DeleteOnClose, false);
        finder->ConfigureControls();
        finder->show();
    }

    void cleanup()
    {
        for (wndItemDetails* editor : wndItemDetails::OpenItemEditors()) {
            editor->discard_changes_on_close = true;
            editor->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        finder.reset();
        library.reset();
        HTTPSocketQOZ::SetExtraCaCertificates({});
        server.reset();
        CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
        prefs.reset();
    }

    // Create opens a new, changed editor on a copy of the found record; saving it adds the item
    // to the library, and the found record stays in the lookup's list.
    void createAddsTheFoundItem()
    {
        CorePreferences::SetPrefsValue(QStringLiteral("AutoDLImages"), false);
        auto found = std::make_shared<TK3Record>(TK3Record::KindMovie);
        found->Title = QStringLiteral("Found Film");
        found->UPC = QStringLiteral("036000291452");
        found->EditMovie().z_MovieStudio = QStringLiteral("Studio Nine");
        deliver({found});
        const qsizetype before = library->ItemEditorLibrary().xInventoryItems().size();

        finder->ToolbarHandleClickQOZ(QStringLiteral("btnCreate"));
        const QList<wndItemDetails*> editors = wndItemDetails::OpenItemEditors(library.get());
        QCOMPARE(editors.size(), 1);
        wndItemDetails* editor = editors.first();
        QVERIFY(editor->isVisible());
        QVERIFY(editor->Changed());
        QVERIFY(editor->item_copy != found);
        QCOMPARE(editor->item_copy->Title, QStringLiteral("Found Film"));
        QVERIFY(!editor->BusyBarShowingQOZ());
        QCOMPARE(library->ItemEditorLibrary().xInventoryItems().size(), before);

        editor->Item_Save(true);
        const QList<LibraryContents::ItemPtr>& items = library->ItemEditorLibrary().xInventoryItems();
        QCOMPARE(items.size(), before + 1);
        const LibraryContents::ItemPtr& added = items.last();
        QCOMPARE(added->Title, QStringLiteral("Found Film"));
        QCOMPARE(added->UPC, QStringLiteral("036000291452"));
        QCOMPARE(added->Movie().z_MovieStudio, QStringLiteral("Studio Nine"));
        QVERIFY(!added->UniqueID.isEmpty());
        QVERIFY(found->UniqueID.isEmpty());
        QCOMPARE(finder->CurrentViewedItem(), found);
    }

    // With "AutoDLImages" on, the new editor fetches the record's picture itself.
    void createLoadsTheArtwork()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(servePictures(QSize(12, 8)));
        CorePreferences::SetPrefsValue(QStringLiteral("AutoDLImages"), false);
        auto found = std::make_shared<TK3Record>(TK3Record::KindBook);
        found->Title = QStringLiteral("Pictured Book");
        found->ArtworkURL = server->base() + QStringLiteral("/cover.png");
        deliver({found});
        CorePreferences::SetPrefsValue(QStringLiteral("AutoDLImages"), true);
        finder->ToolbarHandleClickQOZ(QStringLiteral("btnCreate"));
        const QList<wndItemDetails*> editors = wndItemDetails::OpenItemEditors(library.get());
        QCOMPARE(editors.size(), 1);
        QVERIFY(ServiceTest::waitFor([&] { return !editors.first()->item_copy->ProductImage.isNull(); }));
        QCOMPARE(editors.first()->item_copy->ProductImage.image().size(), QSize(12, 8));
        QVERIFY(found->ProductImage.isNull());
    }

    // Auto-Fill merges the record, with the searched ISBN, into the item editor in front.
    void autoFillReachesTheEditorInFront()
    {
        CorePreferences::SetPrefsValue(QStringLiteral("AutoDLImages"), false);
        library->ItemAdd(TK3Record::KindBook);
        const QList<wndItemDetails*> editors = wndItemDetails::OpenItemEditors(library.get());
        QCOMPARE(editors.size(), 1);
        wndItemDetails* editor = editors.first();
        WindowListQOZ::BringToFront(editor);

        auto found = std::make_shared<TK3Record>(TK3Record::KindBook);
        found->Title = QStringLiteral("Middlemarch");
        found->EditBook().z_BookAuthor = QStringLiteral("George Eliot");
        deliver({found});
        finder->barSearch()->LastSearchQuery = QStringLiteral("0-14-143954-4");
        finder->SetCurrentSearchProvider(QStringLiteral("ISBN"));
        finder->ToolbarHandleClickQOZ(QStringLiteral("btnAutoFillText"));
        QCOMPARE(editor->item_copy->Title, QStringLiteral("Middlemarch"));
        QCOMPARE(editor->item_copy->Book().z_BookAuthor, QStringLiteral("George Eliot"));
        QCOMPARE(found->ISBN, QStringLiteral("0-14-143954-4"));
        QCOMPARE(editor->item_copy->ISBN, QStringLiteral("0-14-143954-4"));
        QVERIFY(editor->Changed());
    }

    // Auto-Fill on an item of the document: the merged fields, the picture it fetches and what was
    // typed before it all reach the file with the editor's save and the library's. A new item made
    // by Create and then filled is added whole.
    void autoFillIsSavedIntoTheDocument_data()
    {
        QTest::addColumn<bool>("created");
        QTest::newRow("item of the document") << false;
        QTest::newRow("item made by Create") << true;
    }

    void autoFillIsSavedIntoTheDocument()
    {
        QFETCH(bool, created);
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(servePictures(QSize(24, 16)));
        QTemporaryDir dir;
        const FolderItem file(dir.filePath(QStringLiteral("Shelf.tk3")));
        auto album = std::make_shared<TK3Record>(TK3Record::KindMusic);
        album->Title = QStringLiteral("Blue Train");
        album->RatingPersonal = 4;
        for (int number = 1; number <= 17; ++number) {
            TK3RecordMusicTrack track;
            track.Name = QStringLiteral("Track %1").arg(number);
            track.Number = number;
            album->z_MusicTracks.append(track);
        }
        LibraryDocument& document = library->Document();
        album->UniqueID = document.GenerateNewUIDItem();
        document.AddItem(album);
        QVERIFY(library->SaveDocument(file, false));

        CorePreferences::SetPrefsValue(QStringLiteral("AutoDLImages"), false);
        auto fill = std::make_shared<TK3Record>(TK3Record::KindMusic);
        fill->Title = QStringLiteral("Later Title"); // listed after the record Create takes
        fill->Genre = QStringLiteral("Drama");
        fill->ArtworkURL = server->base() + QStringLiteral("/cover.png");
        if (created) {
            auto found = std::make_shared<TK3Record>(TK3Record::KindMusic);
            found->Title = QStringLiteral("Giant Steps");
            deliver({found, fill});
            finder->ToolbarHandleClickQOZ(QStringLiteral("btnCreate"));
            finder->ToolbarHandleClickQOZ(QStringLiteral("btnNext"));
        } else {
            library->ItemEdit(album, false);
            deliver({fill});
        }
        QCOMPARE(finder->CurrentViewedItem(), fill);
        const QList<wndItemDetails*> editors = wndItemDetails::OpenItemEditors(library.get());
        QCOMPARE(editors.size(), 1);
        wndItemDetails* editor = editors.first();
        WindowListQOZ::BringToFront(editor);
        editor->cmbLocation()->setEditText(QStringLiteral("Shelf 9"));
        album->RatingPersonal = 2.5f; // a click on the stars in the library view meanwhile

        CorePreferences::SetPrefsValue(QStringLiteral("AutoDLImages"), true);
        finder->ToolbarHandleClickQOZ(QStringLiteral("btnAutoFillText"));
        QVERIFY(editor->Changed());
        QVERIFY(ServiceTest::waitFor([&] { return !editor->item_copy->ProductImage.isNull(); }));

        QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
        QVERIFY(!editor->Changed());
        library->PerformSaveDBAction();
        QVERIFY(!library->ContentsChanged());

        LibraryDocument reread;
        QVERIFY(reread.LoadFile(file));
        const QString id = editor->item_copy->UniqueID;
        QVERIFY(!id.isEmpty());
        const LibraryContents::ItemPtr stored = reread.ItemWithID(id);
        QVERIFY(stored);
        QCOMPARE(stored->Location, QStringLiteral("Shelf 9"));
        QCOMPARE(QString(stored->Genre), QStringLiteral("Drama"));
        QVERIFY(!stored->ProductImage.isNull());
        QCOMPARE(stored->ProductImage.image().size(), QSize(24, 16));
        QCOMPARE(stored->Title, created ? QStringLiteral("Giant Steps") : QStringLiteral("Blue Train"));
        // What the editor never touched stays as the library has it.
        QCOMPARE(reread.ItemWithID(album->UniqueID)->z_MusicTracks.size(), 17);
        QCOMPARE(reread.ItemWithID(album->UniqueID)->RatingPersonal, 2.5f);
        QCOMPARE(reread.xInventoryItems().size(), created ? 2 : 1);
    }

    // Auto-Fill treats the ISBN-13 as it treats the ISBN: an empty one takes the hit's, a set one
    // is replaced only by a destructive fill that may replace identifiers; the document keeps it.
    void autoFillTakesTheIsbn13AsAnIdentifier_data()
    {
        QTest::addColumn<QString>("ownIsbn");
        QTest::addColumn<QString>("ownIsbn13");
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<bool>("identifiers");
        QTest::addColumn<QString>("isbn");
        QTest::addColumn<QString>("isbn13");
        const QString hitIsbn = QStringLiteral("0306406152");
        const QString hitIsbn13 = QStringLiteral("9780306406157");
        const QString own13 = QStringLiteral("9780140449136");
        QTest::newRow("no codes") << "" << "" << false << true << hitIsbn << hitIsbn13;
        QTest::newRow("own ISBN, no ISBN-13") << "0140449132" << "" << false << true << "0140449132" << hitIsbn13;
        QTest::newRow("own empty, destructive, identifiers kept") << "" << "" << true << false << hitIsbn << hitIsbn13;
        QTest::newRow("own set, not destructive") << "0140449132" << own13 << false << true << "0140449132" << own13;
        QTest::newRow("own set, destructive, identifiers replaced") << "0140449132" << own13 << true << true << hitIsbn << hitIsbn13;
        QTest::newRow("own set, destructive, identifiers kept") << "0140449132" << own13 << true << false << "0140449132" << own13;
    }

    void autoFillTakesTheIsbn13AsAnIdentifier()
    {
        QFETCH(QString, ownIsbn);
        QFETCH(QString, ownIsbn13);
        QFETCH(bool, destructive);
        QFETCH(bool, identifiers);
        CorePreferences::SetPrefsValue(QStringLiteral("AutoDLImages"), false);
        CorePreferences::SetPrefsValue(QStringLiteral("kPrefsKeyWebFinderDestructive"), destructive);
        CorePreferences::SetPrefsValue(QStringLiteral("WebFinderDestructivelyUpdateRetainIdentifiers"), identifiers);
        QTemporaryDir dir;
        const FolderItem file(dir.filePath(QStringLiteral("Codes.tk3")));
        auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
        book->Title = QStringLiteral("The Odyssey");
        book->ISBN = ownIsbn;
        book->ISBN13 = ownIsbn13;
        wndItemDetails* editor = savedInItsEditor(book, file);
        QVERIFY(editor);
        auto hit = std::make_shared<TK3Record>(TK3Record::KindBook);
        hit->Title = QStringLiteral("Hit");
        hit->ISBN = QStringLiteral("0306406152");
        hit->ISBN13 = QStringLiteral("9780306406157");
        deliver({hit});
        finder->ToolbarHandleClickQOZ(QStringLiteral("btnAutoFillText"));
        QVERIFY(editor->Changed());
        QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
        library->PerformSaveDBAction();
        QVERIFY(!library->ContentsChanged());

        LibraryDocument reread;
        QVERIFY(reread.LoadFile(file));
        const LibraryContents::ItemPtr stored = reread.ItemWithID(book->UniqueID);
        QVERIFY(stored);
        QTEST(QString(stored->ISBN), "isbn");
        QTEST(QString(stored->ISBN13), "isbn13");
    }

    // Auto-Fill takes a found price whole, its amount with its currency, or leaves the item's own:
    // the editor shows, and the document keeps, a price somebody gave.
    void autoFillTakesAPriceWhole_data()
    {
        QTest::addColumn<QString>("typedAmount"); // empty: the field is left alone
        QTest::addColumn<QString>("chosenCurrency");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("currency");
        QTest::newRow("amount typed, no currency") << "20.00" << "" << 20.0 << "";
        QTest::newRow("currency chosen, no amount") << "" << "GBP" << 12.99 << "EUR";
        QTest::newRow("neither") << "" << "" << 12.99 << "EUR";
        QTest::newRow("both") << "20.00" << "GBP" << 20.0 << "GBP";
    }

    void autoFillTakesAPriceWhole()
    {
        QFETCH(QString, typedAmount);
        QFETCH(QString, chosenCurrency);
        QFETCH(double, amount);
        QFETCH(QString, currency);
        CorePreferences::SetPrefsValue(QStringLiteral("AutoDLImages"), false);
        QTemporaryDir dir;
        const FolderItem file(dir.filePath(QStringLiteral("Prices.tk3")));
        auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
        book->Title = QStringLiteral("Priced");
        wndItemDetails* editor = savedInItsEditor(book, file);
        QVERIFY(editor);
        if (!typedAmount.isEmpty())
            editor->txtListPrice()->setText(typedAmount);
        editor->cmbListPriceCurrency()->setEditText(chosenCurrency);
        auto found = std::make_shared<TK3Record>(TK3Record::KindBook);
        found->Title = QStringLiteral("Priced");
        found->ListPrice = 12.99;
        found->ListPriceCurrency = QStringLiteral("EUR");
        deliver({found});
        finder->ToolbarHandleClickQOZ(QStringLiteral("btnAutoFillText"));
        QCOMPARE(editor->txtListPrice()->text(), QString::number(amount, 'f', 2));
        QCOMPARE(editor->cmbListPriceCurrency()->currentText(), currency);

        QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
        library->PerformSaveDBAction();
        LibraryDocument reread;
        QVERIFY(reread.LoadFile(file));
        const LibraryContents::ItemPtr stored = reread.ItemWithID(book->UniqueID);
        QVERIFY(stored);
        QCOMPARE(stored->ListPrice, amount);
        QCOMPARE(QString(stored->ListPriceCurrency), currency);
    }

    // The lookup keeps of each cover it fetched no more than the copy an item stores (1024 by
    // 1024 at most); Create and Auto-Fill Artwork still give the editor the picture it stores.
    void coversAreKeptBounded_data()
    {
        QTest::addColumn<QSize>("served");
        QTest::addColumn<QSize>("kept");
        QTest::addColumn<QSize>("shown"); // the double-resolution picture the window draws
        QTest::addColumn<bool>("create");
        QTest::newRow("huge square, Auto-Fill Artwork")
            << QSize(4000, 4000) << QSize(1024, 1024) << QSize(364, 364) << false;
        QTest::newRow("huge wide, Create") << QSize(4096, 2048) << QSize(1024, 512) << QSize(364, 182) << true;
        QTest::newRow("small, Auto-Fill Artwork") << QSize(728, 364) << QSize(728, 364) << QSize(364, 182) << false;
    }

    void coversAreKeptBounded()
    {
        QFETCH(QSize, served);
        QFETCH(QSize, kept);
        QFETCH(QSize, shown);
        QFETCH(bool, create);
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(servePictures(served));
        CorePreferences::SetPrefsValue(QStringLiteral("AutoDLImages"), false);
        QTemporaryDir dir;
        const FolderItem file(dir.filePath(QStringLiteral("Covers.tk3")));
        QVERIFY(library->SaveDocument(file, false));
        if (!create) {
            library->ItemAdd(TK3Record::KindBook);
            QCOMPARE(wndItemDetails::OpenItemEditors(library.get()).size(), 1);
        }

        auto found = std::make_shared<TK3Record>(TK3Record::KindBook);
        found->Title = QStringLiteral("Covered");
        found->ArtworkURL = server->base() + QStringLiteral("/cover.png");
        deliver({found});
        finder->ToolbarHandleClickQOZ(QStringLiteral("btnDownloadArtwork"));
        QVERIFY(ServiceTest::waitFor([&] { return !found->ProductImage.isNull(); }));
        QCOMPARE(found->ProductImage.image().size(), kept);
        QCOMPARE(finder->ArtworkBackdropQOZ().Pic2x.size(), shown);
        if (create) {
            finder->ToolbarHandleClickQOZ(QStringLiteral("btnCreate"));
        } else {
            WindowListQOZ::BringToFront(wndItemDetails::OpenItemEditors(library.get()).first());
            finder->ToolbarHandleClickQOZ(QStringLiteral("btnAutoFillArtwork"));
        }
        const QList<wndItemDetails*> editors = wndItemDetails::OpenItemEditors(library.get());
        QCOMPARE(editors.size(), 1);
        wndItemDetails* editor = editors.first();
        QVERIFY(!editor->item_copy->ProductImage.isNull());
        QCOMPARE(editor->item_copy->ProductImage.image().size(), kept);
        QCOMPARE(editor->item_copy->ProductImage.image().pixelColor(kept.width() / 2, kept.height() / 2),
                 QColor(Qt::darkGreen));

        QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
        library->PerformSaveDBAction();
        LibraryDocument reread;
        QVERIFY(reread.LoadFile(file));
        const LibraryContents::ItemPtr stored = reread.ItemWithID(editor->item_copy->UniqueID);
        QVERIFY(stored);
        QCOMPARE(stored->ProductImage.image().size(), kept);
    }

private:
    // An answer holding a PNG picture of that size.
    static ServiceTest::Response pictureAnswer(const QSize& size)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::darkGreen);
        ServiceTest::Response r;
        QBuffer buffer(&r.body);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return r;
    }

    // Serves PNG pictures of that size from 127.0.0.1, trusted by the program's connections until
    // the test ends; false when the server does not start.
    bool servePictures(const QSize& size)
    {
        server = std::make_unique<ServiceTest::Server>();
        if (!server->start())
            return false;
        HTTPSocketQOZ::SetExtraCaCertificates(ServiceTest::testAuthority());
        server->handler = [size](const ServiceTest::Request&) { return pictureAnswer(size); };
        return true;
    }

    // Adds the item to the library, saves the document to file and opens the item's editor in
    // front; none when any step fails.
    wndItemDetails* savedInItsEditor(const std::shared_ptr<TK3Record>& item, const FolderItem& file)
    {
        LibraryDocument& document = library->Document();
        item->UniqueID = document.GenerateNewUIDItem();
        document.AddItem(item);
        if (!library->SaveDocument(file, false))
            return nullptr;
        library->ItemEdit(item, false);
        const QList<wndItemDetails*> editors = wndItemDetails::OpenItemEditors(library.get());
        if (editors.size() != 1)
            return nullptr;
        WindowListQOZ::BringToFront(editors.first());
        return editors.first();
    }

    void deliver(const QList<std::shared_ptr<TK3Record>>& records)
    {
        finder->xWebFinder()->FoundItem = records;
        finder->xWebFinder_LookupProgress();
    }

    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
    std::unique_ptr<wndLibrary> library;
    std::unique_ptr<wndWebFinder> finder;
    std::unique_ptr<ServiceTest::Server> server;
};

QTEST_MAIN(tst_LookupToLibrary)
#include "tst_LookupToLibrary.moc"
