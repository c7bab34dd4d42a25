// Every road a picture takes into the program, on a real library window over a document on disk:
// bytes whole and cut short (as a download that broke off leaves them), tagged to be turned, and
// of each format, against the reader itself, the import covers, a document that already holds
// them, a borrower's stored photo, and the item editor's paste, drop, Choose Image... (through the
// file dialog seam), dropped file and artwork download (from 127.0.0.1). A picture that is not
// whole is no picture and leaves the item's own one byte for byte; a taken one stands upright;
// stored bytes are shown as far as they decode and saved back unchanged.

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "Database.h"
#include "EncodedPicture.h"
#include "ExtensionGraphics.h"
#include "FileDialogPresenter.h"
#include "HTTPSocketQOZ.h"
#include "ImportCoverBytes.h"
#include "ImportCoverQOZ.h"
#include "LibraryDocument.h"
#include "LibraryItemEditors.h"
#include "PictureFixtures.h"
#include "ProductImageCanvasQOZ.h"
#include "RowSet.h"
#include "ScratchPreferences.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"
#include "TlsTestServer.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using PictureFixtures::Fixture;

namespace {

// Answers every open dialog with one file.
class ChosenFile : public FileDialogPresenter
{
public:
    QString path;
    int asked = 0;
    QList<FolderItem> showDialog(const FileDialogRequest& request) override
    {
        ++asked;
        if (request.kind != FileDialogRequest::OpenFile || path.isEmpty())
            return {};
        return {FolderItem(path)};
    }
};

QImage decoded(const QByteArray& bytes)
{
    return QImage::fromData(bytes);
}

} // namespace

class tst_PictureRoads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyRoadTakesAWholePictureUpright_data();
    void everyRoadTakesAWholePictureUpright();

private:
    QList<Fixture> fixtures;
    QTemporaryDir dir;
    FolderItem pristine;
    QString itemID;
    QString borrowerID;
    // The item's own picture, as the document stores it.
    QByteArray ownBytes;
    TlsTest::TlsServer server;
    std::shared_ptr<ChosenFile> chooser = std::make_shared<ChosenFile>();
    std::shared_ptr<FileDialogPresenter> previousChooser;
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<wndLibrary> window;
    CoreBasicUI::MsgBoxPresenter previousPresenter;

    QString fileOf(int index) const
    {
        return dir.filePath(QStringLiteral("fixture-%1.%2").arg(index).arg(fixtures.at(index).extension));
    }
    // A copy of the document to work on, opened in a new window.
    FolderItem openCopy(const QString& name)
    {
        const FolderItem copy(dir.filePath(name));
        QFile::remove(copy.path());
        if (!QFile::copy(pristine.path(), copy.path()))
            return FolderItem();
        window = std::make_unique<wndLibrary>();
        window->LoadFile(copy);
        return copy;
    }
    LibraryContents::ItemPtr item() const { return window->Document().ItemWithID(itemID); }
    // A value of the saved document, read with SQL.
    static QByteArray storedBlob(const FolderItem& file, const QString& sql, const QString& id)
    {
        Database db;
        if (!db.open(file.path(), Database::OpenMode::ReadOnly))
            return "unreadable";
        RowSet rows = db.select(sql, {id});
        return rows.atEnd() ? QByteArray("no row") : rows.blob(0);
    }
    QByteArray storedItemPicture(const FolderItem& file) const
    {
        return storedBlob(file,
                          QStringLiteral("SELECT ValuePicture FROM ItemFields WHERE ParentRecordUID = ? AND "
                                         "Name = 'ProductImage'"),
                          itemID);
    }
};

void tst_PictureRoads::initTestCase()
{
    QVERIFY(dir.isValid());
    fixtures = PictureFixtures::all();
    for (int i = 0; i < fixtures.size(); ++i) {
        QFile file(fileOf(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(fixtures.at(i).bytes), fixtures.at(i).bytes.size());
    }
    previousChooser = FileDialogPresenter::install(chooser);

    // Downloads are served by name from the fixtures.
    if (QSslSocket::supportsSsl()) {
        QVERIFY(server.start());
        HTTPSocketQOZ::SetExtraCaCertificates(
            QSslCertificate::fromData(TlsTest::readFixture(QStringLiteral("test-ca.pem"))));
        server.handler = [this](const TlsTest::Request& request) {
            TlsTest::Response response;
            for (int i = 0; i < fixtures.size(); ++i)
                if (request.path == "/" + QFileInfo(fileOf(i)).fileName().toLatin1())
                    response.body = fixtures.at(i).bytes;
            response.status = response.body.isEmpty() ? 404 : 200;
            return response;
        };
    }

    // "The Door's Voyage" with a picture of its own and a borrower with a photo, saved.
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    pristine = FolderItem(dir.filePath(QStringLiteral("Pristine.tk3")));
    wndLibrary first;
    first.LoadFile(FolderItem());
    auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
    book->Title = QStringLiteral("The Door's Voyage");
    QImage own(120, 160, QImage::Format_RGB32);
    own.fill(Qt::darkGreen);
    ownBytes = PictureFixtures::encode(own, "png");
    book->ProductImage = EncodedPicture::fromEncoded(ownBytes);
    book->UniqueID = first.Document().GenerateNewUIDItem();
    itemID = book->UniqueID;
    first.Document().AddItem(book);
    auto ann = std::make_shared<TK3BorrowerAccount>();
    ann->UniqueID = first.Document().GenerateNewUIDBorrowerAccount();
    ann->FirstName = QStringLiteral("Ann");
    ann->SetUserIcon(own);
    borrowerID = ann->UniqueID;
    first.Document().AddBorrower(ann);
    QVERIFY(first.SaveDocument(pristine, false));
    QCOMPARE(storedItemPicture(pristine), ownBytes);
    prefs.reset();
}

void tst_PictureRoads::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
    LibraryItemEditors::SetHooks();
    chooser->path.clear();
    chooser->asked = 0;
}

void tst_PictureRoads::cleanup()
{
    for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
        delete editor;
    window.reset();
    QGuiApplication::clipboard()->clear();
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    prefs.reset();
}

void tst_PictureRoads::everyRoadTakesAWholePictureUpright_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("red"); // the edge the red lies on; empty: not looked at
    QTest::addColumn<QString>("blue");
    // What is then stored: "own" (the bytes given), "png" (the picture taken, as PNG), "before"
    // (the item's own picture, untouched), "none" (no picture).
    QTest::addColumn<QString>("stores");

    const QStringList roads = {"reader", "import bytes", "import cover", "stored",      "paste",
                               "choose", "download",     "drop",         "dropped file"};
    // The drops read the bytes as the paste does, and the download its file as Choose Image...
    // does: a few kinds show it.
    const QStringList fewer = {"jpeg", "jpeg cut at half", "progressive jpeg cut before its third scan",
                               "jpeg tagged 6", "png cut", "gif cut", "bmp cut"};
    const QList<Fixture> all = PictureFixtures::all();
    for (int i = 0; i < all.size(); ++i) {
        const Fixture& f = all.at(i);
        for (const QString& road : roads) {
            if ((road.startsWith(QLatin1String("drop")) || road == QLatin1String("download")) && !fewer.contains(f.name))
                continue;
            // Stored bytes are decoded as far as they go: the decoders give a picture for a cut
            // JPEG, GIF or BMP, none for a cut PNG; what a cut file shows is theirs to say.
            const bool stored = road == QLatin1String("stored");
            const bool taken = f.whole || (stored && f.mimeType != "image/png");
            QSize size = f.size;
            const QString red = f.whole ? f.redEdge : QString();
            const QString blue = f.whole ? f.blueEdge : QString();
            QString stores;
            if (road.startsWith(QLatin1String("import"))) {
                // A cover that fits keeps its own bytes; a larger one is reduced.
                const bool fits = f.size.width() <= 1024 && f.size.height() <= 1024;
                size = ExtensionGraphics::FittedSizeQOZ(f.size, 1024, 1024);
                stores = !taken ? "none" : fits ? "own" : "png";
            } else if (stored) {
                stores = "own";
            } else if (road != QLatin1String("reader")) {
                size = ExtensionGraphics::FittedSizeQOZ(f.size, 1024, 1024);
                stores = taken ? "png" : "before";
            }
            QTest::newRow(qPrintable(f.name + QStringLiteral(" / ") + road))
                << i << road << taken << size << red << blue << stores;
        }
    }
}

void tst_PictureRoads::everyRoadTakesAWholePictureUpright()
{
    QFETCH(int, index);
    QFETCH(QString, road);
    QFETCH(bool, taken);
    QFETCH(QSize, size);
    QFETCH(QString, red);
    QFETCH(QString, blue);
    QFETCH(QString, stores);
    const Fixture& f = fixtures.at(index);
    QImage shown;
    QByteArray kept;
    bool storedSomething = false;

    if (road == QLatin1String("reader")) {
        shown = ExtensionGraphics::ReadPictureBytesQOZ(f.bytes);
        QCOMPARE(ExtensionGraphics::ReadPictureFileQOZ(FolderItem(fileOf(index))).size(), shown.size());
    } else if (road == QLatin1String("import bytes") || road == QLatin1String("import cover")) {
        TK3Record cover(TK3Record::KindBook);
        if (road == QLatin1String("import bytes"))
            ImportCoverBytes::AssignCoverBytes(cover, f.bytes);
        else
            QCOMPARE(ImportCoverQOZ::AssignFromBytes(cover, f.bytes), taken);
        shown = cover.ProductImage.image();
        kept = cover.ProductImage.encoded();
        storedSomething = !cover.ProductImage.isNull();
    } else if (road == QLatin1String("stored")) {
        // A document written elsewhere holds the bytes as the item's picture and the borrower's.
        const FolderItem file(dir.filePath(QStringLiteral("Stored.tk3")));
        QFile::remove(file.path());
        QVERIFY(QFile::copy(pristine.path(), file.path()));
        {
            Database db;
            QVERIFY(db.open(file.path()));
            QVERIFY(db.execute(QStringLiteral("UPDATE ItemFields SET ValuePicture = ? WHERE ParentRecordUID = ? AND "
                                              "Name = 'ProductImage'"),
                               {f.bytes, itemID}));
            QVERIFY(db.execute(QStringLiteral("UPDATE BorrowerAccounts SET UserIcon = ? WHERE UniqueID = ?"),
                               {f.bytes, borrowerID}));
        }
        window = std::make_unique<wndLibrary>();
        window->LoadFile(file);
        QVERIFY(item());
        shown = item()->ProductImage.image();
        // The editor's well draws that picture, fitted within 160 x 160.
        wndItemDetails* editor = LibraryItemEditors::EditorOf(*window, item());
        QVERIFY(editor);
        auto* well = editor->findChild<ProductImageCanvasQOZ*>(QStringLiteral("cvsItemImage"));
        QVERIFY(well);
        QCOMPARE(well->BackdropQOZ().isNull(), !taken);
        if (taken)
            QCOMPARE(well->BackdropQOZ().Pic.size(), ExtensionGraphics::FittedSizeQOZ(size, 160, 160));
        delete editor;
        // The borrower's photo stands the same way, whole and in the list's and the editor's
        // sizes, which are made from a reduced reading of a large photo.
        const auto& borrowers = window->Document().xBorrowers();
        QCOMPARE(borrowers.size(), 1);
        const TK3BorrowerAccount& ann = *borrowers.first();
        QCOMPARE(ann.UserIcon().size(), taken ? size : QSize(0, 0));
        for (const int box : {16, 128}) {
            const QImage small = ann.UserIconWithin(box, box);
            QCOMPARE(small.size(), taken ? ExtensionGraphics::FittedSizeQOZ(size, box, box) : QSize(0, 0));
        }
        if (!red.isEmpty())
            QCOMPARE(PictureFixtures::edgeHolding(ann.UserIcon(), QColor(255, 0, 0)), red);
        // File > Save writes the bytes back as they came.
        QVERIFY(window->SaveDocument(file, false));
        kept = storedItemPicture(file);
        storedSomething = true;
        QCOMPARE(storedBlob(file, QStringLiteral("SELECT UserIcon FROM BorrowerAccounts WHERE UniqueID = ?"),
                            borrowerID),
                 f.bytes);
    } else {
        // The item editor of "The Door's Voyage", on a copy of the document.
        const FolderItem file = openCopy(QStringLiteral("Edited.tk3"));
        QVERIFY(!file.isNull());
        wndItemDetails* editor = LibraryItemEditors::EditorOf(*window, item());
        QVERIFY(editor);
        auto* well = editor->findChild<ProductImageCanvasQOZ*>(QStringLiteral("cvsItemImage"));
        QVERIFY(well);
        const QSize before = well->BackdropQOZ().Pic.size();
        QCOMPARE(before, QSize(120, 160));
        if (road == QLatin1String("paste") || road == QLatin1String("drop")) {
            // Another program offers the file's own bytes under its type.
            auto* data = new QMimeData;
            data->setData(QString::fromLatin1(f.mimeType), f.bytes);
            if (road == QLatin1String("paste")) {
                QGuiApplication::clipboard()->setMimeData(data);
                QVERIFY(well->MenuCaptionsQOZ().contains(QStringLiteral("Paste Image")));
                well->HandleMenuChoiceQOZ(QStringLiteral("Paste Image"));
            } else {
                QVERIFY(well->DropMimeDataQOZ(data));
                delete data;
            }
        } else if (road == QLatin1String("choose")) {
            chooser->path = fileOf(index);
            well->HandleMenuChoiceQOZ(QStringLiteral("Choose Image..."));
            QCOMPARE(chooser->asked, 1);
        } else if (road == QLatin1String("dropped file")) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(fileOf(index))});
            QVERIFY(well->DropMimeDataQOZ(&data));
        } else {
            if (!server.isListening())
                QSKIP("No TLS backend available");
            editor->item_copy->ArtworkURL = server.url(QStringLiteral("/") + QFileInfo(fileOf(index)).fileName());
            editor->LoadArtwork();
            QVERIFY(editor->BusyBarShowingQOZ());
            QTRY_VERIFY_WITH_TIMEOUT(!editor->BusyBarShowingQOZ(), 15000);
        }
        QCOMPARE(editor->Changed(), taken);
        QCOMPARE(well->BackdropQOZ().Pic.size(), taken ? ExtensionGraphics::FittedSizeQOZ(size, 160, 160) : before);
        shown = editor->item_copy->ProductImage.image();
        // Saved from the editor into the library, then File > Save.
        QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
        QVERIFY(window->SaveDocument(file, false));
        kept = storedItemPicture(file);
        storedSomething = true;
        if (!taken) {
            // The item keeps its own picture.
            QCOMPARE(shown.size(), QSize(120, 160));
            shown = QImage();
        }
    }

    QCOMPARE(!shown.isNull(), taken);
    if (taken) {
        QCOMPARE(shown.size(), size);
        if (!red.isEmpty())
            QCOMPARE(PictureFixtures::edgeHolding(shown, QColor(255, 0, 0)), red);
        if (!blue.isEmpty())
            QCOMPARE(PictureFixtures::edgeHolding(shown, QColor(0, 0, 255)), blue);
    }
    if (stores == QLatin1String("own")) {
        QCOMPARE(kept, f.bytes);
    } else if (stores == QLatin1String("before")) {
        QCOMPARE(kept, ownBytes);
    } else if (stores == QLatin1String("none")) {
        QVERIFY(!storedSomething);
    } else if (stores == QLatin1String("png")) {
        QVERIFY(kept.startsWith("\x89PNG"));
        const QImage back = decoded(kept);
        QCOMPARE(back.size(), size);
        if (!red.isEmpty())
            QCOMPARE(PictureFixtures::edgeHolding(back, QColor(255, 0, 0)), red);
    }
}

QTEST_MAIN(tst_PictureRoads)
#include "tst_PictureRoads.moc"
