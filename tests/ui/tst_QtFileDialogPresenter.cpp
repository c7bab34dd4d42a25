#include "FileType.h"
#include "FolderItemExtension.h"
#include "QtFileDialogPresenter.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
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
    void typedNameIsTheFileTheSystemNames_data();
    void typedNameIsTheFileTheSystemNames();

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

void tst_QtFileDialogPresenter::typedNameIsTheFileTheSystemNames_data()
{
    QTest::addColumn<QString>("typed"); // under the test's folder
    QTest::addColumn<QString>("chosen");
    // x/link leads to d/sub; x/new.tk3 stands beside the link.
    QTest::newRow("through a linked folder and ..") << "x/link/../new.tk3" << "d/new.tk3";
    QTest::newRow("through real folders and ..") << "d/sub/../new.tk3" << "d/new.tk3";
    QTest::newRow("through a linked folder") << "x/link/new.tk3" << "x/link/new.tk3";
}

// A name typed into the dialog is the file the system names by it: the dialog asks about that
// file and hands it over. A name the system reaches by its text keeps that text.
void tst_QtFileDialogPresenter::typedNameIsTheFileTheSystemNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    const QString root = QFileInfo(m_dir.path()).absoluteFilePath();
    QVERIFY(QDir().mkpath(root + QStringLiteral("/d/sub")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/x")));
    const QString link = root + QStringLiteral("/x/link");
    QVERIFY(QFileInfo(link).isSymLink() || QFile::link(QStringLiteral("../d/sub"), link));
    QFile beside(root + QStringLiteral("/x/new.tk3"));
    QVERIFY(beside.open(QIODevice::WriteOnly));
    beside.close();

    QStringList questions;
    QTimer answering;
    connect(&answering, &QTimer::timeout, this, [&questions] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                questions << box->text();
                box->button(QMessageBox::No)->click();
            }
        }
    });
    answering.start(5);
    whenShown([&](QFileDialog* dialog) {
        dialog->setDirectory(root);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(field);
        // Typed as a user types: into the field that has the focus.
        dialog->activateWindow();
        field->setFocus(Qt::OtherFocusReason);
        QVERIFY(QTest::qWaitFor([field] { return field->hasFocus(); }, 5000));
        field->setText(root + QLatin1Char('/') + typed);
        QTimer::singleShot(0, dialog, [dialog] {
            static_cast<QDialog*>(dialog)->accept();
            if (dialog->isVisible())
                dialog->reject();
        });
    });
    const FolderItem file = GetSaveFileQOZ("Save", "Name", "new.tk3", FolderItem(root));
    QCOMPARE(file.path(), root + QLatin1Char('/') + chosen);
    QCOMPARE(questions, QStringList());
}

QTEST_MAIN(tst_QtFileDialogPresenter)
#include "tst_QtFileDialogPresenter.moc"
