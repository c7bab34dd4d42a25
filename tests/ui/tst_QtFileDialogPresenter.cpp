#include "FileType.h"
#include "FolderItemExtension.h"
#include "HomeFolder.h"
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

#include <pwd.h>
#include <unistd.h>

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
    QTest::addColumn<QString>("typed");  // "<root>" for the test's folder, which is also the home folder
    QTest::addColumn<QString>("chosen"); // under the test's folder; empty: nothing handed over
    QTest::addColumn<QString>("folder"); // the dialog's folder after the name, where it stays open
    QTest::addColumn<QString>("asked");  // the file the dialog asked about replacing
    // x/link leads to d/sub; x/new.tk3 stands beside the link; the dialog opens in e.
    QTest::newRow("through a linked folder and ..") << "<root>/x/link/../new.tk3" << "d/new.tk3" << "" << "";
    QTest::newRow("through real folders and ..") << "<root>/d/sub/../new.tk3" << "d/new.tk3" << "" << "";
    QTest::newRow("through a linked folder") << "<root>/x/link/new.tk3" << "x/link/new.tk3" << "" << "";
    // A leading "~" is read as the dialog reads it before the name is resolved.
    QTest::newRow("from home, through a linked folder and ..") << "~/x/link/../new.tk3" << "d/new.tk3" << "" << "";
    QTest::newRow("from home, a folder through a linked folder and ..") << "~/x/link/.." << "" << "d" << "";
    QTest::newRow("a known user's home, through a linked folder and ..") << "~<user>/x/link/../new.tk3" << "d/new.tk3" << "" << "";
    QTest::newRow("from home") << "~/d/new.tk3" << "d/new.tk3" << "" << "";
    QTest::newRow("home") << "~" << "" << "." << "";
    QTest::newRow("a folder in home") << "~/d" << "" << "d" << "";
    QTest::newRow("a ~ name standing in the dialog's folder") << "~notes.tk3" << "e/~notes.tk3" << "" << "~notes.tk3";
    QTest::newRow("a user nobody knows") << "~nosuchuser/a.tk3" << "e/~nosuchuser/a.tk3" << "" << "";
    QTest::newRow("in quotes") << "\"~/d/new.tk3\"" << "d/new.tk3" << "" << "";
}

// A name typed into the dialog is the file the system names by it: the dialog asks about that
// file and hands it over. A name the system reaches by its text keeps that text; a typed "~" is
// the home folder, as the dialog reads it.
void tst_QtFileDialogPresenter::typedNameIsTheFileTheSystemNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QString, folder);
    QFETCH(QString, asked);
    const QString root = QFileInfo(m_dir.path()).canonicalFilePath();
    const TestSupport::HomeFolder home(root);
    QVERIFY(QDir().mkpath(root + QStringLiteral("/d/sub")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/x")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/e")));
    const QString link = root + QStringLiteral("/x/link");
    QVERIFY(QFileInfo(link).isSymLink() || QFile::link(QStringLiteral("../d/sub"), link));
    for (const char* name : {"/x/new.tk3", "/e/~notes.tk3"}) {
        QFile beside(root + QLatin1String(name));
        QVERIFY(beside.open(QIODevice::WriteOnly));
    }
    if (typed.contains(QLatin1String("<user>"))) {
        // This user's home folder as the system names it, and from there up to the root.
        const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        QByteArray buffer(size > 0 ? size : 16384, '\0');
        passwd entry {};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found)
            QSKIP("This user has no entry in the user database.");
        const QString userHome = QFileInfo(QString::fromLocal8Bit(found->pw_dir)).canonicalFilePath();
        if (userHome.isEmpty())
            QSKIP("This user's home folder does not exist.");
        const QString up = QStringLiteral("/..").repeated(userHome.count(QLatin1Char('/')));
        typed.replace(QLatin1String("<user>"), QString::fromLocal8Bit(found->pw_name) + up + root);
    }
    typed.replace(QLatin1String("<root>"), root);

    QStringList questions;
    QTimer answering;
    connect(&answering, &QTimer::timeout, this, [&questions] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                questions << box->text();
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->reject();
            }
        }
    });
    answering.start(5);
    QString stayedIn;
    whenShown([&](QFileDialog* dialog) {
        dialog->setDirectory(root + QStringLiteral("/e"));
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(field);
        // Typed as a user types: into the field that has the focus.
        dialog->activateWindow();
        field->setFocus(Qt::OtherFocusReason);
        QVERIFY(QTest::qWaitFor([field] { return field->hasFocus(); }, 5000));
        field->setText(typed);
        QTimer::singleShot(0, dialog, [dialog, &stayedIn] {
            static_cast<QDialog*>(dialog)->accept();
            if (dialog->isVisible()) {
                stayedIn = dialog->directory().absolutePath();
                dialog->reject();
            }
        });
    });
    const FolderItem file = GetSaveFileQOZ("Save", "Name", "new.tk3", FolderItem(root));
    QCOMPARE(file.path(), chosen.isEmpty() ? QString() : root + QLatin1Char('/') + chosen);
    if (!folder.isEmpty())
        QCOMPARE(stayedIn, QDir::cleanPath(root + QLatin1Char('/') + folder));
    const QStringList question = {QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(asked)};
    QCOMPARE(questions, asked.isEmpty() ? QStringList() : question);
}

QTEST_MAIN(tst_QtFileDialogPresenter)
#include "tst_QtFileDialogPresenter.moc"
