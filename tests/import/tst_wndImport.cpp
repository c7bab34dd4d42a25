#include "ImportHost.h"
#include "ReturnKey.h"
#include "ThreadGenericImporter.h"
#include "ccImportCSV.h"
#include "ccImportText.h"
#include "wndImport.h"
#include "wndImportText_Advanced.h"
#include "wndImportText_CustomField.h"

#include "TextFieldUndo.h"

#include "CoreAutoComplete.h"
#include "DefaultLocale.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LocalZone.h"
#include "LocalPreferences.h"
#include "SettingsStore.h"
#include "TK3Record.h"
#include "TK3RecordAdditionalValue.h"

#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {

// The library window as the import window sees it, over a real document.
class FakeLibrary : public QWidget, public ImportHost
{
public:
    LibraryDocument document;
    int massiveUpdates = 0;
    bool changed = false;

    QWidget* ImportHostWindow() override { return this; }
    LibraryDocument& ImportHostDocument() override { return document; }
    void ImportHostMassiveUpdate(bool, bool, bool) override { ++massiveUpdates; }
    void ImportHostSetContentsChanged(bool value) override { changed = value; }
};

// Hands its status over before every row, so a test can stop it midway.
class SteppedImporter : public ThreadGenericImporter
{
protected:
    double CurrentMicroseconds() const override { return clock += 1e6; }

private:
    mutable double clock = 0;
};

class FailingImporter : public ThreadGenericImporter
{
protected:
    void Run() override { throw std::runtime_error("The import failed.\n\nThe disk is on fire."); }
};

} // namespace

class tst_wndImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void csvFileImportsIntoTheDocument();
    void textFileImportsOneItemPerLine();
    void quotedTextFieldsImportWhole_data();
    void quotedTextFieldsImportWhole();
    void stopKeepsItemsAndWindowOpen();
    void closingDuringImportStopsIt();
    void failingThreadShowsMessageAndKeepsWindowOpen();
    void importWithoutItemsLeavesTheLibraryAlone();
    void threadWorksOnCopies();
    void emptyCellsKeepNewItemDefaults();
    void dateCellOnADayTheClocksSkipped_data();
    void dateCellOnADayTheClocksSkipped();
    void fieldsOfAnotherKindAreKeptThroughASave();
    void amountsTheLocaleCannotRead_data();
    void amountsTheLocaleCannotRead();
    void numbersImportAsTheFileWritesThem_data();
    void numbersImportAsTheFileWritesThem();
    void textParsing_data();
    void textParsing();
    void windowGuardsTheLibrary();
    void customFieldDialogTakesTheNameAsTyped();
    void delimiterOptionsWriteEachChoiceAndReparse();
    void returnPressesTheShownPanesImport_data();
    void returnPressesTheShownPanesImport();
    void returnPressesTheSheetsDone_data();
    void returnPressesTheSheetsDone();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    wndImport* openOnCSV(const QString& csv);
    // Saves the library's document and reads the saved file back into reread.
    bool savedAndReadBack(LibraryDocument& reread);
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakeLibrary> library;
    QStringList messages;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
};

void tst_wndImport::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(std::make_shared<SettingsStore>(dir->filePath(QStringLiteral("settings.xml"))));
    LocalPreferences::InstallPreferencesHooks();
    CoreAutoComplete::SetupDefaults();
    CorePreferences::Load();
    messages.clear();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter(
        [this](const CoreBasicUI::MsgBoxMessage& m) { messages.append(m.headline + QLatin1Char('|') + m.detail); });

    // A real document file with one item from an earlier import.
    const QString path = dir->filePath(QStringLiteral("Shelf.tk3"));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        auto old = std::make_shared<TK3Record>(TK3Record::KindBook);
        old->Title = QStringLiteral("Older");
        old->WasLastImport = true;
        old->UniqueID = document.GenerateNewUIDItem();
        document.AddItem(old);
        QVERIFY(document.WriteDocumentFile(FolderItem(path)));
    }
    library = std::make_unique<FakeLibrary>();
    QVERIFY(library->document.LoadFile(FolderItem(path)));
    QCOMPARE(library->document.xInventoryItems().size(), 1);
}

void tst_wndImport::cleanup()
{
    ccImportDelimitedPane::ThreadFactoryForTests() = {};
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    library.reset();
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(nullptr);
    dir.reset();
}

QString tst_wndImport::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

bool tst_wndImport::savedAndReadBack(LibraryDocument& reread)
{
    const QString saved = dir->filePath(QStringLiteral("Saved.tk3"));
    return library->document.WriteDocumentFile(FolderItem(saved)) && reread.LoadFile(FolderItem(saved));
}

wndImport* tst_wndImport::openOnCSV(const QString& csv)
{
    wndImport* window = wndImport::OpenImportWindow(*library, QStringLiteral("Import into \"Shelf\""));
    window->ChangeTitle(4);
    window->myImportCSV->LoadFile(FolderItem(writeFile(QStringLiteral("items.csv"), csv.toUtf8())));
    return window;
}

void tst_wndImport::csvFileImportsIntoTheDocument()
{
    QPointer<wndImport> window = openOnCSV(QStringLiteral("Dune,\"Herbert, Frank\"\r\nEmma,Austen\r\nMiddlemarch,Eliot\r\n"));
    ccImportCSV* pane = window->myImportCSV;
    QCOMPARE(pane->xBasicLoadedRecords.size(), 3);
    QVERIFY(pane->btnImport->isEnabled());
    pane->SetDestination(0, QStringLiteral("Title"));
    pane->SetDestination(1, QStringLiteral("Shelf Author"));
    pane->btnImport->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000); // a complete import closes the window

    const auto& items = library->document.xInventoryItems();
    QCOMPARE(items.size(), 4);
    QVERIFY(!items.at(0)->WasLastImport);
    QSet<QString> ids{items.at(0)->UniqueID};
    const QStringList titles = {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Middlemarch")};
    for (int i = 0; i < 3; ++i) {
        const auto& item = items.at(i + 1);
        QCOMPARE(item->Title, titles.at(i));
        QVERIFY(item->WasLastImport);
        QCOMPARE(item->RecordType, qint64(TK3Record::KindBook));
        QVERIFY(!item->UniqueID.isEmpty());
        ids.insert(item->UniqueID);
    }
    QCOMPARE(ids.size(), 4);
    QCOMPARE(items.at(1)->AdditionalValues.size(), 1);
    QCOMPARE(items.at(1)->AdditionalValues.at(0).Name, QStringLiteral("Shelf Author"));
    QCOMPARE(items.at(1)->AdditionalValues.at(0).Value, QStringLiteral("Herbert, Frank"));
    QVERIFY(library->changed);
    QCOMPARE(library->massiveUpdates, 1);
    QVERIFY(messages.isEmpty());

    // The items are the document's own: they are saved and read back with it.
    LibraryDocument reread;
    QVERIFY(savedAndReadBack(reread));
    QStringList found;
    for (const auto& item : reread.xInventoryItems())
        found.append(item->Title);
    QCOMPARE(found, QStringList({QStringLiteral("Older"), QStringLiteral("Dune"), QStringLiteral("Emma"),
                                 QStringLiteral("Middlemarch")}));
}

void tst_wndImport::textFileImportsOneItemPerLine()
{
    QPointer<wndImport> window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    window->ChangeTitle(5);
    ccImportText* pane = window->myImportText;
    // LF line ends, a final line end: two rows, no empty third item.
    pane->LoadFile(FolderItem(writeFile(QStringLiteral("items.txt"), "Dune\tHerbert\nEmma\tAusten\n")));
    QCOMPARE(pane->xBasicLoadedRecords.size(), 2);
    pane->SetDestination(0, QStringLiteral("Title"));
    pane->btnImport->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    QCOMPARE(library->document.xInventoryItems().size(), 3);
    QCOMPARE(library->document.xInventoryItems().at(2)->Title, QStringLiteral("Emma"));
}

void tst_wndImport::quotedTextFieldsImportWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fieldDelimiter");
    QTest::addColumn<bool>("removeQuotes");
    QTest::addColumn<QStringList>("items"); // "Title|Shelf Author"

    const QByteArray file("\"Dune, Part One\",\"Herbert, Frank\"\nEmma,Austen\nMiddlemarch,\"Eliot\nGeorge\"\n");
    QTest::newRow("comma, quotes removed") << file << "," << true
                                           << QStringList{"Dune, Part One|Herbert, Frank", "Emma|Austen",
                                                          "Middlemarch|Eliot\r\nGeorge"};
    QTest::newRow("comma, quotes kept") << file << "," << false
                                        << QStringList{"\"Dune| Part One\"", "Emma|Austen", "Middlemarch|\"Eliot",
                                                       "George\"|"};
    QTest::newRow("other delimiter") << QByteArray("\"Dune;;Messiah\";;Herbert\n") << ";;" << true
                                     << QStringList{"Dune;;Messiah|Herbert"};
}

void tst_wndImport::quotedTextFieldsImportWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fieldDelimiter);
    QFETCH(bool, removeQuotes);
    QFETCH(QStringList, items);
    CorePreferences::SetPrefsValue(QStringLiteral("ImportTextFieldDelimter"), fieldDelimiter);
    CorePreferences::SetPrefsValue(QStringLiteral("ImportTextRemoveQuotes"), removeQuotes);
    QPointer<wndImport> window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    window->ChangeTitle(5);
    ccImportText* pane = window->myImportText;
    pane->LoadFile(FolderItem(writeFile(QStringLiteral("items.txt"), bytes)));
    QCOMPARE(pane->xBasicLoadedRecords.size(), items.size());
    pane->SetDestination(0, QStringLiteral("Title"));
    pane->SetDestination(1, QStringLiteral("Shelf Author"));
    pane->btnImport->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);

    LibraryDocument reread;
    QVERIFY(savedAndReadBack(reread));
    QStringList found;
    for (const auto& item : reread.xInventoryItems().mid(1)) {
        const QString author = item->AdditionalValues.isEmpty() ? QString() : item->AdditionalValues.at(0).Value;
        found.append(item->Title + QLatin1Char('|') + author);
    }
    QCOMPARE(found, items);
}

void tst_wndImport::stopKeepsItemsAndWindowOpen()
{
    ccImportDelimitedPane::ThreadFactoryForTests() = [] { return std::make_unique<SteppedImporter>(); };
    QString csv;
    for (int i = 0; i < 400; ++i)
        csv += QStringLiteral("Title %1\n").arg(i);
    QPointer<wndImport> window = openOnCSV(csv);
    ccImportCSV* pane = window->myImportCSV;
    pane->SetDestination(0, QStringLiteral("Title"));
    pane->btnImport->click();
    QCOMPARE(pane->panMain->currentIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(pane->progImporting->value() >= 2, 10000);
    pane->btnImportStop->click();
    QVERIFY(!pane->btnImportStop->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!pane->ImportThread(), 10000);

    QVERIFY(!window.isNull());
    QCOMPARE(pane->panMain->currentIndex(), 0);
    const qsizetype made = library->document.xInventoryItems().size() - 1;
    QVERIFY2(made > 0 && made < 400, qPrintable(QString::number(made)));
    // A stop after some items moves the "Last Import" marks to them.
    QVERIFY(!library->document.xInventoryItems().at(0)->WasLastImport);
    QVERIFY(library->document.xInventoryItems().at(1)->WasLastImport);
    QVERIFY(library->changed);

    // The next import starts with its Stop button usable again.
    ccImportDelimitedPane::ThreadFactoryForTests() = {};
    pane->btnImport->click();
    QVERIFY(pane->btnImportStop->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
}

void tst_wndImport::closingDuringImportStopsIt()
{
    ccImportDelimitedPane::ThreadFactoryForTests() = [] { return std::make_unique<SteppedImporter>(); };
    QString csv;
    for (int i = 0; i < 400; ++i)
        csv += QStringLiteral("Title %1\n").arg(i);
    QPointer<wndImport> window = openOnCSV(csv);
    ccImportCSV* pane = window->myImportCSV;
    pane->SetDestination(0, QStringLiteral("Title"));
    pane->btnImport->click();
    QTRY_VERIFY_WITH_TIMEOUT(pane->progImporting->value() >= 2, 10000);
    QVERIFY(!window->close()); // refused while the import runs
    QVERIFY(window->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    const qsizetype made = library->document.xInventoryItems().size() - 1;
    QVERIFY2(made > 0 && made < 400, qPrintable(QString::number(made)));
    QVERIFY(messages.isEmpty());
}

void tst_wndImport::failingThreadShowsMessageAndKeepsWindowOpen()
{
    ccImportDelimitedPane::ThreadFactoryForTests() = [] { return std::make_unique<FailingImporter>(); };
    QPointer<wndImport> window = openOnCSV(QStringLiteral("Dune\nEmma\n"));
    ccImportCSV* pane = window->myImportCSV;
    pane->btnImport->click();
    QTRY_VERIFY_WITH_TIMEOUT(!pane->ImportThread(), 10000);
    QVERIFY(!window.isNull());
    QCOMPARE(pane->panMain->currentIndex(), 0);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).contains(QLatin1String("The disk is on fire.")), qPrintable(messages.at(0)));
    QCOMPARE(library->document.xInventoryItems().size(), 1);
    QVERIFY(library->document.xInventoryItems().at(0)->WasLastImport);
    QVERIFY(!library->changed);
    window->close();
    QTRY_VERIFY(window.isNull());
}

void tst_wndImport::importWithoutItemsLeavesTheLibraryAlone()
{
    wndImport::CompleteItemImport(library.get(), {});
    QVERIFY(library->document.xInventoryItems().at(0)->WasLastImport);
    QVERIFY(!library->changed);
    QCOMPARE(library->massiveUpdates, 0);

    auto item = std::make_shared<TK3Record>(TK3Record::KindMovie);
    wndImport::CompleteItemImport(library.get(), {item});
    QVERIFY(!library->document.xInventoryItems().at(0)->WasLastImport);
    QVERIFY(item->WasLastImport);
    QVERIFY(library->changed);
    QCOMPARE(library->massiveUpdates, 1);
}

void tst_wndImport::threadWorksOnCopies()
{
    ccImportDelimitedPane::ThreadFactoryForTests() = [] { return std::make_unique<SteppedImporter>(); };
    QPointer<wndImport> window = openOnCSV(QStringLiteral("Dune\nEmma\nMiddlemarch\n"));
    ccImportCSV* pane = window->myImportCSV;
    pane->SetDestination(0, QStringLiteral("Title"));
    pane->btnImport->click();
    // The page changes its rows and destinations while the import runs (a re-parse, a remap).
    pane->xBasicLoadedRecords[2].Fields[0] = QStringLiteral("Changed");
    pane->SetDestination(0, QStringLiteral("Subtitle"));
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    const auto& items = library->document.xInventoryItems();
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.at(3)->Title, QStringLiteral("Middlemarch"));
}

void tst_wndImport::emptyCellsKeepNewItemDefaults()
{
    const QStringList destinations = {QStringLiteral("DateAdded"), QStringLiteral("Quantity"), QStringLiteral("Signed Copy"),
                                      QStringLiteral("Title")};
    const auto empty = ThreadGenericImporter::MakeItem(GenericImportRecord{{QString(), QString(), QString(), QString()}},
                                                       destinations, TK3Record::KindBook);
    QVERIFY(empty->DateAdded.isValid());
    QVERIFY(qAbs(empty->DateAdded.secsTo(QDateTime::currentDateTime())) < 60);
    QCOMPARE(empty->Quantity, qint64(1));
    QCOMPARE(empty->AdditionalValues.size(), 1);
    QCOMPARE(empty->AdditionalValues.at(0).Name, QStringLiteral("Signed Copy"));
    QCOMPARE(empty->AdditionalValues.at(0).Value, QString());

    const auto filled = ThreadGenericImporter::MakeItem(
        GenericImportRecord{{QStringLiteral("2001-02-03"), QStringLiteral("3"), QStringLiteral("yes"), QStringLiteral("Dune")}},
        destinations, TK3Record::KindBook);
    QCOMPARE(filled->Quantity, qint64(3));
    QCOMPARE(filled->Title, QStringLiteral("Dune"));
    QCOMPARE(filled->DateAdded.date(), QDate(2001, 2, 3));
}

// A date cell naming a day the local clocks skipped whole (Samoa's 30 December 2011) imports as
// the first moment after the skip, not as no date, in each form the loader reads.
void tst_wndImport::dateCellOnADayTheClocksSkipped_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QDate>("expected");
    const QByteArray apia("Pacific/Apia");
    QTest::newRow("SQL date") << apia << "en_US" << "2011-12-30" << QDate(2011, 12, 31);
    QTest::newRow("yyyyMMdd") << apia << "en_US" << "20111230" << QDate(2011, 12, 31);
    QTest::newRow("German short form") << apia << "de_DE" << "30.12.2011" << QDate(2011, 12, 31);
    QTest::newRow("medium form") << apia << "en_US" << "Dec 30, 2011" << QDate(2011, 12, 31);
    // As before.
    QTest::newRow("the day before") << apia << "de_DE" << "29.12.2011" << QDate(2011, 12, 29);
    QTest::newRow("UTC") << QByteArray("UTC") << "de_DE" << "30.12.2011" << QDate(2011, 12, 30);
}

void tst_wndImport::dateCellOnADayTheClocksSkipped()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, locale);
    QFETCH(QString, cell);
    QFETCH(QDate, expected);
    const TestSupport::LocalZone local(zone);
    const TestSupport::DefaultLocale inLocale{QLocale(locale)};
    const auto item = ThreadGenericImporter::MakeItem(GenericImportRecord{{QStringLiteral("Dune"), cell}},
                                                      {QStringLiteral("Title"), QStringLiteral("PurchasedDate")},
                                                      TK3Record::KindBook);
    QVERIFY(item->PurchasedDate.isValid());
    QCOMPARE(item->PurchasedDate.date(), expected);
    QCOMPARE(item->PurchasedDate, expected.startOfDay());
}

void tst_wndImport::fieldsOfAnotherKindAreKeptThroughASave()
{
    // The kind column stands after the fields it decides on.
    QPointer<wndImport> window = openOnCSV(QStringLiteral("Dune,Frank Herbert,412,Movie\r\n"
                                                          "Emma,Jane Austen,,Book\r\n"
                                                          "Alien,,,dvd\r\n"));
    ccImportCSV* pane = window->myImportCSV;
    pane->SetDestination(0, QStringLiteral("Title"));
    pane->SetDestination(1, QStringLiteral("z_BookAuthor"));
    pane->SetDestination(2, QStringLiteral("z_BookPages"));
    pane->SetDestination(3, QStringLiteral("RecordType"));
    pane->btnImport->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);

    LibraryDocument reread;
    QVERIFY(savedAndReadBack(reread));
    const auto& items = reread.xInventoryItems();
    QCOMPARE(items.size(), 4);
    const auto values = [](const TK3Record& item) {
        QStringList list;
        for (const TK3RecordAdditionalValue& value : item.AdditionalValues)
            list.append(value.Name + QLatin1Char('=') + value.Value);
        return list;
    };
    // A movie keeps the book's fields it was given as values it shows and saves, as they were read.
    const TK3Record& movie = *items.at(1);
    QCOMPARE(movie.RecordType, qint64(TK3Record::KindMovie));
    QCOMPARE(values(movie), QStringList({QStringLiteral("Author=Frank Herbert"), QStringLiteral("Page Count=412")}));
    QVERIFY(movie.Book().z_BookAuthor.isEmpty());
    // A book's own fields are its fields.
    const TK3Record& book = *items.at(2);
    QCOMPARE(book.RecordType, qint64(TK3Record::KindBook));
    QCOMPARE(book.Book().z_BookAuthor, QStringLiteral("Jane Austen"));
    QVERIFY(book.AdditionalValues.isEmpty());
    // Empty cells give no value.
    QCOMPARE(items.at(3)->RecordType, qint64(TK3Record::KindMovie));
    QVERIFY(items.at(3)->AdditionalValues.isEmpty());
}

void tst_wndImport::amountsTheLocaleCannotRead_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<double>("amount");
    QTest::newRow("decimal comma, English") << "en_US" << "ListPrice" << "12,5" << 12.5;
    QTest::newRow("English amount, German") << "de_DE" << "ListPrice" << "1,299.99" << 1299.99;
    QTest::newRow("negative, English") << "en_US" << "PurchasePrice" << " -12,5 " << -12.5;
    QTest::newRow("German amount, German") << "de_DE" << "ListPrice" << "12,50" << 12.5;
    QTest::newRow("German thousands, German") << "de_DE" << "NewValue" << "1.299,99" << 1299.99;
    QTest::newRow("English amount, English") << "en_US" << "ListPrice" << "1,299.99" << 1299.99;
    QTest::newRow("point, German") << "de_DE" << "ListPrice" << "66.73" << 66.73;
    QTest::newRow("point, French") << "fr_FR" << "UsedValue" << "66.73" << 66.73;
    QTest::newRow("point, English") << "en_US" << "ListPrice" << "66.73" << 66.73;
    QTest::newRow("no number, English") << "en_US" << "ListPrice" << "n/a" << 0.0;
    QTest::newRow("no number, German") << "de_DE" << "ListPrice" << "n/a" << 0.0;
    // Only digits, a sign, the decimal mark and grouping make a number; a currency may come first.
    QTest::newRow("nan") << "en_US" << "ListPrice" << "nan" << 0.0;
    QTest::newRow("inf") << "de_DE" << "ListPrice" << "inf" << 0.0;
    QTest::newRow("exponent") << "en_US" << "ListPrice" << "1e3" << 1.0;
    QTest::newRow("debt after the currency") << "en_US" << "PurchasePrice" << "$-4.00" << -4.0;
    QTest::newRow("euro after, German") << "de_DE" << "ListPrice" << QStringLiteral("12,50 €") << 12.5;
    // Counts keep their own reading.
    QTest::newRow("page count") << "en_US" << "z_BookPages" << "12,5" << 12.0;
}

void tst_wndImport::amountsTheLocaleCannotRead()
{
    QFETCH(QString, locale);
    QFETCH(QString, destination);
    QFETCH(QString, cell);
    QFETCH(double, amount);
    const QLocale previous;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    const auto item = ThreadGenericImporter::MakeItem(GenericImportRecord{{QStringLiteral("Dune"), cell}},
                                                      {QStringLiteral("Title"), destination}, TK3Record::KindBook);
    const TK3Record::Property& property = *TK3Record::PropertyNamed(destination);
    QCOMPARE(item->PropertyValue(property).toDouble(), amount);
}

void tst_wndImport::numbersImportAsTheFileWritesThem_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("cell"); // as the CSV file holds it
    QTest::addColumn<double>("value");
    // Counts and ratings read as the user's conventions write them; a count drops its fraction.
    QTest::newRow("pages 1,234 en") << "en_US" << "z_BookPages" << "\"1,234\"" << 1234.0;
    QTest::newRow("copies 1,200 en") << "en_US" << "Quantity" << "\"1,200\"" << 1200.0;
    QTest::newRow("rating 4,5 de") << "de_DE" << "RatingPersonal" << "\"4,5\"" << 4.5;
    QTest::newRow("pages 1.234 de") << "de_DE" << "z_BookPages" << "1.234" << 1234.0;
    QTest::newRow("pages 4.6 en") << "en_US" << "z_BookPages" << "4.6" << 4.0;
    QTest::newRow("pages 1,234 de") << "de_DE" << "z_BookPages" << "\"1,234\"" << 1.0;
    QTest::newRow("pages 12,34,567 hi") << "hi_IN" << "z_BookPages" << "\"12,34,567\"" << 1234567.0;
    for (const char* locale : {"en_US", "de_DE", "fr_FR"}) {
        QTest::addRow("pages 1234 %s", locale) << locale << "z_BookPages" << "1234" << 1234.0;
        QTest::addRow("pages 350 pages %s", locale) << locale << "z_BookPages" << "350 pages" << 350.0;
        QTest::addRow("rating 4.5 %s", locale) << locale << "RatingPersonal" << "4.5" << 4.5;
        // Parentheses make no negative count.
        QTest::addRow("pages (350) %s", locale) << locale << "z_BookPages" << "(350)" << 0.0;
        QTest::addRow("copies (350) %s", locale) << locale << "Quantity" << "(350)" << 0.0;
    }
    // Amounts: negatives as spreadsheets and ledgers write them, and the locales' own forms.
    QTest::newRow("price ($4.00) en") << "en_US" << "ListPrice" << "($4.00)" << -4.0;
    QTest::newRow("price (4.00) en") << "en_US" << "PurchasePrice" << "(4.00)" << -4.0;
    QTest::newRow("price 4.00- en") << "en_US" << "NewValue" << "4.00-" << -4.0;
    QTest::newRow("price 4,00- de") << "de_DE" << "ListPrice" << "\"4,00-\"" << -4.0;
    QTest::newRow("price 12,- de") << "de_DE" << "ListPrice" << "\"12,-\"" << 12.0;
    QTest::newRow("price (-4.00) en") << "en_US" << "ListPrice" << "(-4.00)" << 0.0;
    QTest::newRow("price CHF 1'299.00 de_CH") << "de_CH" << "ListPrice" << "CHF 1'299.00" << 1299.0;
    QTest::newRow("price 1,23,456.50 hi") << "hi_IN" << "ListPrice" << "\"1,23,456.50\"" << 123456.5;
    QTest::newRow("price shown -3.25 ar_EG") << "ar_EG" << "ListPrice" << QStringLiteral("\u061C-3\u066B25") << -3.25;
    QTest::newRow("price shown -3.25 he_IL") << "he_IL" << "ListPrice" << QStringLiteral("\u200E-3.25") << -3.25;
    // The locale's own digits and its own currency sign in letters.
    QTest::newRow("pages arabic 350 ar_EG") << "ar_EG" << "z_BookPages" << QStringLiteral("٣٥٠") << 350.0;
    QTest::newRow("price arabic 1,234.50 ar_EG") << "ar_EG" << "ListPrice" << QStringLiteral("١٬٢٣٤٫٥٠") << 1234.5;
    QTest::newRow("price kr 1 234,50 nb_NO") << "nb_NO" << "ListPrice" << "\"kr 1 234,50\"" << 1234.5;
    QTest::newRow("price (1234,50 zl) pl_PL") << "pl_PL" << "ListPrice" << QStringLiteral("\"(1234,50 zł)\"") << -1234.5;
    QTest::newRow("price 12,34,567.00 ccp_IN") << "ccp_IN" << "ListPrice" << "\"12,34,567.00\"" << 1234567.0;
    // Grouped by "." where the locale's data groups by blanks, whole; two kinds of mark no reading
    // takes whole, nothing; a first group of four digits where the locale's own text has one.
    QTest::newRow("price euro 1.234,50 de_AT") << "de_AT" << "ListPrice" << QStringLiteral("\"€ 1.234,50\"") << 1234.5;
    QTest::newRow("price (euro 1.234,50) de_AT") << "de_AT" << "ListPrice" << QStringLiteral("\"(€ 1.234,50)\"") << -1234.5;
    QTest::newRow("price 1.234,50 euro en_US") << "en_US" << "ListPrice" << QStringLiteral("\"1.234,50 €\"") << 0.0;
    QTest::newRow("price 1234 567,25 zl pl_PL") << "pl_PL" << "ListPrice" << QStringLiteral("\"1234\u00A0567,25 zł\"") << 1234567.25;
}

void tst_wndImport::numbersImportAsTheFileWritesThem()
{
    QFETCH(QString, locale);
    QFETCH(QString, destination);
    QFETCH(QString, cell);
    QFETCH(double, value);
    const TestSupport::DefaultLocale scope{QLocale(locale)};
    QPointer<wndImport> window = openOnCSV(QStringLiteral("Dune,") + cell + QStringLiteral("\r\n"));
    ccImportCSV* pane = window->myImportCSV;
    pane->SetDestination(0, QStringLiteral("Title"));
    pane->SetDestination(1, destination);
    pane->btnImport->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);

    // The value the saved document holds.
    LibraryDocument reread;
    QVERIFY(savedAndReadBack(reread));
    QCOMPARE(reread.xInventoryItems().size(), 2);
    const TK3Record& item = *reread.xInventoryItems().at(1);
    QCOMPARE(item.Title, QStringLiteral("Dune"));
    QCOMPARE(item.PropertyValue(*TK3Record::PropertyNamed(destination)).toDouble(), value);
}

void tst_wndImport::textParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("lastFirstField");
    QTest::newRow("final line end") << "a\tb\r\nc\td\r\n" << 2 << "c";
    QTest::newRow("no final line end") << "a\tb\r\nc\td" << 2 << "c";
    QTest::newRow("blank line in the middle") << "a\r\n\r\nb\r\n" << 3 << "b";
    QTest::newRow("only a line end") << "\r\n" << 1 << "";
}

void tst_wndImport::textParsing()
{
    QFETCH(QString, text);
    QFETCH(int, rows);
    QFETCH(QString, lastFirstField);
    const auto records = ccImportText::ParseText(text, QStringLiteral("\r\n"), QStringLiteral("\t"), false);
    QCOMPARE(records.size(), rows);
    QCOMPARE(records.constLast().Fields.value(0), lastFirstField);
}

void tst_wndImport::windowGuardsTheLibrary()
{
    QPointer<wndImport> window = wndImport::OpenImportWindow(*library, QStringLiteral("Import into \"Shelf\""));
    QCOMPARE(window->windowTitle(), QStringLiteral("Import into \"Shelf\""));
    QVERIFY(window->property("GuardedCloseQOZ").toBool());
    QCOMPARE(window->property("wParentLibraryQOZ").value<QObject*>(), static_cast<QObject*>(library.get()));
    // The page shown at closing is the one shown at the next opening.
    window->ChangeTitle(4);
    QVERIFY(window->close());
    QTRY_VERIFY(window.isNull());
    window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    QCOMPARE(window->panMain->currentIndex(), 4);
    window->close();
}

void tst_wndImport::customFieldDialogTakesTheNameAsTyped()
{
    wndImportText_CustomField done;
    done.txtFieldName->setText(QStringLiteral(" Signed Copy "));
    done.btnDone->click();
    QCOMPARE(done.TheChoice, QStringLiteral(" Signed Copy "));

    wndImportText_CustomField cancelled;
    cancelled.txtFieldName->setText(QStringLiteral("Shelf"));
    cancelled.btnCancel->click();
    QCOMPARE(cancelled.TheChoice, QString());
}

void tst_wndImport::delimiterOptionsWriteEachChoiceAndReparse()
{
    QPointer<wndImport> window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    window->ChangeTitle(5);
    ccImportText* pane = window->myImportText;
    pane->LoadFile(FolderItem(writeFile(QStringLiteral("items.txt"), "Dune,Herbert\nEmma,Austen\n")));
    QCOMPARE(pane->xBasicLoadedRecords.at(0).Fields.size(), 1); // cut at tabs: one field
    pane->SetDestination(0, QStringLiteral("Title"));

    auto* dialog = new wndImportText_Advanced();
    dialog->wParent = pane;
    dialog->ConfigureControls();
    // The stored defaults, shown without writing anything.
    QVERIFY(dialog->radFieldDelimter.at(1)->isChecked());
    QVERIFY(dialog->radRecordDelimiter.at(2)->isChecked());
    QVERIFY(!dialog->txtTextFieldDelimiter->isEnabled());
    CorePreferences::Synchronize();
    QVERIFY(!CorePreferences::Store()->readValue(CorePreferences::ApplicationKeyPath(), QStringLiteral("ImportTextFieldDelimter")));

    dialog->radRecordDelimiter.at(0)->click();
    QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("ImportTextRecordDelimter")), QStringLiteral("\r"));
    // "Comma (CSV)" also sets the record delimiter to CR LF.
    dialog->radFieldDelimter.at(0)->click();
    QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("ImportTextFieldDelimter")), QStringLiteral(","));
    QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("ImportTextRecordDelimter")), QStringLiteral("\r\n"));
    QVERIFY(dialog->radRecordDelimiter.at(2)->isChecked());
    dialog->btnDone->click();

    // Done cut the loaded text again; the destinations stayed.
    QCOMPARE(pane->xBasicLoadedRecords.size(), 2);
    QCOMPARE(pane->xBasicLoadedRecords.at(1).Fields, QStringList({QStringLiteral("Emma"), QStringLiteral("Austen")}));
    QCOMPARE(pane->xFieldAssignedNames.at(0), QStringLiteral("Title"));
    window->close();
}

void tst_wndImport::returnPressesTheShownPanesImport_data()
{
    // The CSV page always holds a file; the Text page only where "textFile" says. Each page has
    // one default button, its Import, which only a found file enables. "imported": the shown
    // page's Import was pressed (its rows are in the document, the window closed).
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("textFile");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("imported");
    struct Row {
        const char* name;
        int page;
        bool textFile;
        bool imported;
    };
    const QList<Row> rows = {
        {"Delicious", 0, true, false},   {"Bruji", 1, true, false}, {"iTunes", 2, true, false},
        {"Applications", 3, true, false}, {"CSV", 4, false, true},  {"Text before a file is found", 5, false, false},
        {"Text with a file", 5, true, true},
    };
    for (const Row& row : rows) {
        QTest::addRow("%s, Return", row.name) << row.page << row.textFile << int(Qt::Key_Return) << row.imported;
        QTest::addRow("%s, Enter", row.name) << row.page << row.textFile << int(Qt::Key_Enter) << row.imported;
    }
}

void tst_wndImport::returnPressesTheShownPanesImport()
{
    QFETCH(int, page);
    QFETCH(bool, textFile);
    QFETCH(int, key);
    QFETCH(bool, imported);
    QPointer<wndImport> window = openOnCSV(QStringLiteral("Dune,Herbert\r\nEmma,Austen\r\nMiddlemarch,Eliot\r\n"));
    window->myImportCSV->SetDestination(0, QStringLiteral("Title"));
    window->ChangeTitle(page);
    if (textFile) {
        window->myImportText->LoadFile(FolderItem(writeFile(QStringLiteral("items.txt"), "Persuasion\nLolly Willowes\n")));
        window->myImportText->SetDestination(0, QStringLiteral("Title"));
    }
    QVERIFY(window->myImportCSV->btnImport->isEnabled());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(window->panMain->currentIndex(), page);
    QWidget* shown = window->panMain->currentWidget();
    QList<QPushButton*> defaults;
    for (QPushButton* button : shown->findChildren<QPushButton*>())
        if (button->isDefault())
            defaults.append(button);
    QCOMPARE(defaults.size(), 1);
    // Whether the Applications page finds a folder depends on the machine: it finds none here.
    if (page == 3)
        defaults.first()->setEnabled(false);
    QCOMPARE(defaults.first()->isEnabled(), imported);
    // The key goes to the page's first control that takes the focus and is no push button (a
    // focused push button is pressed in the default's place); on a page without one, to the
    // window with no control focused.
    QWidget* control = TestSupport::FirstKeyControl(shown);
    QWidget* target = control ? control : window.data();
    QVERIFY(TestSupport::FocusOn(target, window));
    TestSupport::PressReturnKey(target, key);
    if (imported)
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000); // a complete import closes the window
    else
        QVERIFY(window && window->isVisible());
    QStringList titles;
    for (const auto& item : library->document.xInventoryItems())
        titles.append(item->Title);
    QStringList expected{QStringLiteral("Older")};
    if (imported && page == 4)
        expected << QStringLiteral("Dune") << QStringLiteral("Emma") << QStringLiteral("Middlemarch");
    if (imported && page == 5)
        expected << QStringLiteral("Persuasion") << QStringLiteral("Lolly Willowes");
    QCOMPARE(titles, expected);
    delete window.data();
}

void tst_wndImport::returnPressesTheSheetsDone_data()
{
    // The custom field name sheet and the delimiter options sheet: "done": Done was pressed.
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("done");
    struct Row {
        const char* sheet;
        const char* focus;
        bool done;
    };
    const QList<Row> rows = {
        {"field name", "name field", true},
        {"field name", "Done", true},
        {"field name", "Cancel", false},
        {"delimiters", "choice", true},
        {"delimiters", "Other field", true},
    };
    for (const Row& row : rows) {
        QTest::addRow("%s, %s, Return", row.sheet, row.focus) << row.sheet << row.focus << int(Qt::Key_Return)
                                                             << row.done;
        QTest::addRow("%s, %s, Enter", row.sheet, row.focus) << row.sheet << row.focus << int(Qt::Key_Enter)
                                                            << row.done;
    }
}

void tst_wndImport::returnPressesTheSheetsDone()
{
    QFETCH(QString, sheet);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, done);
    QPointer<wndImport> window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    window->ChangeTitle(5);
    ccImportText* pane = window->myImportText;
    pane->LoadFile(FolderItem(writeFile(QStringLiteral("items.txt"), "Dune,Herbert\nEmma,Austen\n")));
    QCOMPARE(pane->xBasicLoadedRecords.at(0).Fields.size(), 1); // cut at tabs: one field
    QPointer<WindowQOZ> shown;
    QWidget* target = nullptr;
    wndImportText_CustomField* name = nullptr;
    if (sheet == QLatin1String("field name")) {
        name = new wndImportText_CustomField();
        name->setAttribute(Qt::WA_DeleteOnClose, false);
        name->ShowWithin(window);
        name->txtFieldName->setText(QStringLiteral("Shelf"));
        shown = name;
        target = focus == QLatin1String("name field") ? static_cast<QWidget*>(name->txtFieldName)
                 : focus == QLatin1String("Done")     ? name->btnDone
                                                      : name->btnCancel;
    } else {
        auto* options = new wndImportText_Advanced();
        options->wParent = pane;
        options->ConfigureControls();
        options->ShowWithin(window);
        // "Other:" with "," cuts the lines at their commas once Done re-reads the file.
        options->radFieldDelimter.at(5)->click();
        options->txtTextFieldDelimiter->setText(QStringLiteral(","));
        shown = options;
        target = focus == QLatin1String("choice") ? static_cast<QWidget*>(options->radFieldDelimter.at(5))
                                                  : options->txtTextFieldDelimiter;
    }
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown));
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    TestSupport::PressReturnKey(target, key);
    QTRY_COMPARE(shown && shown->isVisible(), !(done || focus == QLatin1String("Cancel")));
    if (name) {
        QCOMPARE(name->TheChoice, done ? QStringLiteral("Shelf") : QString());
        delete name;
    } else {
        QCOMPARE(pane->xBasicLoadedRecords.at(0).Fields.size(), 2);
    }
    // The import window under the sheet kept its Import unpressed.
    QVERIFY(window && window->isVisible());
    QCOMPARE(library->document.xInventoryItems().size(), 1);
    delete window.data();
}

QTEST_MAIN(tst_wndImport)
#include "tst_wndImport.moc"
