// The kind panes of the item editor on real widgets (offscreen), through the real editor and a real
// document file: each control writes its field and survives a save and a reopening, loads write
// nothing, the rating label, the title, the picture well, the link fields, and the faults mended in
// the panes (a load that stops part-way, custom-field rows and a web fill).

#include "ComboBoxUndo.h"
#include "CoreBasicUI.h"
#include "DateFieldQOZ.h"
#include "DefaultLocale.h"
#include "FileDialogPresenter.h"
#include "FolderItem.h"
#include "ItemDetailsContainer.h"
#include "ItemEditorHost.h"
#include "LibraryDocument.h"
#include "MenuBarMain.h"
#include "PictureFixtures.h"
#include "PopupMenuQOZ.h"
#include "ProductImageCanvasQOZ.h"
#include "RatingCanvas.h"
#include "ReturnKey.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TK3Record.h"
#include "TK3RecordAdditionalValue.h"
#include "TextAreaUndo.h"
#include "TextFieldUndo.h"
#include "URLOpenerQOZ.h"
#include "ccMiscellaneousItemBasics.h"
#include "wndItemDetails.h"

#include "Bounded.h"

#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QImageReader>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A library window over a real document file: a save stores the edited copy and writes the file.
class DocumentLibrary : public QWidget, public ItemEditorHost
{
public:
    LibraryDocument doc;
    QString path;
    QWidget* ItemEditorHostWindow() override { return this; }
    const LibraryContents& ItemEditorLibrary() const override { return doc; }
    bool ItemEditorDocumentHasFile() const override { return true; }
    std::shared_ptr<TK3Record> ItemEditorSave(const TK3Record&, const TK3Record& edited) override
    {
        auto stored = std::make_shared<TK3Record>(edited);
        if (const auto old = doc.ItemWithID(edited.UniqueID))
            doc.RemoveItem(old);
        doc.AddItem(stored);
        QString failure;
        if (!doc.WriteDocumentFile(FolderItem(path), {}, false, &failure))
            qWarning() << "save failed:" << failure;
        return stored;
    }
    void ItemEditorLend(const QString&) override {}
    void ItemEditorSaveDocument() override {}
};

// A pane whose own load stops with an error part-way.
class FailingPane : public ItemDetailsContainer
{
public:
    explicit FailingPane(QWidget* parent)
        : ItemDetailsContainer(parent, QStringLiteral("FailingPane"), 100, 100,
                               {{ControlKind::Text, "txtFailing", -1, 0, 0, 80, 22, 0, "", "Genre"}})
    {
    }

protected:
    void LoadValues() override { throw std::runtime_error("stopped part-way"); }
};

ItemDetailsContainer* paneWith(wndItemDetails* editor, const QString& control)
{
    for (QWidget* widget : editor->xContainers) {
        auto* pane = static_cast<ItemDetailsContainer*>(widget);
        if (pane->ControlNamedQOZ(control))
            return pane;
    }
    return nullptr;
}

QWidget* controlOf(wndItemDetails* editor, const QString& name)
{
    ItemDetailsContainer* pane = paneWith(editor, name);
    return pane ? pane->ControlNamedQOZ(name) : nullptr;
}

// Puts a value into a control the way the user's edit reaches it.
void enter(QWidget* widget, const QString& value)
{
    if (auto* date = qobject_cast<DateFieldQOZ*>(widget)) {
        date->SetCurrentDate(value.isEmpty() ? QDateTime() : QDateTime(QDate::fromString(value, Qt::ISODate), QTime(0, 0)));
    } else if (auto* field = qobject_cast<TextFieldUndo*>(widget)) {
        field->setFocus();
        field->selectAll();
        if (value.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, value);
    } else if (auto* popup = qobject_cast<PopupMenuQOZ*>(widget)) {
        popup->setCurrentIndex(value.toInt());
    } else if (auto* combo = qobject_cast<ComboBoxUndo*>(widget)) {
        combo->setEditText(value);
    } else if (auto* area = qobject_cast<TextAreaUndo*>(widget)) {
        area->SetText(value);
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        box->setChecked(value == QLatin1String("true"));
    } else if (auto* stars = qobject_cast<RatingCanvas*>(widget)) {
        stars->SetRating(value.toFloat());
    }
}

// What a control shows, as text.
QString shown(QWidget* widget)
{
    if (auto* date = qobject_cast<DateFieldQOZ*>(widget))
        return date->GetCurrentDate().isValid() ? date->GetCurrentDate().date().toString(Qt::ISODate) : QString();
    if (auto* field = qobject_cast<TextFieldUndo*>(widget))
        return field->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    if (auto* area = qobject_cast<TextAreaUndo*>(widget))
        return area->Text();
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        return box->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    if (auto* stars = qobject_cast<RatingCanvas*>(widget))
        return QString::number(stars->GetRating());
    return QString();
}

// A field of an item, as text.
QString stored(const TK3Record& item, const QString& key)
{
    const TK3Record::Property* p = TK3Record::PropertyNamed(key);
    if (!p)
        return QStringLiteral("<no field>");
    switch (p->kind) {
    case TK3Record::PropertyKind::Text: return item.GetText(*p);
    case TK3Record::PropertyKind::Integer: return QString::number(item.Get<qint64>(*p));
    case TK3Record::PropertyKind::Flag: return item.Get<bool>(*p) ? QStringLiteral("true") : QStringLiteral("false");
    case TK3Record::PropertyKind::Single: return QString::number(item.Get<float>(*p));
    case TK3Record::PropertyKind::Date: {
        const QDateTime d = item.Get<QDateTime>(*p);
        return d.isValid() ? d.date().toString(Qt::ISODate) : QString();
    }
    default: return QStringLiteral("<other>");
    }
}

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

class tst_ItemDetailsPanes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eachKindEmbedsItsPanes_data();
    void eachKindEmbedsItsPanes();
    void controlWritesItsFieldAndSurvivesSave_data();
    void controlWritesItsFieldAndSurvivesSave();
    void loadWritesNothing_data();
    void loadWritesNothing();
    void ratingLabelFollowsTheStars();
    void titleRetitlesTheEditor_data();
    void titleRetitlesTheEditor();
    void pageFieldsTakeSixDigits();
    void typedComboTextReachesTheSave();
    void videoFormatOutsideTheRowsStaysStored();
    void showingTheEditorChangesNoDate();
    void typedReleaseDateIsStored_data();
    void typedReleaseDateIsStored();
    void failedPaneLoadGivesTheFlagBack();
    void wellFitsThePicture_data();
    void wellFitsThePicture();
    void itemPictureStoredWithin1024();
    void wellMenuFollowsRecordAndClipboard();
    void wellDrops();
    void wellReadsTheOfferedBytesFirst_data();
    void wellReadsTheOfferedBytesFirst();
    void wellTakesNoPipeOrDevice_data();
    void wellTakesNoPipeOrDevice();
    void clearArtworkOnlyWithAPicture();
    void linkFieldsOpenOnceByTheRule_data();
    void linkFieldsOpenOnceByTheRule();
    void customFieldsKeepTheRowsShown();
    void customFieldsSurviveAWebFill();
    void tabOrderOfTheBookBasics();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<DocumentLibrary> library;
    CoreBasicUI::MsgBoxPresenter previousPresenter;

    // A document with one item of the kind, written to a file, and an editor on it.
    wndItemDetails* openItem(const std::shared_ptr<TK3Record>& item)
    {
        if (item->UniqueID.isEmpty())
            item->UniqueID = QStringLiteral("ITEM-1");
        if (!library->doc.ItemWithID(item->UniqueID)) {
            library->doc.AddItem(item);
            if (!library->doc.WriteDocumentFile(FolderItem(library->path), {}, false))
                return nullptr;
        }
        return wndItemDetails::OpenItemEditor(*library, std::make_shared<TK3Record>(*item), false, false);
    }
    wndItemDetails* openKind(qint64 kind)
    {
        auto item = std::make_shared<TK3Record>(kind);
        item->Title = QStringLiteral("Item %1").arg(kind);
        return openItem(item);
    }
    // Reads the document file again and opens an editor on its item.
    wndItemDetails* reopen()
    {
        for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
            delete editor;
        auto fresh = std::make_unique<DocumentLibrary>();
        fresh->path = library->path;
        if (!fresh->doc.LoadFile(FolderItem(fresh->path)))
            return nullptr;
        library = std::move(fresh);
        const auto item = library->doc.ItemWithID(QStringLiteral("ITEM-1"));
        return item ? wndItemDetails::OpenItemEditor(*library, std::make_shared<TK3Record>(*item), false, false)
                    : nullptr;
    }
};

void tst_ItemDetailsPanes::init()
{
    dir = std::make_unique<QTemporaryDir>();
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    library = std::make_unique<DocumentLibrary>();
    library->path = dir->filePath(QStringLiteral("panes.tk3"));
    QVERIFY(library->doc.LoadFile(FolderItem()));
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
}

void tst_ItemDetailsPanes::cleanup()
{
    for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
        delete editor;
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    URLOpenerQOZ::SetURLOpener({});
    library.reset();
    prefs.reset();
    dir.reset();
}

// ==== Embedding =================================================================================

void tst_ItemDetailsPanes::eachKindEmbedsItsPanes_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<QStringList>("panes");
    QTest::newRow("movie") << qint64(0) << QStringList{"ccMovieBasics", "ccMovieDetails"};
    QTest::newRow("book") << qint64(1) << QStringList{"ccBookBasics", "ccBookDetails"};
    QTest::newRow("music") << qint64(3) << QStringList{"ccMusicBasics", "ccMusicDetails", "ccMusicTracks"};
    QTest::newRow("electronics") << qint64(4) << QStringList{"ccElectronicsBasics", "ccElectronicsDetails"};
    QTest::newRow("software") << qint64(5) << QStringList{"ccSoftwareBasics", "ccSoftwareDetails"};
    QTest::newRow("video game") << qint64(6)
                                << QStringList{"ccVideoGameBasics", "ccVideoGameDetails", "ccVideoGameCheats"};
    QTest::newRow("miscellaneous") << qint64(7)
                                   << QStringList{"ccMiscellaneousItemBasics", "ccMiscellaneousItemDetails"};
}

void tst_ItemDetailsPanes::eachKindEmbedsItsPanes()
{
    QFETCH(qint64, kind);
    QFETCH(QStringList, panes);
    wndItemDetails* editor = openKind(kind);
    QVERIFY(editor);
    QStringList names;
    for (QWidget* pane : editor->xContainers)
        names.append(static_cast<ItemDetailsContainer*>(pane)->ClassNameQOZ());
    QCOMPARE(names, panes);
    const QList<int> pages = {0, 1, 7};
    for (qsizetype i = 0; i < editor->xContainers.size(); ++i) {
        QWidget* pane = editor->xContainers.at(i);
        QCOMPARE(pane->parentWidget(), editor->tabMain()->widget(pages.at(i)));
    }
    // The Details pane lies right under the page's separator.
    QCOMPARE(editor->xContainers.at(1)->y(), 168);
    QCOMPARE(editor->xContainers.at(1)->height(), 340);
    // The first load puts the caret into the title.
    auto* title = paneWith(editor, QStringLiteral("txtTitle"))->ControlQOZ<TextFieldUndo>(QStringLiteral("txtTitle"));
    QCOMPARE(title->text(), QStringLiteral("Item %1").arg(kind));
    QCOMPARE(title->cursorPosition(), int(title->text().size()));
}

// ==== Writing and saving ========================================================================

void tst_ItemDetailsPanes::controlWritesItsFieldAndSurvivesSave_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("shownAgain");
    const auto row = [](const char* name, qint64 kind, const char* control, const char* value, const char* field,
                        const char* expected, const char* again) {
        QTest::newRow(name) << kind << QString::fromUtf8(control) << QString::fromUtf8(value)
                            << QString::fromUtf8(field) << QString::fromUtf8(expected) << QString::fromUtf8(again);
    };
    // software
    row("software title", 5, "txtTitle", "Compiler Suite", "Title", "Compiler Suite", "Compiler Suite");
    row("software classification", 5, "cmbClassification", "Programming", "Genre", "Programming", "Programming");
    row("software platform", 5, "cmbPlatforms", "Linux", "z_SoftwarePlatform", "Linux", "Linux");
    row("software version", 5, "txtVersion", "2.0.1-beta", "z_SoftwareVersion", "2.0.1-beta", "2.0.1-beta");
    row("software released", 5, "txtReleased", "2019-04-02", "z_SoftwareReleased", "2019-04-02", "2019-04-02");
    row("software developer", 5, "cmbDeveloper", "Studio Nine", "z_SoftwareDeveloper", "Studio Nine", "Studio Nine");
    row("software publisher", 5, "cmbPublisher", "Pub", "z_SoftwarePublisher", "Pub", "Pub");
    row("software summary", 5, "txtSummary", "Line one\nline two", "Summary", "Line one\nline two",
        "Line one\nline two");
    row("software rating", 5, "cvsMyRating", "3.5", "RatingPersonal", "3.5", "3.5");
    row("software e-mail", 5, "txtDeveloperEMail", "dev@example.com", "z_SoftwareDeveloperEMail", "dev@example.com",
        "dev@example.com");
    row("software url", 5, "txtDeveloperURL", "studio.example", "z_SoftwareDeveloperURL", "studio.example",
        "studio.example");
    row("software key", 5, "txtLicenseKey", "AAAA-BBBB", "z_SoftwareLicenseKey", "AAAA-BBBB", "AAAA-BBBB");
    row("software license type", 5, "cmbLicenseType", "GNU", "z_SoftwareLicenseType", "GNU", "GNU");
    row("software asr", 5, "txtASR", "4 GB", "z_SoftwareASR", "4 GB", "4 GB");
    row("software features", 5, "txtFeatures", "fast", "z_SoftwareFeatures", "fast", "fast");
    // video game
    row("game genre", 6, "cmbGenre", "Arcade", "Genre", "Arcade", "Arcade");
    row("game esrb", 6, "cmbESRB", "Teen", "z_VideoGameESRB", "Teen", "Teen");
    row("game completed", 6, "chkCompleted", "true", "z_VideoGameCompleted", "true", "true");
    row("game special", 6, "chkSpecailEdition", "true", "z_VideoGameSpecialEdition", "true", "true");
    row("game now playing", 6, "chkNowPlaying", "true", "z_VideoGameNowPlaying", "true", "true");
    row("game released", 6, "txtReleased", "2001-11-15", "z_VideoGameReleased", "2001-11-15", "2001-11-15");
    row("game high score", 6, "txtHighScore", "1 000 000 pts", "z_VideoGameHighScore", "1 000 000 pts",
        "1 000 000 pts");
    row("game best time", 6, "txtBestTime", "about 3h", "z_VideoGameBestTime", "about 3h", "about 3h");
    row("game players", 6, "cmbNumberPlayers", "2-4", "z_VideoGameNumberPlayers", "2-4", "2-4");
    row("game multiplayer", 6, "cmbMultiplayerMode", "Online", "z_VideoGameMultiplayerMode", "Online", "Online");
    row("game difficulty", 6, "cmbDifficulty", "Godlike", "z_VideoGameDifficulty", "Godlike", "Godlike");
    row("game cheats", 6, "txtCheats", "IDDQD\nIDKFA", "z_VideoGameCheats", "IDDQD\nIDKFA", "IDDQD\nIDKFA");
    row("game features", 6, "txtFeatures", "co-op", "z_VideoGameFeatures", "co-op", "co-op");
    // book
    row("book pages", 1, "txtPages", "350", "z_BookPages", "350", "350");
    row("book pages emptied", 1, "txtPages", "", "z_BookPages", "0", "0");
    row("book bookmark", 1, "txtPageCurrent", "42", "z_BookCurrentPage", "42", "42");
    row("book author", 1, "cmbAuthor", "Ann Author", "z_BookAuthor", "Ann Author", "Ann Author");
    row("book signed", 1, "chkSigned", "true", "z_BookSigned", "true", "true");
    row("book first read", 1, "txtFirstRead", "2010-01-31", "z_BookFirstRead", "2010-01-31", "2010-01-31");
    row("book last read", 1, "txtLastRead", "2011-02-28", "LastUsed", "2011-02-28", "2011-02-28");
    row("book published", 1, "txtReleasePublication", "1999-12-31", "z_BookReleasePublication", "1999-12-31",
        "1999-12-31");
    row("book isbn", 1, "txtISBN", "0-306-40615-2", "ISBN", "0-306-40615-2", "0-306-40615-2");
    row("book isbn13", 1, "txtISBN13", "978 0 306 40615 7", "ISBN13", "978 0 306 40615 7", "978 0 306 40615 7");
    row("book lccn", 1, "txtLCCN", "n78-890351", "z_BookLCCN", "n78-890351", "n78-890351");
    row("book dewey", 1, "cmbDeweyDecimal", "823.914", "z_BookDeweyDecimal", "823.914", "823.914");
    row("book edition", 1, "cmbEdition", "First", "z_BookEdition", "First", "First");
    row("book editor", 1, "txtEditor", "Ed", "z_BookEditor", "Ed", "Ed");
    // electronics
    row("electronics brand", 4, "cmbBrand", "Acme", "z_HardwareBrand", "Acme", "Acme");
    row("electronics classification", 4, "cmbClassification", "Audio", "Genre", "Audio", "Audio");
    row("electronics maker", 4, "cmbManufacturer", "Acme Works", "z_HardwareManufacturer", "Acme Works",
        "Acme Works");
    row("electronics width", 4, "txtDimWidth", "12.5 cm", "z_HardwareDimWidth", "12.5 cm", "12.5 cm");
    row("electronics weight", 4, "txtDimWeight", "2 kg", "z_HardwareDimWeight", "2 kg", "2 kg");
    row("electronics colour", 4, "cmbMainColor", "Black", "z_HardwareMainColor", "Black", "Black");
    row("electronics warranty", 4, "txtWarranty", "2 years", "z_HardwareWarranty", "2 years", "2 years");
    row("electronics released", 4, "txtReleased", "2015-06-01", "z_HardwareReleased", "2015-06-01", "2015-06-01");
    // miscellaneous
    row("misc genre", 7, "cmbGenre", "Stamps", "Genre", "Stamps", "Stamps");
    row("misc released", 7, "txtReleased", "1900-01-01", "z_MiscellaneousItemsReleased", "1900-01-01",
        "1900-01-01");
    // movie
    row("movie duration", 0, "txtDuration", "007", "z_MovieDuration", "7", "7");
    row("movie duration emptied", 0, "txtDuration", "", "z_MovieDuration", "0", "0");
    row("movie stars", 0, "txtStars", "A, B", "z_MovieStars", "A, B", "A, B");
    row("movie home release", 0, "txtReleaseDVD", "2004-03-03", "z_MovieReleaseHome", "2004-03-03", "2004-03-03");
    row("movie theatre", 0, "txtReleaseTheatre", "2003-03-03", "z_MovieReleaseTheatre", "2003-03-03",
        "2003-03-03");
    row("movie last watched", 0, "txtLastWatched", "2020-02-29", "LastUsed", "2020-02-29", "2020-02-29");
    row("movie isbn", 0, "txtISBN", "123", "ISBN", "123", "123");
    row("movie pal", 0, "popVideoFormat", "1", "z_MovieVideoFormat", "1", "PAL");
    row("movie ntsc", 0, "popVideoFormat", "0", "z_MovieVideoFormat", "0", "NTSC");
    row("movie discs", 0, "txtDiscCount", "2", "z_MovieDiscCount", "2", "2");
    row("movie studio", 0, "cmbStudio", "Big Studio", "z_MovieStudio", "Big Studio", "Big Studio");
    row("movie region", 0, "cmbRegionCode", "2", "z_MovieRegionCode", "2", "2");
    // music
    row("music artist", 3, "cmbArtist", "The Band", "z_MusicArtist", "The Band", "The Band");
    row("music duration", 3, "txtDuration", "12", "z_MusicDuration", "12", "12");
    row("music discs", 3, "cmbDiscCount", "2.9", "z_MusicDiscCount", "2", "2");
    row("music discs negative", 3, "cmbDiscCount", "-3.7", "z_MusicDiscCount", "-3", "-3");
    row("music discs text", 3, "cmbDiscCount", "two", "z_MusicDiscCount", "0", "0");
    row("music rerelease", 3, "txtReleaseAgain", "2012-12-12", "z_MusicReleaseAgain", "2012-12-12", "2012-12-12");
    row("music producer", 3, "txtProducer", "P", "z_MusicProducer", "P", "P");
    row("music label", 3, "cmbLabel", "Label", "z_MusicLabel", "Label", "Label");
    row("music remarks", 3, "txtSpecialRemarks", "live", "z_MusicSpecialRemarks", "live", "live");
}

void tst_ItemDetailsPanes::controlWritesItsFieldAndSurvivesSave()
{
    QFETCH(qint64, kind);
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QFETCH(QString, shownAgain);
    auto item = std::make_shared<TK3Record>(kind);
    item->Title = QStringLiteral("Original");
    // A stored value that the edit replaces (an emptied field must not keep it).
    if (const TK3Record::Property* p = TK3Record::PropertyNamed(field); p && p->kind == TK3Record::PropertyKind::Integer)
        item->Edit<qint64>(*p) = control == QLatin1String("popVideoFormat") ? 1 - value.toInt() : 99;
    wndItemDetails* editor = openItem(item);
    QVERIFY(editor);
    editor->show();
    QVERIFY(!editor->Changed());
    QWidget* widget = controlOf(editor, control);
    QVERIFY2(widget, qPrintable(control));

    enter(widget, value);
    QVERIFY(editor->Changed());
    QCOMPARE(stored(*editor->item_copy, field), expected);

    editor->Item_Save(false);
    QVERIFY(!editor->Changed());
    wndItemDetails* again = reopen();
    QVERIFY(again);
    QCOMPARE(stored(*again->item_copy, field), expected);
    QWidget* reloaded = controlOf(again, control);
    if (auto* popup = qobject_cast<PopupMenuQOZ*>(reloaded))
        QCOMPARE(popup->currentText(), shownAgain);
    else
        QCOMPARE(shown(reloaded), shownAgain);
    QVERIFY(!again->Changed());
}

void tst_ItemDetailsPanes::loadWritesNothing_data()
{
    QTest::addColumn<qint64>("kind");
    for (qint64 kind : {0, 1, 3, 4, 5, 6, 7})
        QTest::addRow("kind %lld", kind) << kind;
}

void tst_ItemDetailsPanes::loadWritesNothing()
{
    QFETCH(qint64, kind);
    auto item = std::make_shared<TK3Record>(kind);
    item->Title = QStringLiteral("Loaded");
    item->Genre = QStringLiteral("Genre");
    item->Summary = QStringLiteral("Summary");
    item->RatingPersonal = 4;
    item->LastUsed = QDateTime(QDate(2001, 2, 3), QTime(0, 0));
    wndItemDetails* editor = openItem(item);
    QVERIFY(editor);
    editor->show();
    const TK3Record before = *editor->item_copy;
    QVERIFY(!editor->Changed());
    QVERIFY(!editor->assigning_values);
    // A second load, as after a web fill, writes nothing either and keeps the flag as it found it.
    editor->assigning_values = true;
    for (QWidget* pane : editor->xContainers)
        static_cast<ItemDetailsContainer*>(pane)->PerformLoadValues();
    QVERIFY(editor->assigning_values);
    editor->assigning_values = false;
    for (QWidget* pane : editor->xContainers)
        static_cast<ItemDetailsContainer*>(pane)->PerformLoadValues();
    QVERIFY(!editor->Changed());
    QVERIFY(!editor->assigning_values);
    for (const TK3Record::Property& p : TK3Record::Properties()) {
        if (p.kind == TK3Record::PropertyKind::Text || p.kind == TK3Record::PropertyKind::Integer ||
            p.kind == TK3Record::PropertyKind::Flag || p.kind == TK3Record::PropertyKind::Date ||
            p.kind == TK3Record::PropertyKind::Single)
            QVERIFY2(stored(*editor->item_copy, p.name) == stored(before, p.name), qPrintable(p.name));
    }
    // No undo step: each field's history is only the loaded text.
    for (QWidget* pane : editor->xContainers) {
        for (auto* field : pane->findChildren<TextFieldUndo*>())
            QVERIFY2(field->HistoryCountQOZ() <= 1, qPrintable(field->objectName()));
    }
}

void tst_ItemDetailsPanes::ratingLabelFollowsTheStars()
{
    auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
    item->RatingPersonal = 3.5f;
    wndItemDetails* editor = openItem(item);
    auto* label = qobject_cast<QLabel*>(controlOf(editor, QStringLiteral("lblMyRating")));
    QCOMPARE(label->text(), QStringLiteral("3.5"));
    QVERIFY(!editor->Changed());
    enter(controlOf(editor, QStringLiteral("cvsMyRating")), QStringLiteral("4"));
    QCOMPARE(label->text(), QStringLiteral("4"));
    QCOMPARE(editor->item_copy->RatingPersonal, 4.0f);
    QVERIFY(editor->Changed());
}

void tst_ItemDetailsPanes::titleRetitlesTheEditor_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("windowTitle");
    QTest::newRow("book empty") << qint64(1) << QString() << QStringLiteral("unnamed book");
    QTest::newRow("book The") << qint64(1) << QStringLiteral("The Wall") << QStringLiteral("Wall, The");
    QTest::newRow("software empty") << qint64(5) << QString() << QStringLiteral("unnamed software");
    QTest::newRow("misc A") << qint64(7) << QStringLiteral("A Stamp") << QStringLiteral("Stamp, A");
}

void tst_ItemDetailsPanes::titleRetitlesTheEditor()
{
    QFETCH(qint64, kind);
    QFETCH(QString, title);
    QFETCH(QString, windowTitle);
    wndItemDetails* editor = openKind(kind);
    enter(controlOf(editor, QStringLiteral("txtTitle")), title);
    QCOMPARE(editor->item_copy->Title, title);
    QCOMPARE(editor->windowTitle(), windowTitle + QStringLiteral("[*]"));
}

void tst_ItemDetailsPanes::pageFieldsTakeSixDigits()
{
    wndItemDetails* editor = openKind(TK3Record::KindBook);
    editor->show();
    auto* pages = qobject_cast<TextFieldUndo*>(controlOf(editor, QStringLiteral("txtPages")));
    QVERIFY(pages->inputMask().isEmpty());
    enter(pages, QStringLiteral("12a-34+56789"));
    QCOMPARE(pages->text(), QStringLiteral("123456"));
    QCOMPARE(editor->item_copy->Book().z_BookPages, 123456);
}

void tst_ItemDetailsPanes::typedComboTextReachesTheSave()
{
    wndItemDetails* editor = openKind(TK3Record::KindSoftware);
    auto* combo = qobject_cast<ComboBoxUndo*>(controlOf(editor, QStringLiteral("cmbPublisher")));
    // Text put in without its change being reported (as a completer may leave it).
    {
        const QSignalBlocker blocker(combo);
        combo->setEditText(QStringLiteral("Late Publisher"));
    }
    QVERIFY(editor->item_copy->Software().z_SoftwarePublisher.isEmpty());
    editor->Item_Save(false);
    QCOMPARE(editor->item_copy->Software().z_SoftwarePublisher, QStringLiteral("Late Publisher"));
    wndItemDetails* again = reopen();
    QCOMPARE(again->item_copy->Software().z_SoftwarePublisher, QStringLiteral("Late Publisher"));
}

void tst_ItemDetailsPanes::videoFormatOutsideTheRowsStaysStored()
{
    auto item = std::make_shared<TK3Record>(TK3Record::KindMovie);
    item->EditMovie().z_MovieVideoFormat = 5;
    wndItemDetails* editor = openItem(item);
    auto* popup = qobject_cast<PopupMenuQOZ*>(controlOf(editor, QStringLiteral("popVideoFormat")));
    QCOMPARE(popup->currentText(), QStringLiteral("PAL"));
    QVERIFY(!editor->Changed());
    editor->Item_Save(false);
    QCOMPARE(reopen()->item_copy->Movie().z_MovieVideoFormat, 5);
}

void tst_ItemDetailsPanes::showingTheEditorChangesNoDate()
{
    auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
    item->EditBook().z_BookFirstRead = QDateTime(QDate(1987, 6, 5), QTime(0, 0));
    wndItemDetails* editor = openItem(item);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    editor->ChangeTitle(0, false, false);
    QCoreApplication::processEvents();
    auto* first = qobject_cast<DateFieldQOZ*>(controlOf(editor, QStringLiteral("txtFirstRead")));
    auto* last = qobject_cast<DateFieldQOZ*>(controlOf(editor, QStringLiteral("txtLastRead")));
    QCOMPARE(first->GetCurrentDate().date(), QDate(1987, 6, 5));
    QVERIFY(!last->GetCurrentDate().isValid());
    QVERIFY(!editor->Changed());
    QCOMPARE(editor->item_copy->Book().z_BookFirstRead.date(), QDate(1987, 6, 5));
}

// A movie's Theatrical Release holds "held"; the field gets the focus in its first segment and
// "keys" are typed (T: Tab, which leaves the field from its last segment). The save stores the
// date typed, which the document file then holds; leaving with a day the month cannot hold
// keeps the month's last day, with a beep.
void tst_ItemDetailsPanes::typedReleaseDateIsStored_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("held");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<int>("beeps");
    QTest::newRow("en_GB 29, 02, 2024") << "en_GB" << QDate(1973, 9, 9) << "29T02T2024" << QDate(2024, 2, 29) << 0;
    QTest::newRow("en_GB 31, 03, 2023") << "en_GB" << QDate(2023, 2, 15) << "31T03T2023" << QDate(2023, 3, 31) << 0;
    QTest::newRow("de_DE 30, 04, 2023") << "de_DE" << QDate(2023, 2, 15) << "30T04T2023" << QDate(2023, 4, 30) << 0;
    QTest::newRow("en_US 02, 29, 2024") << "en_US" << QDate(1973, 9, 9) << "02T29T2024" << QDate(2024, 2, 29) << 0;
    QTest::newRow("en_GB left with 31 in February") << "en_GB" << QDate(2023, 2, 15) << "31T02T2023T"
                                                    << QDate(2023, 2, 28) << 1;
    QTest::newRow("en_US 12/1/2026") << "en_US" << QDate(2027, 1, 5) << "12/1/2026" << QDate(2026, 12, 1) << 0;
    QTest::newRow("de_DE 5.1.2027") << "de_DE" << QDate(2026, 12, 12) << "5.1.2027" << QDate(2027, 1, 5) << 0;
    // As before.
    QTest::newRow("en_GB 15, 06, 2025") << "en_GB" << QDate(2024, 1, 10) << "15T06T2025T" << QDate(2025, 6, 15) << 0;
    QTest::newRow("ja_JP 2024, 02, 29") << "ja_JP" << QDate(1973, 9, 9) << "2024T02T29" << QDate(2024, 2, 29) << 0;
}

void tst_ItemDetailsPanes::typedReleaseDateIsStored()
{
    QFETCH(QString, locale);
    QFETCH(QDate, held);
    QFETCH(QString, keys);
    QFETCH(QDate, expected);
    QFETCH(int, beeps);
    struct BeepCounter : FileDialogPresenter {
        int count = 0;
        void beep() override { ++count; }
    };
    const auto beeper = std::make_shared<BeepCounter>();
    const auto restore = qScopeGuard([previous = FileDialogPresenter::install(beeper)] { FileDialogPresenter::install(previous); });
    const TestSupport::DefaultLocale inLocale{QLocale(locale)};
    auto item = std::make_shared<TK3Record>(TK3Record::KindMovie);
    item->Title = QStringLiteral("Distant Machine, The");
    item->EditMovie().z_MovieReleaseTheatre = QDateTime(held, QTime(0, 0));
    wndItemDetails* editor = openItem(item);
    QVERIFY(editor);
    editor->show();
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    auto* release = qobject_cast<DateFieldQOZ*>(controlOf(editor, QStringLiteral("txtReleaseTheatre")));
    QVERIFY(release);
    release->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(release->HasFocus);
    TestSupport::TypeWithTabs(release, keys);
    QCOMPARE(release->GetCurrentDate().date(), expected);
    QCOMPARE(beeper->count, beeps);
    editor->Item_Save(false);
    wndItemDetails* again = reopen();
    QVERIFY(again);
    QCOMPARE(again->item_copy->Movie().z_MovieReleaseTheatre.date(), expected);
}

void tst_ItemDetailsPanes::failedPaneLoadGivesTheFlagBack()
{
    wndItemDetails* editor = openKind(TK3Record::KindBook);
    auto* pane = new FailingPane(editor->tabMain()->widget(1));
    editor->xContainers.append(pane);
    QVERIFY(!editor->assigning_values);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, pane->PerformLoadValues());
    QVERIFY(!editor->assigning_values);
    // Later edits are heard.
    enter(pane->ControlNamedQOZ(QStringLiteral("txtFailing")), QStringLiteral("Heard"));
    QCOMPARE(editor->item_copy->Genre, QStringLiteral("Heard"));
    QVERIFY(editor->Changed());
}

// ==== Pictures ==================================================================================

void tst_ItemDetailsPanes::wellFitsThePicture_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("normal");
    QTest::addColumn<QSize>("twice");
    QTest::newRow("500x333") << QSize(500, 333) << QSize(160, 106) << QSize(320, 213);
    QTest::newRow("40x30") << QSize(40, 30) << QSize(160, 120) << QSize(320, 240);
    QTest::newRow("160x160") << QSize(160, 160) << QSize(160, 160) << QSize(320, 320);
    QTest::newRow("1x900") << QSize(1, 900) << QSize(1, 160) << QSize(1, 320);
    QTest::newRow("77x50") << QSize(77, 50) << QSize(159, 103) << QSize(319, 207);
}

void tst_ItemDetailsPanes::wellFitsThePicture()
{
    QFETCH(QSize, source);
    QFETCH(QSize, normal);
    QFETCH(QSize, twice);
    wndItemDetails* editor = openKind(TK3Record::KindSoftware);
    ItemDetailsContainer* basics = paneWith(editor, QStringLiteral("cvsItemImage"));
    auto* well = basics->ControlQOZ<ProductImageCanvasQOZ>(QStringLiteral("cvsItemImage"));
    const QImage given = picture(source.width(), source.height());
    ItemDetailsContainer::HandlePasteImage(given, basics);
    QCOMPARE(well->BackdropQOZ().Pic.size(), normal);
    QCOMPARE(well->BackdropQOZ().Pic2x.size(), twice);
    QCOMPARE(editor->item_copy->ProductImage.image().size(), source);
    QVERIFY(editor->Changed());
    // The caller's picture is not drawn on.
    QCOMPARE(given.pixelColor(0, 0), QColor(Qt::darkCyan));
}

void tst_ItemDetailsPanes::itemPictureStoredWithin1024()
{
    wndItemDetails* editor = openKind(TK3Record::KindBook);
    editor->PasteImageToCorrectContainer(picture(2048, 1024));
    QCOMPARE(editor->item_copy->ProductImage.image().size(), QSize(1024, 512));
    auto* well = qobject_cast<ProductImageCanvasQOZ*>(controlOf(editor, QStringLiteral("cvsItemImage")));
    QCOMPARE(well->BackdropQOZ().Pic.size(), QSize(160, 80));
    QVERIFY(editor->Changed());
    // Passing a Details pane changes nothing.
    editor->SetChanged(false);
    ItemDetailsContainer::HandlePasteImage(QImage(), static_cast<ItemDetailsContainer*>(editor->xContainers.at(1)));
    QVERIFY(!editor->item_copy->ProductImage.isNull());
    QVERIFY(!editor->Changed());
}

void tst_ItemDetailsPanes::wellMenuFollowsRecordAndClipboard()
{
    wndItemDetails* editor = openKind(TK3Record::KindVideoGame);
    auto* well = qobject_cast<ProductImageCanvasQOZ*>(controlOf(editor, QStringLiteral("cvsItemImage")));
    QGuiApplication::clipboard()->clear();
    QCOMPARE(well->MenuCaptionsQOZ(), QStringList{"Choose Image..."});
    QGuiApplication::clipboard()->setImage(picture(30, 20));
    QCOMPARE(well->MenuCaptionsQOZ(), (QStringList{"Paste Image", "Choose Image..."}));
    well->HandleMenuChoiceQOZ(QStringLiteral("Paste Image"));
    QCOMPARE(editor->item_copy->ProductImage.image().size(), QSize(30, 20));
    QCOMPARE(well->MenuCaptionsQOZ(), (QStringList{"Copy Image", "Paste Image", "Clear Image", "Choose Image..."}));
    QGuiApplication::clipboard()->clear();
    well->HandleMenuChoiceQOZ(QStringLiteral("Copy Image"));
    // The stored picture is copied, not the framed one the well shows.
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(30, 20));
    well->HandleMenuChoiceQOZ(QStringLiteral("Clear Image"));
    QVERIFY(editor->item_copy->ProductImage.isNull());
    QVERIFY(well->BackdropQOZ().isNull());
    // A chosen file that is no picture changes nothing.
    QTemporaryFile text;
    QVERIFY(text.open());
    text.write("not a picture");
    text.close();
    well->ChooseFileQOZ = [&text] { return text.fileName(); };
    editor->SetChanged(false);
    well->HandleMenuChoiceQOZ(QStringLiteral("Choose Image..."));
    QVERIFY(editor->item_copy->ProductImage.isNull());
    QVERIFY(!editor->Changed());
}

void tst_ItemDetailsPanes::wellDrops()
{
    wndItemDetails* editor = openKind(TK3Record::KindMovie);
    editor->show();
    auto* well = qobject_cast<ProductImageCanvasQOZ*>(controlOf(editor, QStringLiteral("cvsItemImage")));
    QVERIFY(well->acceptDrops());
    const auto drop = [well](QMimeData* data) { well->DropMimeDataQOZ(data); };
    // A file that is no picture, then text: nothing.
    QTemporaryDir files;
    const QString textFile = files.filePath(QStringLiteral("notes.png"));
    {
        QFile f(textFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("plain words");
    }
    QMimeData notPicture;
    notPicture.setUrls({QUrl::fromLocalFile(textFile)});
    drop(&notPicture);
    QMimeData words;
    words.setText(QStringLiteral("words"));
    drop(&words);
    QVERIFY(editor->item_copy->ProductImage.isNull());
    QVERIFY(!editor->Changed());
    // A PNG file, the first of two.
    const QString pngFile = files.filePath(QStringLiteral("cover.png"));
    QVERIFY(picture(64, 48).save(pngFile));
    QMimeData files2;
    files2.setUrls({QUrl::fromLocalFile(pngFile), QUrl::fromLocalFile(textFile)});
    drop(&files2);
    QCOMPARE(editor->item_copy->ProductImage.image().size(), QSize(64, 48));
    QVERIFY(editor->Changed());
    // A picture itself.
    QMimeData image;
    image.setImageData(picture(90, 60));
    drop(&image);
    QCOMPARE(editor->item_copy->ProductImage.image().size(), QSize(90, 60));
}

void tst_ItemDetailsPanes::wellReadsTheOfferedBytesFirst_data()
{
    QTest::addColumn<bool>("dropped"); // else pasted
    // The data's formats in the order offered, each with the fixture it holds; "picture": Qt's
    // own picture object, decoded from a JPEG tagged 6 and so on its side (400 x 300).
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("fixtures");
    QTest::addColumn<QSize>("placed"); // invalid: nothing placed
    QTest::addColumn<QString>("red");
    struct Row {
        const char* name;
        QStringList types;
        QStringList fixtures;
        QSize placed;
        const char* red;
    };
    const QList<Row> rows = {
        {"JPEG bytes tagged 6 beside Qt's picture of them", {"picture", "image/jpeg"}, {"", "jpeg tagged 6"},
         QSize(300, 400), "right"},
        {"Qt's picture alone", {"picture"}, {""}, QSize(400, 300), "top"},
        {"a type read nowhere, then a JPEG", {"image/x-unread", "image/jpeg"}, {"png", "jpeg tagged 8"},
         QSize(300, 400), "left"},
        {"a JPEG and a PNG of one picture: the PNG", {"image/jpeg", "image/png"}, {"jpeg tagged 3", "png"},
         QSize(400, 300), "top"},
        {"cut JPEG bytes beside a whole picture", {"image/jpeg", "picture"}, {"jpeg cut at half", ""}, QSize(), ""},
    };
    for (const bool dropped : {false, true})
        for (const Row& row : rows)
            QTest::newRow(qPrintable(QString::fromLatin1(row.name) + (dropped ? ", dropped" : ", pasted")))
                << dropped << row.types << row.fixtures << row.placed << QString::fromLatin1(row.red);
}

// Paste Image and a dropped picture read the data's own bytes, as a chosen file is read: whole and
// upright. Qt's picture object of the same data is neither, and is taken only when there are no
// bytes (a picture copied inside the program).
void tst_ItemDetailsPanes::wellReadsTheOfferedBytesFirst()
{
    QFETCH(bool, dropped);
    QFETCH(QStringList, types);
    QFETCH(QStringList, fixtures);
    QFETCH(QSize, placed);
    QFETCH(QString, red);
    auto* data = new QMimeData;
    for (qsizetype i = 0; i < types.size(); ++i) {
        if (types.at(i) == QLatin1String("picture"))
            data->setImageData(QImage::fromData(PictureFixtures::named(QStringLiteral("jpeg tagged 6")).bytes));
        else
            data->setData(types.at(i), PictureFixtures::named(fixtures.at(i)).bytes);
    }
    wndItemDetails* editor = openKind(TK3Record::KindBook);
    auto* well = qobject_cast<ProductImageCanvasQOZ*>(controlOf(editor, QStringLiteral("cvsItemImage")));
    if (dropped) {
        QVERIFY(well->DropMimeDataQOZ(data));
        delete data;
    } else {
        QGuiApplication::clipboard()->setMimeData(data);
        QVERIFY(well->MenuCaptionsQOZ().contains(QStringLiteral("Paste Image")));
        well->HandleMenuChoiceQOZ(QStringLiteral("Paste Image"));
        QGuiApplication::clipboard()->clear();
    }
    QCOMPARE(editor->Changed(), placed.isValid());
    const QImage picture = editor->item_copy->ProductImage.image();
    QCOMPARE(picture.size(), placed.isValid() ? placed : QSize(0, 0));
    if (placed.isValid())
        QCOMPARE(PictureFixtures::edgeHolding(picture, QColor(255, 0, 0)), red);
}

void tst_ItemDetailsPanes::wellTakesNoPipeOrDevice_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("dropped"); // else chosen with "Choose Image..."
    for (const bool dropped : {true, false}) {
        const char* road = dropped ? ", dropped" : ", chosen";
        QTest::newRow(QByteArray("named pipe") + road) << "fifo" << dropped;
        QTest::newRow(QByteArray("link to /dev/zero") + road) << "zero" << dropped;
        QTest::newRow(QByteArray("1.5 GB file") + road) << "film" << dropped;
        QTest::newRow(QByteArray("300 MB file beginning with a picture") + road) << "long" << dropped;
    }
}

// A named pipe dropped on the well or chosen for it held the editor in open() for ever; it and a
// device are no picture and change nothing. Nor is a file larger than any picture file, which is
// ignored unread (the steps may take 64 MB more memory, no more).
void tst_ItemDetailsPanes::wellTakesNoPipeOrDevice()
{
    QFETCH(QString, kind);
    QFETCH(bool, dropped);
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("cover.png"));
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else {
        // Sparse: the length takes no disk.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("long"))
            QVERIFY(picture(40, 40).save(&file, "PNG"));
        QVERIFY(file.resize(kind == QLatin1String("long") ? qint64(300) << 20 : qint64(1536) << 20));
    }
    wndItemDetails* editor = openKind(TK3Record::KindMovie);
    editor->show();
    auto* well = qobject_cast<ProductImageCanvasQOZ*>(controlOf(editor, QStringLiteral("cvsItemImage")));
    QVERIFY(TestSupport::RunBounded([&] {
        if (dropped) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            well->DropMimeDataQOZ(&data);
        } else {
            well->ChooseFileQOZ = [&path] { return path; };
            well->HandleMenuChoiceQOZ(QStringLiteral("Choose Image..."));
        }
        QVERIFY(editor->item_copy->ProductImage.isNull());
        QVERIFY(!editor->Changed());
    }, TestSupport::Bounds{30, qint64(64) << 20, qint64(64) << 20}));
}

void tst_ItemDetailsPanes::clearArtworkOnlyWithAPicture()
{
    QAction* clear = MenuBarMain::Shared()->Item(QStringLiteral("ItemClearItemArtwork"));
    QVERIFY(clear);
    auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
    item->AssignNewImage(picture(40, 40));
    wndItemDetails* editor = openItem(item);
    editor->show();
    MenuBarMain::Shared()->RefreshMenuEnabling();
    clear->setEnabled(false);
    for (QWidget* pane : editor->xContainers)
        static_cast<ItemDetailsContainer*>(pane)->Event_EnableMenuItems();
    QVERIFY(clear->isEnabled());
    QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("ItemClearItemArtwork")));
    QVERIFY(editor->item_copy->ProductImage.isNull());
    QVERIFY(editor->Changed());
    clear->setEnabled(false);
    for (QWidget* pane : editor->xContainers)
        static_cast<ItemDetailsContainer*>(pane)->Event_EnableMenuItems();
    QVERIFY(!clear->isEnabled());
}

// ==== Links =====================================================================================

void tst_ItemDetailsPanes::linkFieldsOpenOnceByTheRule_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("e-mail") << "txtDeveloperEMail" << "dev@example.com" << QStringList{"mailto:dev@example.com"};
    QTest::newRow("e-mail with blanks") << "txtDeveloperEMail" << "a b@example.com"
                                        << QStringList{"mailto:a%20b@example.com"};
    QTest::newRow("e-mail of a link") << "txtDeveloperEMail" << "javascript:x@y"
                                      << QStringList{"mailto:javascript%3Ax@y"};
    QTest::newRow("url https with @") << "txtDeveloperURL" << "https://studio.example/@team"
                                      << QStringList{"https://studio.example/@team"};
    QTest::newRow("url bare") << "txtDeveloperURL" << "studio.example" << QStringList{"http://studio.example"};
    QTest::newRow("url mail") << "txtDeveloperURL" << "dev@example.com" << QStringList{"mailto:dev@example.com"};
    QTest::newRow("url other scheme") << "txtDeveloperURL" << "file:///etc/passwd" << QStringList{};
    QTest::newRow("url ftp") << "txtDeveloperURL" << "ftp://host/x" << QStringList{};
    QTest::newRow("url empty") << "txtDeveloperURL" << "" << QStringList{};
}

void tst_ItemDetailsPanes::linkFieldsOpenOnceByTheRule()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QStringList, opened);
    QStringList seen;
    URLOpenerQOZ::SetURLOpener([&seen](const QUrl& url) { seen.append(url.toString(QUrl::FullyEncoded)); });
    for (qint64 kind : {TK3Record::KindSoftware, TK3Record::KindVideoGame}) {
        seen.clear();
        wndItemDetails* editor = openKind(kind);
        editor->show();
        editor->ChangeTitle(1, false, false);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        auto* field = qobject_cast<TextFieldUndo*>(controlOf(editor, control));
        field->setText(text);
        QTest::mousePress(field, Qt::LeftButton, Qt::AltModifier, QPoint(5, 5));
        QCOMPARE(seen, QStringList{});
        QTest::mouseRelease(field, Qt::LeftButton, Qt::AltModifier, QPoint(5, 5));
        QCOMPARE(seen, opened);
        delete editor;
    }
}

// ==== Custom fields =============================================================================

void tst_ItemDetailsPanes::customFieldsKeepTheRowsShown()
{
    auto item = std::make_shared<TK3Record>(TK3Record::KindMiscellaneous);
    item->z_MiscellaneousItemsCustomFields = {TK3RecordAdditionalValue(QStringLiteral("Colour"), QStringLiteral("Red")),
                                              TK3RecordAdditionalValue(QStringLiteral("Age"), QStringLiteral("40")),
                                              TK3RecordAdditionalValue(QStringLiteral("Maker"), QString())};
    wndItemDetails* editor = openItem(item);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    auto* pane = static_cast<ccMiscellaneousItemBasics*>(editor->xContainers.at(0));
    SidebarListbox* list = pane->lstCustomFields();
    QCOMPARE(list->ListCount(), 3);
    QVERIFY(!editor->Changed());
    QVERIFY(!pane->btnCustomFieldsRemove()->isEnabled());

    // Remove "Age" with Delete, then Backspace with nothing selected.
    list->setFocus();
    list->SetSelected(1, true);
    QVERIFY(pane->btnCustomFieldsRemove()->isEnabled());
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(list->ListCount(), 2);
    QVERIFY(editor->Changed());
    QTest::keyClick(list, Qt::Key_Backspace);
    QCOMPARE(list->ListCount(), 2);

    // Add a row; its name is being edited when the save comes.
    pane->AddCustomFieldQOZ();
    QTRY_VERIFY(QApplication::focusWidget() && qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Bought"));
    editor->Item_Save(false);

    QList<TK3RecordAdditionalValue> expected = {
        TK3RecordAdditionalValue(QStringLiteral("Colour"), QStringLiteral("Red")),
        TK3RecordAdditionalValue(QStringLiteral("Maker"), QString()),
        TK3RecordAdditionalValue(QStringLiteral("Bought"), QString())};
    const auto names = [](const QList<TK3RecordAdditionalValue>& fields) {
        QStringList out;
        for (const TK3RecordAdditionalValue& f : fields)
            out.append(f.Name + QLatin1Char('=') + f.Value);
        return out;
    };
    QCOMPARE(names(editor->item_copy->z_MiscellaneousItemsCustomFields), names(expected));
    // "<none>" is drawn, never stored.
    QVERIFY(!names(editor->item_copy->z_MiscellaneousItemsCustomFields).join(QString()).contains("<none>"));

    wndItemDetails* again = reopen();
    QCOMPARE(names(again->item_copy->z_MiscellaneousItemsCustomFields), names(expected));
}

void tst_ItemDetailsPanes::customFieldsSurviveAWebFill()
{
    auto item = std::make_shared<TK3Record>(TK3Record::KindMiscellaneous);
    item->z_MiscellaneousItemsCustomFields = {TK3RecordAdditionalValue(QStringLiteral("b"), QStringLiteral("2")),
                                              TK3RecordAdditionalValue(QStringLiteral("c"), QStringLiteral("3")),
                                              TK3RecordAdditionalValue(QStringLiteral("x"), QStringLiteral("9"))};
    wndItemDetails* editor = openItem(item);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    auto* pane = static_cast<ccMiscellaneousItemBasics*>(editor->xContainers.at(0));
    SidebarListbox* list = pane->lstCustomFields();
    // Edit, add, remove, then sort by a press on the Name heading.
    list->SetCell(0, 1, QStringLiteral("22"));
    list->AddRow(QStringList{QStringLiteral("a"), QStringLiteral("1")});
    list->SetSelected(2, true);
    pane->RemoveSelectedCustomFieldsQOZ();
    emit list->header()->sectionClicked(0);
    QStringList shownRows;
    for (qint64 row = 0; row < list->ListCount(); ++row)
        shownRows.append(list->Cell(row, 0) + QLatin1Char('=') + list->Cell(row, 1));
    QCOMPARE(shownRows, (QStringList{"a=1", "b=22", "c=3"}));

    TK3Record found(TK3Record::KindMiscellaneous);
    found.Title = QStringLiteral("From the web");
    found.Summary = QStringLiteral("Looked up");
    editor->AutoFillFromWeb(found);
    shownRows.clear();
    for (qint64 row = 0; row < list->ListCount(); ++row)
        shownRows.append(list->Cell(row, 0) + QLatin1Char('=') + list->Cell(row, 1));
    QCOMPARE(shownRows, (QStringList{"a=1", "b=22", "c=3"}));
    editor->Item_Save(false);
    QStringList saved;
    for (const TK3RecordAdditionalValue& f : reopen()->item_copy->z_MiscellaneousItemsCustomFields)
        saved.append(f.Name + QLatin1Char('=') + f.Value);
    QCOMPARE(saved, (QStringList{"a=1", "b=22", "c=3"}));
}

void tst_ItemDetailsPanes::tabOrderOfTheBookBasics()
{
    wndItemDetails* editor = openKind(TK3Record::KindBook);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QWidget* title = controlOf(editor, QStringLiteral("txtTitle"));
    QStringList order;
    QWidget* w = title;
    for (int i = 0; i < 10; ++i) {
        order.append(w->objectName());
        w = w->nextInFocusChain();
        while (w && (w->focusPolicy() == Qt::NoFocus || w->objectName().isEmpty() ||
                     qobject_cast<QComboBox*>(w->parentWidget())))
            w = w->nextInFocusChain();
    }
    QCOMPARE(order.mid(0, 9), (QStringList{"txtTitle", "txtSummary", "cmbGenre", "txtFirstRead", "cmbAuthor",
                                          "txtLastRead", "txtPages", "txtPageCurrent", "chkSigned"}));
}

QTEST_MAIN(tst_ItemDetailsPanes)
#include "tst_ItemDetailsPanes.moc"
