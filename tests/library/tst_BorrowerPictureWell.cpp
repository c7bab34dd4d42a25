// The borrower editor's picture well on a real library window, over a document read from disk:
// every way a picture enters or leaves the editor (a drop, a dropped file, the well's menu, the
// add and remove buttons) leaves the well, the borrower's picture and the change mark agreeing,
// and the saved document holds the picture unscaled. A picture given is encoded once, however
// often the document is saved.

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "Database.h"
#include "ExtensionGraphics.h"
#include "LibraryBorrowerEditors.h"
#include "LibraryDocument.h"
#include "PictureFixtures.h"
#include "ProductImageCanvasQOZ.h"
#include "RowSet.h"
#include "ScratchPreferences.h"
#include "TK3BorrowerAccount.h"
#include "UtilityButtonBar.h"
#include "wndBorrowerDetails.h"
#include "wndLibrary.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QtTest>

namespace {

QImage solid(int width, int height, const QColor& colour)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

// A phone photo's size, with fine detail everywhere, so that any scaling or loss shows.
QImage photo()
{
    QImage picture(4032, 3024, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, (x * 7 + y * 3) & 255);
    }
    return picture;
}

} // namespace

class tst_BorrowerPictureWell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadingShowsThePictureUnchanged();
    void theMenuFollowsTheBorrowersPicture();
    void everyWayInOrOutAgrees_data();
    void everyWayInOrOutAgrees();
    void aGivenPictureIsEncodedOnce_data();
    void aGivenPictureIsEncodedOnce();
    void aPictureThatCannotBeEncodedFailsTheSave();
    void aCutPictureIsNoneATurnedOneStandsUpright_data();
    void aCutPictureIsNoneATurnedOneStandsUpright();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<wndLibrary> window;
    FolderItem file;
    QString annID;
    // Encodes of given pictures made by saves; while refuseEncodes, each fails.
    int encodes = 0;
    bool refuseEncodes = false;
    QStringList messages;

    LibraryDocument& doc() { return window->Document(); }
    wndBorrowerDetails* openAnn()
    {
        const qint64 pos = doc().ReturnBorrowerArrayPosFromUID(annID);
        window->BorrowerEdit(doc().xBorrowers().at(pos));
        const QList<wndBorrowerDetails*> editors = wndBorrowerDetails::OpenWindows(window.get());
        return editors.size() == 1 ? editors.first() : nullptr;
    }
    // Ann's UserIcon as the saved file holds it; null for NULL.
    QVariant storedIcon() const
    {
        Database db;
        if (!db.open(file.path(), Database::OpenMode::ReadOnly))
            return QStringLiteral("unreadable");
        RowSet rows = db.select(QStringLiteral("SELECT UserIcon FROM BorrowerAccounts WHERE UniqueID = ?"), {annID});
        if (rows.atEnd())
            return QStringLiteral("no row");
        return rows.type(0) == RowSet::ColumnType::Null ? QVariant() : QVariant(rows.blob(0));
    }
};

void tst_BorrowerPictureWell::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    messages.clear();
    CoreBasicUI::SetMsgBoxPresenter(
        [this](const CoreBasicUI::MsgBoxMessage& m) { messages.append(m.headline + QLatin1Char('|') + m.detail); });
    LibraryBorrowerEditors::SetHooks();
    refuseEncodes = false;
    TK3BorrowerAccount::SetPictureEncoderForTests([this](const QImage& picture) {
        ++encodes;
        return refuseEncodes ? QByteArray() : TK3BorrowerAccount::EncodePng(picture);
    });

    // Ann with a 400 x 300 picture, saved and read back, so that her picture comes from the file.
    dir = std::make_unique<QTemporaryDir>();
    file = FolderItem(dir->filePath(QStringLiteral("Borrowers.tk3")));
    {
        wndLibrary first;
        first.LoadFile(FolderItem());
        auto ann = std::make_shared<TK3BorrowerAccount>();
        ann->UniqueID = first.Document().GenerateNewUIDBorrowerAccount();
        ann->FirstName = QStringLiteral("Ann");
        ann->LastName = QStringLiteral("Lee");
        ann->SetUserIcon(solid(400, 300, Qt::red));
        first.Document().AddBorrower(ann);
        annID = ann->UniqueID;
        QVERIFY(first.SaveDocument(file, false));
    }
    window = std::make_unique<wndLibrary>();
    window->LoadFile(file);
    QCOMPARE(doc().xBorrowers().size(), 1);
    encodes = 0;
}

void tst_BorrowerPictureWell::cleanup()
{
    for (wndBorrowerDetails* editor : wndBorrowerDetails::OpenWindows()) {
        editor->doNotSave = true;
        delete editor;
    }
    window.reset();
    TK3BorrowerAccount::SetPictureEncoderForTests({});
    wndLibrary::ChildWindowHooks() = wndLibrary::OperationWindowHooks();
    CoreBasicUI::SetMsgBoxPresenter({});
    QGuiApplication::clipboard()->clear();
    dir.reset();
    prefs.reset();
}

void tst_BorrowerPictureWell::loadingShowsThePictureUnchanged()
{
    wndBorrowerDetails* editor = openAnn();
    QVERIFY(editor);
    ProductImageCanvasQOZ* well = editor->cvsIcon();
    QCOMPARE(well->objectName(), QStringLiteral("cvsIcon"));
    QCOMPARE(well->geometry(), QRect(20, 14, 128, 128));
    QVERIFY(well->acceptDrops());
    // Fitted to the well, proportions kept, with its double-resolution twin.
    QCOMPARE(well->BackdropQOZ().Pic.size(), QSize(128, 96));
    QCOMPARE(well->BackdropQOZ().Pic2x.size(), QSize(256, 192));
    QVERIFY(!editor->Changed());
    QCOMPARE(editor->xBorrowerCopy->UserIcon().size(), QSize(400, 300));
}

void tst_BorrowerPictureWell::theMenuFollowsTheBorrowersPicture()
{
    wndBorrowerDetails* editor = openAnn();
    QVERIFY(editor);
    ProductImageCanvasQOZ* well = editor->cvsIcon();
    QCOMPARE(well->MenuCaptionsQOZ(),
             QStringList({QStringLiteral("Copy Image"), QStringLiteral("Clear Image"), QStringLiteral("Choose Image...")}));
    // "Copy Image" copies the borrower's own picture, not the framed one the well shows.
    well->HandleMenuChoiceQOZ(QStringLiteral("Copy Image"));
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(400, 300));
    QVERIFY(!editor->Changed());
    QCOMPARE(well->MenuCaptionsQOZ(),
             QStringList({QStringLiteral("Copy Image"), QStringLiteral("Paste Image"), QStringLiteral("Clear Image"),
                          QStringLiteral("Choose Image...")}));
    well->HandleMenuChoiceQOZ(QStringLiteral("Clear Image"));
    QCOMPARE(well->MenuCaptionsQOZ(), QStringList({QStringLiteral("Paste Image"), QStringLiteral("Choose Image...")}));
}

void tst_BorrowerPictureWell::everyWayInOrOutAgrees_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QSize>("stored"); // the picture in the saved document; empty: none
    QTest::newRow("a dropped picture") << "drop" << QSize(600, 200);
    QTest::newRow("a dropped file") << "drop file" << QSize(600, 200);
    QTest::newRow("dropped text") << "drop text" << QSize(400, 300);
    QTest::newRow("Paste Image") << "paste" << QSize(600, 200);
    QTest::newRow("Choose Image...") << "choose" << QSize(600, 200);
    QTest::newRow("the add button") << "add button" << QSize(600, 200);
    QTest::newRow("a file that is no picture") << "choose text file" << QSize(400, 300);
    QTest::newRow("Clear Image") << "clear" << QSize();
    QTest::newRow("the remove button") << "remove button" << QSize();
}

void tst_BorrowerPictureWell::everyWayInOrOutAgrees()
{
    QFETCH(QString, way);
    QFETCH(QSize, stored);
    wndBorrowerDetails* editor = openAnn();
    QVERIFY(editor);
    ProductImageCanvasQOZ* well = editor->cvsIcon();
    const QImage given = solid(600, 200, Qt::blue);
    const QString picturePath = dir->filePath(QStringLiteral("blue.png"));
    QVERIFY(given.save(picturePath));
    const QString textPath = dir->filePath(QStringLiteral("notes.png"));
    {
        QFile text(textPath);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
    }
    const auto button = [&](const char* name) {
        auto* bar = editor->findChild<UtilityButtonBar*>(QString::fromLatin1(name));
        QVERIFY(bar);
        emit bar->Action(5, 5);
    };

    if (way == QLatin1String("drop")) {
        QMimeData data;
        data.setImageData(given);
        QVERIFY(well->DropMimeDataQOZ(&data));
    } else if (way == QLatin1String("drop file")) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(picturePath), QUrl::fromLocalFile(textPath)});
        QVERIFY(well->DropMimeDataQOZ(&data));
    } else if (way == QLatin1String("drop text")) {
        QMimeData data;
        data.setText(QStringLiteral("a name"));
        QVERIFY(!well->DropMimeDataQOZ(&data));
    } else if (way == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setImage(given);
        well->HandleMenuChoiceQOZ(QStringLiteral("Paste Image"));
    } else if (way == QLatin1String("choose")) {
        well->ChooseFileQOZ = [&] { return picturePath; };
        well->HandleMenuChoiceQOZ(QStringLiteral("Choose Image..."));
    } else if (way == QLatin1String("add button")) {
        well->ChooseFileQOZ = [&] { return picturePath; };
        button("btnIconPick");
    } else if (way == QLatin1String("choose text file")) {
        well->ChooseFileQOZ = [&] { return textPath; };
        button("btnIconPick");
    } else if (way == QLatin1String("clear")) {
        well->HandleMenuChoiceQOZ(QStringLiteral("Clear Image"));
    } else if (way == QLatin1String("remove button")) {
        button("btnIconRemove");
    }

    // The well, the working copy and the change mark agree.
    const bool changed = stored != QSize(400, 300);
    QCOMPARE(editor->Changed(), changed);
    QCOMPARE(editor->xBorrowerCopy->HasUserIcon(), stored.isValid());
    QCOMPARE(editor->xBorrowerCopy->UserIcon().size(), stored.isValid() ? stored : QSize(0, 0));
    QCOMPARE(well->BackdropQOZ().isNull(), !stored.isValid());
    if (stored.isValid())
        QCOMPARE(well->BackdropQOZ().Pic.size(), stored == QSize(600, 200) ? QSize(128, 42) : QSize(128, 96));

    // Saved, the document holds the picture as given.
    editor->SaveItem();
    QVERIFY(window->SaveDocument(file, false));
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    const auto saved = reread.xBorrowers().at(reread.ReturnBorrowerArrayPosFromUID(annID));
    QCOMPARE(saved->UserIcon().size(), stored.isValid() ? stored : QSize(0, 0));
    if (stored.isValid())
        QCOMPARE(saved->UserIcon().pixelColor(10, 10), QColor(stored == QSize(600, 200) ? Qt::blue : Qt::red));
}

void tst_BorrowerPictureWell::aGivenPictureIsEncodedOnce_data()
{
    QTest::addColumn<QString>("then"); // what the editor does after the first save
    QTest::addColumn<int>("encoded");  // encodes made by both saves
    QTest::newRow("nothing: the same bytes again") << "nothing" << 1;
    QTest::newRow("another picture is chosen") << "replace" << 2;
    QTest::newRow("the picture is removed") << "remove" << 1;
}

// A picture given in the editor is encoded at the document's first save; later saves write the
// same bytes until the picture changes.
void tst_BorrowerPictureWell::aGivenPictureIsEncodedOnce()
{
    QFETCH(QString, then);
    QFETCH(int, encoded);
    wndBorrowerDetails* editor = openAnn();
    QVERIFY(editor);
    ProductImageCanvasQOZ* well = editor->cvsIcon();
    const QImage given = photo();
    const QString photoPath = dir->filePath(QStringLiteral("photo.png"));
    QVERIFY(given.save(photoPath));
    const QString otherPath = dir->filePath(QStringLiteral("other.png"));
    QVERIFY(solid(600, 200, Qt::blue).save(otherPath));
    well->ChooseFileQOZ = [&] { return photoPath; };
    well->HandleMenuChoiceQOZ(QStringLiteral("Choose Image..."));
    editor->SaveItem();
    QVERIFY(window->SaveDocument(file, false));
    QCOMPARE(encodes, 1);
    const QVariant first = storedIcon();
    QVERIFY(first.typeId() == QMetaType::QByteArray);

    if (then == QLatin1String("replace")) {
        well->ChooseFileQOZ = [&] { return otherPath; };
        well->HandleMenuChoiceQOZ(QStringLiteral("Choose Image..."));
    } else if (then == QLatin1String("remove")) {
        well->HandleMenuChoiceQOZ(QStringLiteral("Clear Image"));
    }
    editor->SaveItem();
    doc().xBorrowers().first()->Notes = QStringLiteral("saved again");
    window->SetContentsChanged(true);
    QVERIFY(window->SaveDocument(file, false));
    QCOMPARE(encodes, encoded);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));

    const QVariant second = storedIcon();
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    const auto saved = reread.xBorrowers().at(reread.ReturnBorrowerArrayPosFromUID(annID));
    QCOMPARE(saved->Notes, QStringLiteral("saved again"));
    if (then == QLatin1String("nothing")) {
        QCOMPARE(second.toByteArray(), first.toByteArray());
        // Whole, never degraded.
        QCOMPARE(saved->UserIcon().convertToFormat(QImage::Format_RGB32), given);
    } else if (then == QLatin1String("replace")) {
        QCOMPARE(saved->UserIcon().size(), QSize(600, 200));
        QCOMPARE(saved->UserIcon().pixelColor(10, 10), QColor(Qt::blue));
    } else {
        QVERIFY(second.isNull());
        QVERIFY(!saved->HasUserIcon());
    }
}

// A given picture that cannot be encoded fails the save with a message, and the file keeps the
// picture it held; it is never written as none.
void tst_BorrowerPictureWell::aPictureThatCannotBeEncodedFailsTheSave()
{
    const QVariant before = storedIcon();
    QVERIFY(before.typeId() == QMetaType::QByteArray);
    wndBorrowerDetails* editor = openAnn();
    QVERIFY(editor);
    QGuiApplication::clipboard()->setImage(solid(600, 200, Qt::blue));
    editor->cvsIcon()->HandleMenuChoiceQOZ(QStringLiteral("Paste Image"));
    editor->SaveItem();
    refuseEncodes = true;
    QVERIFY(!window->SaveDocument(file, false));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QStringLiteral("could not be encoded")), qPrintable(messages.first()));
    QCOMPARE(storedIcon(), before);

    refuseEncodes = false;
    QVERIFY(window->SaveDocument(file, false));
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    QCOMPARE(reread.xBorrowers().first()->UserIcon().size(), QSize(600, 200));
}

void tst_BorrowerPictureWell::aCutPictureIsNoneATurnedOneStandsUpright_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QSize>("stored"); // the picture in the saved document; 400 x 300: Ann's own
    QTest::addColumn<QString>("red");  // the edge the red band lies on
    QTest::newRow("Choose Image... with a cut JPEG") << "choose" << "jpeg cut at half" << QSize(400, 300) << "";
    QTest::newRow("Paste Image of a cut JPEG's bytes") << "paste" << "jpeg cut at half" << QSize(400, 300) << "";
    QTest::newRow("a dropped file of a cut GIF") << "drop file" << "gif cut" << QSize(400, 300) << "";
    QTest::newRow("Choose Image... with a JPEG tagged 6") << "choose" << "jpeg tagged 6" << QSize(300, 400) << "right";
    QTest::newRow("Paste Image of a JPEG tagged 6") << "paste" << "jpeg tagged 6" << QSize(300, 400) << "right";
    QTest::newRow("dropped bytes of a JPEG tagged 8") << "drop" << "jpeg tagged 8" << QSize(300, 400) << "left";
}

// A picture cut short on its way in leaves Ann's own byte for byte; a photo tagged to be turned is
// shown and stored upright.
void tst_BorrowerPictureWell::aCutPictureIsNoneATurnedOneStandsUpright()
{
    QFETCH(QString, way);
    QFETCH(QString, fixture);
    QFETCH(QSize, stored);
    QFETCH(QString, red);
    const PictureFixtures::Fixture given = PictureFixtures::named(fixture);
    QVERIFY(!given.bytes.isEmpty());
    const QString path = dir->filePath(QStringLiteral("given.") + given.extension);
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(given.bytes);
    }
    const QVariant before = storedIcon();
    wndBorrowerDetails* editor = openAnn();
    QVERIFY(editor);
    ProductImageCanvasQOZ* well = editor->cvsIcon();
    if (way == QLatin1String("choose")) {
        well->ChooseFileQOZ = [&] { return path; };
        well->HandleMenuChoiceQOZ(QStringLiteral("Choose Image..."));
    } else if (way == QLatin1String("drop file")) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QVERIFY(well->DropMimeDataQOZ(&data));
    } else {
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(given.mimeType), given.bytes);
        if (way == QLatin1String("paste")) {
            QGuiApplication::clipboard()->setMimeData(data);
            well->HandleMenuChoiceQOZ(QStringLiteral("Paste Image"));
        } else {
            QVERIFY(well->DropMimeDataQOZ(data));
            delete data;
        }
    }
    const bool changed = stored != QSize(400, 300);
    QCOMPARE(editor->Changed(), changed);
    QCOMPARE(editor->xBorrowerCopy->UserIcon().size(), stored);
    QCOMPARE(well->BackdropQOZ().Pic.size(), ExtensionGraphics::FittedSizeQOZ(stored, 128, 128));

    editor->SaveItem();
    QVERIFY(window->SaveDocument(file, false));
    if (!changed) {
        QCOMPARE(storedIcon(), before);
        return;
    }
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    const QImage saved = reread.xBorrowers().first()->UserIcon();
    QCOMPARE(saved.size(), stored);
    QCOMPARE(PictureFixtures::edgeHolding(saved, QColor(255, 0, 0)), red);
}

QTEST_MAIN(tst_BorrowerPictureWell)
#include "tst_BorrowerPictureWell.moc"
