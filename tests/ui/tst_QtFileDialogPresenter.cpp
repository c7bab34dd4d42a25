#include "FileType.h"
#include "FolderItemExtension.h"
#include "QtFileDialogPresenter.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace FolderItemExtension;

class tst_QtFileDialogPresenter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nameFilters_data();
    void nameFilters();
    void openFile();
    void saveFileSuggestsName();
    void selectFolder();
    void cancelGivesNothing();

private:
    // Runs the check on the file dialog once it is shown.
    void whenShown(const std::function<void(QFileDialog*)>& check);
    QTemporaryDir m_dir;
};

void tst_QtFileDialogPresenter::initTestCase()
{
    QtFileDialogPresenter::installAsDefault();
    QFile file(m_dir.filePath("one.tk3"));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void tst_QtFileDialogPresenter::whenShown(const std::function<void(QFileDialog*)>& check)
{
    QTimer::singleShot(0, this, [this, check] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            whenShown(check);
            return;
        }
        check(dialog);
    });
}

void tst_QtFileDialogPresenter::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("filters");
    QTest::newRow("none") << "" << QStringList();
    QTest::newRow("two") << ".jpg;.png" << QStringList{"*.jpg *.png"};
    QTest::newRow("empty extensions") << ".;.txt;.txt" << QStringList{"*.txt"};
}

void tst_QtFileDialogPresenter::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, filters);
    QCOMPARE(QtFileDialogPresenter::nameFilters(filter), filters);
}

void tst_QtFileDialogPresenter::openFile()
{
    QString title;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    whenShown([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        mode = dialog->fileMode();
        dialog->selectFile(m_dir.filePath("one.tk3"));
        static_cast<QDialog*>(dialog)->accept();
    });
    const FolderItem chosen = GetOpenFileQOZ("Open Library", "Choose", FolderItem(m_dir.path()), {FileType{"Library", "tk3"}});
    QCOMPARE(chosen, FolderItem(m_dir.filePath("one.tk3")));
    QCOMPARE(title, QStringLiteral("Open Library"));
    QCOMPARE(mode, QFileDialog::ExistingFile);
}

void tst_QtFileDialogPresenter::saveFileSuggestsName()
{
    QString suggested;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    whenShown([&](QFileDialog* dialog) {
        acceptMode = dialog->acceptMode();
        suggested = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        dialog->selectFile(m_dir.filePath("new.tk3"));
        static_cast<QDialog*>(dialog)->accept();
    });
    const FolderItem chosen = GetSaveFileQOZ("Save", "Name", "My: Library.tk3", FolderItem(m_dir.path()));
    QCOMPARE(chosen, FolderItem(m_dir.filePath("new.tk3")));
    QCOMPARE(acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(suggested, QStringLiteral("My_ Library.tk3"));
}

void tst_QtFileDialogPresenter::selectFolder()
{
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    whenShown([&](QFileDialog* dialog) {
        mode = dialog->fileMode();
        dialog->selectFile(m_dir.path());
        static_cast<QDialog*>(dialog)->accept();
    });
    const FolderItem chosen = SelectFolderQOZ("Template", "Folder", FolderItem(m_dir.path()));
    QCOMPARE(mode, QFileDialog::Directory);
    QCOMPARE(chosen, FolderItem(m_dir.path()));
}

void tst_QtFileDialogPresenter::cancelGivesNothing()
{
    whenShown([](QFileDialog* dialog) { dialog->reject(); });
    QVERIFY(GetOpenFileQOZ("Open", "").isNull());
}

QTEST_MAIN(tst_QtFileDialogPresenter)
#include "tst_QtFileDialogPresenter.moc"
