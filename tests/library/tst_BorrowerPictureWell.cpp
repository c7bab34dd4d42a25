// The borrower editor's picture well on a real library window, over a document read from disk:
// every way a picture enters or leaves the editor (a drop, a dropped file, the well's menu, the
// add and remove buttons) leaves the well, the borrower's picture and the change mark agreeing,
// and the saved document holds the picture unscaled.

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "LibraryBorrowerEditors.h"
#include "LibraryDocument.h"
#include "ProductImageCanvasQOZ.h"
#include "ScratchPreferences.h"
#include "TK3BorrowerAccount.h"
#include "UtilityButtonBar.h"
#include "wndBorrowerDetails.h"
#include "wndLibrary.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

namespace {

QImage solid(int width, int height, const QColor& colour)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(colour);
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

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<wndLibrary> window;
    FolderItem file;
    QString annID;

    LibraryDocument& doc() { return window->Document(); }
    wndBorrowerDetails* openAnn()
    {
        const qint64 pos = doc().ReturnBorrowerArrayPosFromUID(annID);
        window->BorrowerEdit(doc().xBorrowers().at(pos));
        const QList<wndBorrowerDetails*> editors = wndBorrowerDetails::OpenWindows(window.get());
        return editors.size() == 1 ? editors.first() : nullptr;
    }
};

void tst_BorrowerPictureWell::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
    LibraryBorrowerEditors::SetHooks();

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
}

void tst_BorrowerPictureWell::cleanup()
{
    for (wndBorrowerDetails* editor : wndBorrowerDetails::OpenWindows()) {
        editor->doNotSave = true;
        delete editor;
    }
    window.reset();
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

QTEST_MAIN(tst_BorrowerPictureWell)
#include "tst_BorrowerPictureWell.moc"
