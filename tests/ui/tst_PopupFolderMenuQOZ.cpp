#include "FileDialogPresenter.h"
#include "PopupFolderMenuQOZ.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Answers every dialog with the given items and records what was asked.
class RecordingPresenter : public FileDialogPresenter
{
public:
    QList<FolderItem> answer;
    QList<FileDialogRequest> requests;
    QList<FolderItem> revealed;
    int beeps = 0;

    QList<FolderItem> showDialog(const FileDialogRequest& request) override
    {
        requests.append(request);
        return answer;
    }
    void beep() override { ++beeps; }
    void openFolder(const FolderItem& folder) override { revealed.append(folder); }
};

QStringList rowTexts(const PopupFolderMenuQOZ& popup)
{
    QStringList texts;
    for (int i = 0; i < popup.count(); ++i)
        texts.append(popup.itemText(i).isEmpty() ? QStringLiteral("-") : popup.itemText(i));
    return texts;
}

void grabTo(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("STACKHAVEN_GRAB_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class tst_PopupFolderMenuQOZ : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowsWithoutFile();
    void rowsWithFiles();
    void hiddenNoneSelectsFirstRow();
    void assignmentAlwaysRaisesFileChanged();
    void choosingAdditionalFileMakesItCurrent();
    void commandRowsReturnSelection();
    void chooseAsksFolderQuestion();
    void cancelledDialogChangesNothing();
    void extraRowsAndCustomChoice();
    void drops_data();
    void drops();
    void openSetsAllowDrop();
    void wheelRunsNoRow_data();
    void wheelRunsNoRow();
    void noneChosenFromTheListClearsOnce();
    void look();

private:
    SmartFolderItemRefQOZ fileRef(const QString& name) const;

    QTemporaryDir dir;
    std::shared_ptr<RecordingPresenter> presenter;
    QList<FolderItem> launched;
};

SmartFolderItemRefQOZ tst_PopupFolderMenuQOZ::fileRef(const QString& name) const
{
    return SmartFolderItemQOZ::Create(FolderItem::fromNativePath(dir.filePath(name)));
}

void tst_PopupFolderMenuQOZ::initTestCase()
{
    QVERIFY(dir.isValid());
    for (const char* name : {"Home.tk3", "Other.tk3", "Tom & Jerry.tk3"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Folder")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("Folder")), dir.filePath(QStringLiteral("FolderLink"))));
}

void tst_PopupFolderMenuQOZ::init()
{
    presenter = std::make_shared<RecordingPresenter>();
    FileDialogPresenter::install(presenter);
    launched.clear();
    PopupFolderMenuQOZ::SetLauncherForTests([this](const FolderItem& file) { launched.append(file); });
}

void tst_PopupFolderMenuQOZ::cleanup()
{
    FileDialogPresenter::install(nullptr);
    PopupFolderMenuQOZ::SetLauncherForTests(nullptr);
    PopupFolderMenuQOZ::SetFolderQuestionForTests(nullptr);
}

void tst_PopupFolderMenuQOZ::rowsWithoutFile()
{
    PopupFolderMenuQOZ popup;
    popup.ResetupMenu();
    QCOMPARE(rowTexts(popup), QStringList({"None", "-", "Choose..."}));
    QCOMPARE(popup.currentIndex(), 0);
    popup.SetNoneMenuItemName(QStringLiteral("No template"));
    QCOMPARE(popup.itemText(0), QStringLiteral("No template"));
}

void tst_PopupFolderMenuQOZ::rowsWithFiles()
{
    PopupFolderMenuQOZ popup;
    const SmartFolderItemRefQOZ home = fileRef(QStringLiteral("Home.tk3"));
    popup.SetAdditionalFiles({fileRef(QStringLiteral("Home.tk3")), fileRef(QStringLiteral("Tom & Jerry.tk3")),
                              fileRef(QStringLiteral("missing.tk3"))});
    popup.SetCurrentFile(home);
    QCOMPARE(rowTexts(popup), QStringList({"None", "-", "Home.tk3", "Tom & Jerry.tk3", "-", "Choose...", "-",
                                           "Reveal \"Home.tk3\"", "Open \"Home.tk3\""}));
    QCOMPARE(popup.currentIndex(), 2);
    // The control keeps its own copy.
    QVERIFY(popup.CurrentFile() != home);
    QCOMPARE(popup.CurrentFile()->LocatePath, home->LocatePath);
    popup.HideRevealMenuItem = true;
    popup.HideLaunchMenuItem = true;
    popup.ShowPathInsteadOfFileName = true;
    popup.ResetupMenu();
    QCOMPARE(rowTexts(popup).last(), QStringLiteral("Choose..."));
    QCOMPARE(popup.itemText(2), home->LocatePath);
}

void tst_PopupFolderMenuQOZ::hiddenNoneSelectsFirstRow()
{
    PopupFolderMenuQOZ popup;
    popup.HideNoneOption = true;
    QSignalSpy changed(&popup, &PopupFolderMenuQOZ::FileChanged);
    popup.SetAdditionalFiles({fileRef(QStringLiteral("Other.tk3"))});
    QCOMPARE(rowTexts(popup), QStringList({"Other.tk3", "-", "Choose..."}));
    QCOMPARE(popup.currentIndex(), 0);
    QVERIFY(!popup.CurrentFile());
    QCOMPARE(changed.count(), 0);
    popup.ClearAdditionalFiles();
    QCOMPARE(rowTexts(popup), QStringList({"Choose..."}));
}

void tst_PopupFolderMenuQOZ::assignmentAlwaysRaisesFileChanged()
{
    PopupFolderMenuQOZ popup;
    QSignalSpy changed(&popup, &PopupFolderMenuQOZ::FileChanged);
    popup.SetCurrentFile(nullptr);
    popup.SetCurrentFile(fileRef(QStringLiteral("Home.tk3")));
    popup.SetCurrentFile(fileRef(QStringLiteral("Home.tk3")));
    QCOMPARE(changed.count(), 3);
}

void tst_PopupFolderMenuQOZ::choosingAdditionalFileMakesItCurrent()
{
    PopupFolderMenuQOZ popup;
    popup.SetCurrentFile(fileRef(QStringLiteral("Home.tk3")));
    popup.SetAdditionalFiles({fileRef(QStringLiteral("Home.tk3")), fileRef(QStringLiteral("Other.tk3"))});
    QCOMPARE(popup.itemText(3), QStringLiteral("Other.tk3"));
    QSignalSpy changed(&popup, &PopupFolderMenuQOZ::FileChanged);
    popup.setCurrentIndex(3);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(popup.CurrentFile()->GetFileDisplayName(), QStringLiteral("Other.tk3"));
    QCOMPARE(popup.itemText(2), QStringLiteral("Other.tk3"));
    QCOMPARE(popup.itemText(3), QStringLiteral("Home.tk3"));
    QCOMPARE(popup.currentIndex(), 2);
    popup.setCurrentIndex(0); // None
    QVERIFY(!popup.CurrentFile());
    QCOMPARE(changed.count(), 2);
}

void tst_PopupFolderMenuQOZ::commandRowsReturnSelection()
{
    PopupFolderMenuQOZ popup;
    popup.SetCurrentFile(fileRef(QStringLiteral("Home.tk3")));
    const int open = popup.findText(QStringLiteral("Open \"Home.tk3\""));
    const int reveal = popup.findText(QStringLiteral("Reveal \"Home.tk3\""));
    popup.setCurrentIndex(open);
    QCOMPARE(launched.size(), 1);
    QCOMPARE(launched.first().name(), QStringLiteral("Home.tk3"));
    QCOMPARE(popup.currentIndex(), 2);
    popup.setCurrentIndex(reveal);
    QCOMPARE(presenter->revealed.size(), 1);
    QCOMPARE(popup.currentIndex(), 2);
    // A reference whose file is gone opens nothing and reveals with a beep.
    popup.SetCurrentFile(fileRef(QStringLiteral("missing.tk3")));
    popup.setCurrentIndex(popup.findText(QStringLiteral("Open \"missing.tk3\"")));
    popup.setCurrentIndex(popup.findText(QStringLiteral("Reveal \"missing.tk3\"")));
    QCOMPARE(launched.size(), 1);
    QCOMPARE(presenter->beeps, 1);
}

void tst_PopupFolderMenuQOZ::chooseAsksFolderQuestion()
{
    PopupFolderMenuQOZ popup;
    int asked = 0;
    PopupFolderMenuQOZ::SetFolderQuestionForTests([&] {
        ++asked;
        return 0; // Yes: a folder
    });
    presenter->answer = {FolderItem::fromNativePath(dir.filePath(QStringLiteral("Folder")))};
    popup.ResetupMenu();
    QSignalSpy changed(&popup, &PopupFolderMenuQOZ::FileChanged);
    popup.setCurrentIndex(popup.findText(QStringLiteral("Choose...")));
    QCOMPARE(asked, 1);
    QCOMPARE(presenter->requests.size(), 1);
    QCOMPARE(presenter->requests.first().kind, FileDialogRequest::SelectFolder);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(popup.CurrentFile()->GetFileDisplayName(), QStringLiteral("Folder"));
    QCOMPARE(popup.currentIndex(), 2);

    // Files only: no question.
    popup.SelectionMode = 1;
    popup.SaveFileMode = true;
    popup.SaveFileName = QStringLiteral("Export.html");
    presenter->answer = {FolderItem::fromNativePath(dir.filePath(QStringLiteral("New.html")))};
    popup.setCurrentIndex(popup.findText(QStringLiteral("Choose...")));
    QCOMPARE(asked, 1);
    QCOMPARE(presenter->requests.last().kind, FileDialogRequest::SaveFile);
    QCOMPARE(presenter->requests.last().suggestedFileName, QStringLiteral("Export.html"));
    QCOMPARE(popup.CurrentFile()->LocatePath, dir.filePath(QStringLiteral("New.html")));
}

void tst_PopupFolderMenuQOZ::cancelledDialogChangesNothing()
{
    PopupFolderMenuQOZ popup;
    popup.HideNoneOption = true;
    popup.SelectionMode = 2;
    popup.ResetupMenu();
    QSignalSpy changed(&popup, &PopupFolderMenuQOZ::FileChanged);
    // "Choose..." is row 0 and already selected: choosing it again from the list still counts.
    popup.showPopup();
    emit popup.activated(0);
    popup.hidePopup();
    QCOMPARE(presenter->requests.size(), 1);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!popup.CurrentFile());
}

void tst_PopupFolderMenuQOZ::extraRowsAndCustomChoice()
{
    PopupFolderMenuQOZ popup;
    connect(&popup, &PopupFolderMenuQOZ::SetupExtraMenuOptions, &popup, [&] {
        popup.AddRowWithTagQOZ(QStringLiteral("Install Template..."), QStringLiteral("install"));
    });
    QString chosenTag;
    connect(&popup, &PopupFolderMenuQOZ::CustomMenuItemSelected, &popup,
            [&] { chosenTag = popup.itemData(popup.currentIndex()).toString(); });
    popup.ResetupMenu();
    QCOMPARE(rowTexts(popup).last(), QStringLiteral("Install Template..."));
    QCOMPARE(popup.currentIndex(), 0);
    popup.setCurrentIndex(popup.count() - 1);
    QCOMPARE(chosenTag, QStringLiteral("install"));
    QCOMPARE(popup.currentIndex(), 0);
}

void tst_PopupFolderMenuQOZ::drops_data()
{
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("file, both") << qint64(0) << "Home.tk3" << true;
    QTest::newRow("folder, both") << qint64(3) << "Folder" << true;
    QTest::newRow("folder, files only") << qint64(1) << "Folder" << false;
    QTest::newRow("linked folder, files only") << qint64(1) << "FolderLink" << false;
    QTest::newRow("file, folders only") << qint64(2) << "Home.tk3" << false;
    QTest::newRow("linked folder, folders only") << qint64(2) << "FolderLink" << true;
}

void tst_PopupFolderMenuQOZ::drops()
{
    QFETCH(qint64, mode);
    QFETCH(QString, name);
    QFETCH(bool, taken);
    PopupFolderMenuQOZ popup;
    popup.SelectionMode = mode;
    popup.show();
    QVERIFY(popup.acceptDrops());
    QSignalSpy changed(&popup, &PopupFolderMenuQOZ::FileChanged);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.filePath(name))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&popup, &enter);
    QCOMPARE(enter.isAccepted(), taken);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&popup, &drop);
    QCOMPARE(changed.count(), taken ? 1 : 0);
    if (taken)
        QCOMPARE(popup.CurrentFile()->GetFileDisplayName(), name == QLatin1String("FolderLink") ? QStringLiteral("Folder") : name);
}

void tst_PopupFolderMenuQOZ::openSetsAllowDrop()
{
    PopupFolderMenuQOZ popup;
    int opens = 0;
    connect(&popup, &PopupFolderMenuQOZ::Open, &popup, [&] {
        ++opens;
        QVERIFY(popup.AllowDrop);
        popup.AllowDrop = false;
    });
    popup.show();
    QCOMPARE(opens, 1);
    QVERIFY(!popup.acceptDrops());
    QCOMPARE(rowTexts(popup), QStringList({"None", "-", "Choose..."}));
}

void tst_PopupFolderMenuQOZ::wheelRunsNoRow_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<int>("notch");
    // Without a file the row below "None" is "Choose..."; with one, the row above it is "None".
    QTest::newRow("down onto Choose...") << false << -120;
    QTest::newRow("up onto None") << true << 120;
    QTest::newRow("down onto Choose... with a file") << true << -120;
}

void tst_PopupFolderMenuQOZ::wheelRunsNoRow()
{
    QFETCH(bool, withFile);
    QFETCH(int, notch);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit;
    auto* popup = new PopupFolderMenuQOZ;
    layout->addWidget(other);
    layout->addWidget(popup);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (withFile)
        popup->SetCurrentFile(fileRef(QStringLiteral("Home.tk3")));
    // Passing over the control while the focus is elsewhere.
    other->setFocus();
    int asked = 0;
    PopupFolderMenuQOZ::SetFolderQuestionForTests([&] {
        ++asked;
        return 2;
    });
    const int before = popup->currentIndex();
    QSignalSpy changed(popup, &PopupFolderMenuQOZ::FileChanged);
    const QPointF at(popup->width() / 2.0, popup->height() / 2.0);
    QWheelEvent wheel(at, popup->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(popup, &wheel);
    QCOMPARE(asked, 0);
    QVERIFY(presenter->requests.isEmpty());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(bool(popup->CurrentFile()), withFile);
    QCOMPARE(popup->currentIndex(), before);
}

void tst_PopupFolderMenuQOZ::noneChosenFromTheListClearsOnce()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* popup = new PopupFolderMenuQOZ;
    layout->addWidget(popup);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    popup->SetCurrentFile(fileRef(QStringLiteral("Home.tk3")));
    QSignalSpy changed(popup, &PopupFolderMenuQOZ::FileChanged);
    popup->showPopup();
    QAbstractItemView* view = popup->view();
    QTRY_VERIFY(view->isVisible());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(view->model()->index(0, 0)).center());
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(changed.count(), 1);
    QVERIFY(!popup->CurrentFile());
    QCOMPARE(rowTexts(*popup), QStringList({"None", "-", "Choose..."}));
}

void tst_PopupFolderMenuQOZ::look()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* popup = new PopupFolderMenuQOZ;
    layout->addWidget(popup);
    window.resize(240, 50);
    window.show();
    popup->SetCurrentFile(fileRef(QStringLiteral("Tom & Jerry.tk3")));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    grabTo(&window, QStringLiteral("PopupFolderMenuQOZ"));
    popup->showPopup();
    QTRY_VERIFY(popup->view()->isVisible());
    grabTo(popup->view()->window(), QStringLiteral("PopupFolderMenuQOZ-rows"));
    popup->hidePopup();
}

QTEST_MAIN(tst_PopupFolderMenuQOZ)
#include "tst_PopupFolderMenuQOZ.moc"
