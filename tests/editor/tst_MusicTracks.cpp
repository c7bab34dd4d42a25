// The track list of a music item's editor and the track editor sheet, on real widgets (offscreen):
// rows and tags under the stored sort, Delete, the search scopes, the proposal for a new track,
// the duration fields, the disc-count choices, and a sheet whose item changed underneath it.

#include "ReturnKey.h"
#include "TestSupport.h"
#include "ComboBoxUndo.h"
#include "CoreBasicUI.h"
#include "ItemEditorHost.h"
#include "LibraryContents.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TK3Record.h"
#include "TK3RecordMusicTrack.h"
#include "TextFieldUndo.h"
#include "ToolbandQOZ.h"
#include "ToolbandSearchBarQOZ.h"
#include "ccMusicBasics.h"
#include "ccMusicTracks.h"
#include "wndItemDetails.h"
#include "wndMusicTrackEdit.h"

#include <QHeaderView>
#include <QPushButton>
#include <QLineEdit>
#include <QtTest>

#include <cmath>
#include <limits>

using DiscNumbers = QList<QPair<qint64, qint64>>;

namespace {

class FakeLibrary : public QWidget, public ItemEditorHost
{
public:
    LibraryContents contents;
    std::shared_ptr<TK3Record> saved;
    QWidget* ItemEditorHostWindow() override { return this; }
    const LibraryContents& ItemEditorLibrary() const override { return contents; }
    bool ItemEditorDocumentHasFile() const override { return false; }
    std::shared_ptr<TK3Record> ItemEditorSave(const TK3Record&, const TK3Record& edited) override
    {
        saved = std::make_shared<TK3Record>(edited);
        return saved;
    }
    void ItemEditorLend(const QString&) override {}
    void ItemEditorSaveDocument() override {}
};

TK3RecordMusicTrack track(qint64 disc, qint64 number, const QString& name, double duration = 0,
                          const QString& artist = QString())
{
    TK3RecordMusicTrack t;
    t.Disc = disc;
    t.Number = number;
    t.Name = name;
    t.Duration = duration;
    t.Artist = artist;
    return t;
}

} // namespace

class tst_MusicTracks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsFollowTheStoredSort();
    void headerPressIsStored();
    void deleteUnderNameSortKeepsEveryTag();
    void columnSortRule_data();
    void columnSortRule();
    void durationSortFollowsDeleteAndCreate();
    void searchScopes_data();
    void searchScopes();
    void newTrackProposal_data();
    void newTrackProposal();
    void durationShown_data();
    void durationShown();
    void durationCommitted_data();
    void durationCommitted();
    void doneUnchangedKeepsTheDuration();
    void displayDurationBeyond32Bits();
    void discChoices_data();
    void discChoices();
    void discCountAboveTheTracksSurvives();
    void sheetWhoseTrackMovedAppends();
    void editReplacesTheTrackAndItsRow();
    void closingTheEditorClosesItsSheets();
    void returnPressesDone_data();
    void returnPressesDone();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<FakeLibrary> library;
    CoreBasicUI::MsgBoxPresenter previousPresenter;

    wndItemDetails* open(const QList<TK3RecordMusicTrack>& tracks, qint64 sortColumn = -1, qint64 direction = 1)
    {
        auto item = std::make_shared<TK3Record>(TK3Record::KindMusic);
        item->Title = QStringLiteral("Album");
        item->z_MusicTracks = tracks;
        item->EditMusic().z_MusicTracksSortColumn = sortColumn;
        item->EditMusic().z_MusicTracksSortDirection = direction;
        return wndItemDetails::OpenItemEditor(*library, item, false, false);
    }
    static ccMusicTracks* tracksPane(wndItemDetails* editor)
    {
        return qobject_cast<ccMusicTracks*>(editor->xContainers.at(2));
    }
    static ComboBoxUndo* discs(wndItemDetails* editor)
    {
        return qobject_cast<ccMusicBasics*>(editor->xContainers.at(0))->cmbDiscCount();
    }
    static QStringList column(SidebarListbox* list, int c)
    {
        QStringList texts;
        for (qint64 row = 0; row < list->ListCount(); ++row)
            texts.append(list->Cell(row, c));
        return texts;
    }
};

void tst_MusicTracks::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    library = std::make_unique<FakeLibrary>();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
}

void tst_MusicTracks::cleanup()
{
    for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
        delete editor;
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    library.reset();
    prefs.reset();
}

void tst_MusicTracks::rowsFollowTheStoredSort()
{
    wndItemDetails* editor = open({track(1, 1, "Zebra", 3.5), track(2, 7, "Intro", 0), track(1, 2, "Middle")}, 2, 1);
    SidebarListbox* list = tracksPane(editor)->lstTracks();
    QCOMPARE(column(list, 2), (QStringList{"Intro", "Middle", "Zebra"}));
    for (qint64 row = 0; row < list->ListCount(); ++row)
        QCOMPARE(editor->item_copy->z_MusicTracks.at(list->RowTagAt(row).toLongLong()).Name, list->Cell(row, 2));
    // Disc 2, number 7, no artist, no duration.
    QCOMPARE(list->Cell(0, 0), QStringLiteral("2"));
    QCOMPARE(list->Cell(0, 1), QStringLiteral("7"));
    QCOMPARE(list->Cell(0, 3), QString());
    QCOMPARE(list->Cell(0, 4), QStringLiteral("0 seconds"));
    QCOMPARE(list->Cell(2, 4), QStringLiteral("0hr 3min 30sec"));
    QCOMPARE(editor->item_copy->Music().z_MusicTracksColumnWidths, QStringLiteral("50,50,203,125,100"));
    QVERIFY(!editor->Changed());
    // Stored order without a sort column; a second load shows each track once.
    wndItemDetails* plain = open({track(1, 1, "Zebra"), track(1, 2, "Intro")}, -1);
    SidebarListbox* plainList = tracksPane(plain)->lstTracks();
    QCOMPARE(column(plainList, 2), (QStringList{"Zebra", "Intro"}));
    plain->Item_Load(false);
    QCOMPARE(plainList->ListCount(), 2);
}

void tst_MusicTracks::headerPressIsStored()
{
    wndItemDetails* editor = open({track(1, 1, "b"), track(1, 2, "a")}, -1);
    SidebarListbox* list = tracksPane(editor)->lstTracks();
    QVERIFY(!editor->Changed());
    list->PressHeader(2);
    QCOMPARE(editor->item_copy->Music().z_MusicTracksSortColumn, 2);
    QVERIFY(editor->Changed());
    // While values are assigned a press stores nothing.
    editor->SetChanged(false);
    editor->assigning_values = true;
    list->PressHeader(3);
    editor->assigning_values = false;
    QCOMPARE(editor->item_copy->Music().z_MusicTracksSortColumn, 2);
    QVERIFY(!editor->Changed());

    // A click on the header of the column sorted by reverses the rows: that direction is stored.
    wndItemDetails* sorted = open({track(1, 1, "b"), track(1, 2, "a")}, 2, 1);
    SidebarListbox* sortedList = tracksPane(sorted)->lstTracks();
    sorted->show();
    sorted->ChangeTitle(7, true, false);
    QVERIFY(QTest::qWaitForWindowExposed(sorted));
    QCOMPARE(column(sortedList, 2), (QStringList{"a", "b"}));
    QHeaderView* header = sortedList->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    QCOMPARE(column(sortedList, 2), (QStringList{"b", "a"}));
    QCOMPARE(sorted->item_copy->Music().z_MusicTracksSortColumn, 2);
    QCOMPARE(sorted->item_copy->Music().z_MusicTracksSortDirection, -1);
}

void tst_MusicTracks::deleteUnderNameSortKeepsEveryTag()
{
    wndItemDetails* editor = open({track(1, 1, "f"), track(1, 2, "c"), track(1, 3, "a"), track(1, 4, "e"),
                                   track(1, 5, "b"), track(1, 6, "d")},
                                  2, 1);
    ccMusicTracks* pane = tracksPane(editor);
    SidebarListbox* list = pane->lstTracks();
    QCOMPARE(column(list, 2), (QStringList{"a", "b", "c", "d", "e", "f"}));
    // Nothing selected: nothing happens.
    pane->cvsBandDelete_Action();
    QVERIFY(!editor->Changed());
    for (qint64 row : {0, 2, 5})
        list->SetSelected(row, true); // a, c, f
    pane->cvsBandDelete_Action();
    QVERIFY(editor->Changed());
    QStringList left;
    for (const TK3RecordMusicTrack& t : editor->item_copy->z_MusicTracks)
        left.append(t.Name);
    QCOMPARE(left, (QStringList{"e", "b", "d"}));
    QCOMPARE(column(list, 2), (QStringList{"b", "d", "e"}));
    for (qint64 row = 0; row < list->ListCount(); ++row)
        QCOMPARE(editor->item_copy->z_MusicTracks.at(list->RowTagAt(row).toLongLong()).Name, list->Cell(row, 2));
}

void tst_MusicTracks::columnSortRule_data()
{
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QStringList>("names"); // as the list shows them
    // Stored as "ten", "hour", "zero", "short", "three": numbers 10, 2, 1, 3, 20; lengths
    // 10:05, 62:00, none, 45 s and 3:20.
    QTest::newRow("duration ascending") << 4 << 1 << QStringList{"zero", "short", "three", "ten", "hour"};
    QTest::newRow("duration descending") << 4 << -1 << QStringList{"hour", "ten", "three", "short", "zero"};
    QTest::newRow("track by value") << 1 << 1 << QStringList{"zero", "hour", "short", "ten", "three"};
    QTest::newRow("name by text") << 2 << 1 << QStringList{"hour", "short", "ten", "three", "zero"};
}

// Each column sorts by its own rule: durations by the track's length, whatever the text shown;
// the tracks themselves keep their stored order.
void tst_MusicTracks::columnSortRule()
{
    QFETCH(int, sortColumn);
    QFETCH(int, direction);
    QFETCH(QStringList, names);
    const QList<TK3RecordMusicTrack> stored = {track(1, 10, "ten", 10 + 5.0 / 60), track(1, 2, "hour", 62),
                                               track(1, 1, "zero", 0), track(1, 3, "short", 0.75),
                                               track(1, 20, "three", 3 + 20.0 / 60)};
    wndItemDetails* editor = open(stored, sortColumn, direction);
    SidebarListbox* list = tracksPane(editor)->lstTracks();
    QCOMPARE(column(list, 2), names);
    for (qint64 row = 0; row < list->ListCount(); ++row) {
        const TK3RecordMusicTrack& shown = editor->item_copy->z_MusicTracks.at(list->RowTagAt(row).toLongLong());
        QCOMPARE(shown.Name, list->Cell(row, 2));
        QCOMPARE(list->Cell(row, 4), shown.GetDisplayDuration());
    }
    QStringList kept;
    for (const TK3RecordMusicTrack& t : editor->item_copy->z_MusicTracks)
        kept.append(t.Name);
    QCOMPARE(kept, (QStringList{"ten", "hour", "zero", "short", "three"}));
    QVERIFY(!editor->Changed());
}

// Under a sort by length, a Delete and a new track leave every row sorted by its own track.
void tst_MusicTracks::durationSortFollowsDeleteAndCreate()
{
    wndItemDetails* editor = open({track(1, 1, "ten", 10 + 5.0 / 60), track(1, 2, "short", 0.75),
                                   track(1, 3, "hour", 62), track(1, 4, "three", 3 + 20.0 / 60)},
                                  4, 1);
    ccMusicTracks* pane = tracksPane(editor);
    SidebarListbox* list = pane->lstTracks();
    QCOMPARE(column(list, 2), (QStringList{"short", "three", "ten", "hour"}));
    list->SetSelected(0, true); // "short", the second track stored
    pane->cvsBandDelete_Action();
    QCOMPARE(column(list, 2), (QStringList{"three", "ten", "hour"}));
    pane->cvsBandAdd_Action();
    wndMusicTrackEdit* sheet = pane->OpenTrackEditorsQOZ().first();
    sheet->txtName()->setText(QStringLiteral("nine"));
    sheet->txtDurationMinutes()->setText(QStringLiteral("9"));
    sheet->txtDurationSeconds()->setText(QStringLiteral("0"));
    sheet->btnUpdate_Action();
    QCOMPARE(column(list, 2), (QStringList{"three", "nine", "ten", "hour"}));
    for (qint64 row = 0; row < list->ListCount(); ++row)
        QCOMPARE(editor->item_copy->z_MusicTracks.at(list->RowTagAt(row).toLongLong()).Name, list->Cell(row, 2));
    QCOMPARE(list->Cell(1, 4), QStringLiteral("0hr 9min 0sec"));
}

void tst_MusicTracks::searchScopes_data()
{
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("number as text") << "TrackNumber" << "1" << QStringList{"n1", "n10", "n19", "n21"};
    QTest::newRow("artist without case") << "Artist" << "BAND" << QStringList{"n2"};
    QTest::newRow("duration text") << "Duration" << "0 sec" << QStringList{"n1", "n10", "n19", "n21", "n2"};
    QTest::newRow("disc") << "Disc" << "3" << QStringList{"n2"};
    QTest::newRow("everywhere") << "" << "n2" << QStringList{"n21", "n2"};
    QTest::newRow("empty query") << "" << "" << QStringList{};
}

void tst_MusicTracks::searchScopes()
{
    QFETCH(QString, scope);
    QFETCH(QString, query);
    QFETCH(QStringList, selected);
    wndItemDetails* editor = open({track(1, 1, "n1"), track(1, 10, "n10"), track(1, 19, "n19"), track(1, 21, "n21"),
                                   track(3, 2, "n2", 0, "The Band"), track(1, 5, "n5", 1.0)});
    ccMusicTracks* pane = tracksPane(editor);
    pane->barSearch()->CurrentSearchProvider = scope;
    pane->barSearch()->txtSearch()->setText(query);
    pane->barSearch_SearchBegin();
    QStringList got;
    SidebarListbox* list = pane->lstTracks();
    for (qint64 row = 0; row < list->ListCount(); ++row) {
        if (list->Selected(row))
            got.append(list->Cell(row, 2));
    }
    QCOMPARE(got, selected);
    QCOMPARE(pane->cvsBandEdit()->isEnabled(), selected.size() == 1);
    QCOMPARE(pane->cvsBandDelete()->isEnabled(), !selected.isEmpty());
}

void tst_MusicTracks::newTrackProposal_data()
{
    QTest::addColumn<DiscNumbers>("discNumbers");
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QString>("number");
    QTest::newRow("no tracks") << DiscNumbers{} << "1" << "1";
    QTest::newRow("discs 1 and 3") << DiscNumbers{{1, 9}, {3, 2}, {3, 4}, {1, 12}} << "3" << "5";
    QTest::newRow("all disc 0") << DiscNumbers{{0, 4}, {0, 5}} << "1" << "1";
    QTest::newRow("two discs") << DiscNumbers{{1, 12}, {2, 5}} << "2" << "6";
}

void tst_MusicTracks::newTrackProposal()
{
    QFETCH(DiscNumbers, discNumbers);
    QFETCH(QString, disc);
    QFETCH(QString, number);
    QList<TK3RecordMusicTrack> tracks;
    for (const auto& [d, n] : discNumbers)
        tracks.append(track(d, n, QStringLiteral("t")));
    wndItemDetails* editor = open(tracks);
    ccMusicTracks* pane = tracksPane(editor);
    pane->cvsBandAdd_Action();
    QCOMPARE(pane->OpenTrackEditorsQOZ().size(), 1);
    wndMusicTrackEdit* sheet = pane->OpenTrackEditorsQOZ().first();
    QCOMPARE(sheet->SavedArrayPos, -1);
    QCOMPARE(sheet->txtDiscNumber()->text(), disc);
    QCOMPARE(sheet->txtTrackNumber()->text(), number);
    QCOMPARE(sheet->txtDurationMinutes()->text(), QStringLiteral("0"));
    QCOMPARE(sheet->txtDurationSeconds()->text(), QStringLiteral("0"));
    QVERIFY(sheet->txtName()->text().isEmpty());
    // Done appends the track at the end, with a row tagged with its index.
    sheet->txtName()->setText(QStringLiteral("New"));
    sheet->btnUpdate_Action();
    QCOMPARE(editor->item_copy->z_MusicTracks.size(), tracks.size() + 1);
    QCOMPARE(editor->item_copy->z_MusicTracks.last().Name, QStringLiteral("New"));
    QCOMPARE(editor->item_copy->z_MusicTracks.last().Disc, disc.toLongLong());
    SidebarListbox* list = pane->lstTracks();
    qint64 tagged = -1;
    for (qint64 row = 0; row < list->ListCount(); ++row) {
        if (list->RowTagAt(row).toLongLong() == tracks.size())
            tagged = row;
    }
    QVERIFY(tagged >= 0);
    QCOMPARE(list->Cell(tagged, 2), QStringLiteral("New"));
    QVERIFY(editor->Changed());
}

void tst_MusicTracks::durationShown_data()
{
    QTest::addColumn<double>("minutes");
    QTest::addColumn<QString>("shownMinutes");
    QTest::addColumn<QString>("shownSeconds");
    QTest::newRow("3.5") << 3.5 << "3" << "30";
    QTest::newRow("0.999") << 0.999 << "0" << "59";
    QTest::newRow("125") << 125.0 << "125" << "0";
    QTest::newRow("3:20 of an older document") << 199.99999999999997 / 60 << "3" << "20";
    QTest::newRow("beyond 32-bit seconds") << 40000000.0 << "40000000" << "0";
    QTest::newRow("99999999 minutes") << 99999999.0 << "99999999" << "0";
    QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << "153722867280912930" << "7";
    QTest::newRow("nan") << std::nan("") << "0" << "0";
}

void tst_MusicTracks::durationShown()
{
    QFETCH(double, minutes);
    QFETCH(QString, shownMinutes);
    QFETCH(QString, shownSeconds);
    wndItemDetails* editor = open({track(1, 1, "one", minutes)});
    ccMusicTracks* pane = tracksPane(editor);
    pane->lstTracks()->SetSelected(0, true);
    pane->cvsBandEdit_Action();
    wndMusicTrackEdit* sheet = pane->OpenTrackEditorsQOZ().first();
    QCOMPARE(sheet->SavedArrayPos, 0);
    QCOMPARE(sheet->txtDurationMinutes()->text(), shownMinutes);
    QCOMPARE(sheet->txtDurationSeconds()->text(), shownSeconds);
}

void tst_MusicTracks::durationCommitted_data()
{
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<double>("duration");
    QTest::newRow("2 and 90") << "2" << "90" << 3.5;
    QTest::newRow("empty") << "" << "" << 0.0;
    QTest::newRow("1.5 minutes") << "1.5" << "" << 1.5;
    QTest::newRow("words") << "abc" << "30" << 0.5;
}

void tst_MusicTracks::durationCommitted()
{
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(double, duration);
    wndItemDetails* editor = open({track(1, 1, "one", 9)});
    ccMusicTracks* pane = tracksPane(editor);
    pane->lstTracks()->SetSelected(0, true);
    pane->cvsBandEdit_Action();
    wndMusicTrackEdit* sheet = pane->OpenTrackEditorsQOZ().first();
    sheet->txtDurationMinutes()->setText(minutes);
    sheet->txtDurationSeconds()->setText(seconds);
    sheet->txtTrackNumber()->setText(QString());
    sheet->btnUpdate_Action();
    QCOMPARE(editor->item_copy->z_MusicTracks.size(), 1);
    QCOMPARE(editor->item_copy->z_MusicTracks.at(0).Duration, duration);
    QCOMPARE(editor->item_copy->z_MusicTracks.at(0).Number, 0);
}

void tst_MusicTracks::doneUnchangedKeepsTheDuration()
{
    const double older = 199.99999999999997 / 60; // 3:20 as an older document keeps it
    wndItemDetails* editor = open({track(1, 1, "one", older)});
    ccMusicTracks* pane = tracksPane(editor);
    const QString before = pane->lstTracks()->Cell(0, 4);
    QCOMPARE(before, QStringLiteral("0hr 3min 20sec"));
    pane->lstTracks()->SetSelected(0, true);
    pane->cvsBandEdit_Action();
    pane->OpenTrackEditorsQOZ().first()->btnUpdate_Action();
    QCOMPARE(pane->lstTracks()->Cell(0, 4), before);
    QVERIFY(std::abs(editor->item_copy->z_MusicTracks.at(0).Duration * 60 - 200) < 1e-9);
    QVERIFY(editor->Changed());
}

void tst_MusicTracks::displayDurationBeyond32Bits()
{
    // 40,000,000 minutes are 2.4e9 seconds, past a 32-bit count.
    TK3RecordMusicTrack t = track(1, 1, "long", 40000000.0);
    QCOMPARE(t.GetDisplayDuration(), QStringLiteral("666666hr 40min 0sec"));
    t.Duration = 3.5;
    QCOMPARE(t.GetDisplayDuration(), QStringLiteral("0hr 3min 30sec"));
}

void tst_MusicTracks::discChoices_data()
{
    QTest::addColumn<QList<qint64>>("trackDiscs");
    QTest::addColumn<int>("count");
    QTest::newRow("no tracks") << QList<qint64>{} << 1;
    QTest::newRow("discs 1 and 3") << QList<qint64>{1, 3, 1} << 3;
    QTest::newRow("discs 1, 2 and 4") << QList<qint64>{1, 2, 4} << 4;
    QTest::newRow("all 0 or negative") << QList<qint64>{0, -2} << 1;
    QTest::newRow("eight digits") << QList<qint64>{1, 99999999} << int(ccMusicTracks::kMaxDiscChoices);
}

void tst_MusicTracks::discChoices()
{
    QFETCH(QList<qint64>, trackDiscs);
    QFETCH(int, count);
    QList<TK3RecordMusicTrack> tracks;
    for (qint64 d : trackDiscs)
        tracks.append(track(d, 1, QStringLiteral("t")));
    const TestSupport::WorkClock clock;
    wndItemDetails* editor = open(tracks);
    const TestSupport::WorkSpan took = clock.taken();
    // The editor's own work, on this thread: quiet, 15 to 45 ms of CPU time; one entry for each
    // of 99,999,999 discs would take minutes.
    QVERIFY2(took.cpuMs < TestSupport::TimeBound(60000), qPrintable(took.text()));
    ComboBoxUndo* combo = discs(editor);
    QCOMPARE(combo->count(), count);
    QCOMPARE(combo->itemText(0), QStringLiteral("1"));
    QCOMPARE(combo->itemText(count - 1), QString::number(count));
    QVERIFY(!editor->Changed());
}

void tst_MusicTracks::discCountAboveTheTracksSurvives()
{
    auto item = std::make_shared<TK3Record>(TK3Record::KindMusic);
    item->EditMusic().z_MusicDiscCount = 7;
    item->z_MusicTracks = {track(1, 1, "a"), track(1, 2, "b")};
    wndItemDetails* editor = wndItemDetails::OpenItemEditor(*library, item, false, false);
    ComboBoxUndo* combo = discs(editor);
    QCOMPARE(combo->currentText(), QStringLiteral("7"));
    QCOMPARE(combo->count(), 1);
    editor->Item_Save(false);
    QVERIFY(library->saved);
    QCOMPARE(library->saved->Music().z_MusicDiscCount, 7);
    editor->Item_Load(false);
    QCOMPARE(discs(editor)->currentText(), QStringLiteral("7"));
}

void tst_MusicTracks::sheetWhoseTrackMovedAppends()
{
    wndItemDetails* editor = open({track(1, 1, "first"), track(1, 2, "second"), track(1, 3, "third")});
    ccMusicTracks* pane = tracksPane(editor);
    pane->lstTracks()->SetSelected(2, true);
    pane->cvsBandEdit_Action();
    wndMusicTrackEdit* sheet = pane->OpenTrackEditorsQOZ().first();
    QCOMPARE(sheet->SavedArrayPos, 2);
    // The item is reloaded underneath the open sheet (a web fill from the lookup window) with
    // fewer tracks: the kept position now lies past the end.
    editor->item_copy->z_MusicTracks = {track(1, 1, "first"), track(1, 2, "second")};
    editor->Item_Load(false);
    sheet->txtName()->setText(QStringLiteral("third, edited"));
    sheet->btnUpdate_Action();
    QStringList names;
    for (const TK3RecordMusicTrack& t : editor->item_copy->z_MusicTracks)
        names.append(t.Name);
    QCOMPARE(names, (QStringList{"first", "second", "third, edited"}));
    QCOMPARE(pane->lstTracks()->ListCount(), 3);

    // A position that now holds another track is not written over either.
    pane->lstTracks()->SetSelected(0, true);
    pane->cvsBandEdit_Action();
    sheet = pane->OpenTrackEditorsQOZ().last();
    const qint64 kept = sheet->SavedArrayPos;
    editor->item_copy->z_MusicTracks.swapItemsAt(0, 1);
    editor->Item_Load(false);
    sheet->txtName()->setText(QStringLiteral("edited again"));
    sheet->btnUpdate_Action();
    QCOMPARE(editor->item_copy->z_MusicTracks.size(), 4);
    QVERIFY(editor->item_copy->z_MusicTracks.at(kept).Name != QLatin1String("edited again"));
    QCOMPARE(editor->item_copy->z_MusicTracks.last().Name, QStringLiteral("edited again"));
}

void tst_MusicTracks::editReplacesTheTrackAndItsRow()
{
    wndItemDetails* editor = open({track(1, 1, "first"), track(1, 2, "second")}, 2, 1);
    ccMusicTracks* pane = tracksPane(editor);
    SidebarListbox* list = pane->lstTracks();
    list->SetSelected(1, true); // "second"
    pane->cvsBandEdit_Action();
    wndMusicTrackEdit* sheet = pane->OpenTrackEditorsQOZ().first();
    QCOMPARE(sheet->txtName()->text(), QStringLiteral("second"));
    sheet->txtName()->setText(QStringLiteral("a second"));
    sheet->btnUpdate_Action();
    QCOMPARE(editor->item_copy->z_MusicTracks.size(), 2);
    QCOMPARE(editor->item_copy->z_MusicTracks.at(1).Name, QStringLiteral("a second"));
    QCOMPARE(column(list, 2), (QStringList{"a second", "first"}));
    // Cancel changes nothing.
    editor->SetChanged(false);
    list->SetSelected(0, true);
    pane->cvsBandEdit_Action();
    sheet = pane->OpenTrackEditorsQOZ().last();
    sheet->txtName()->setText(QStringLiteral("typed"));
    sheet->btnCancel_Action();
    QCOMPARE(editor->item_copy->z_MusicTracks.at(1).Name, QStringLiteral("a second"));
    QVERIFY(!editor->Changed());
}

void tst_MusicTracks::closingTheEditorClosesItsSheets()
{
    wndItemDetails* editor = open({track(1, 1, "first")});
    ccMusicTracks* pane = tracksPane(editor);
    pane->cvsBandAdd_Action();
    QPointer<wndMusicTrackEdit> sheet = pane->OpenTrackEditorsQOZ().first();
    QVERIFY(sheet);
    delete editor;
    QTRY_VERIFY(!sheet);
}

void tst_MusicTracks::returnPressesDone_data()
{
    // "done": Done was pressed (the track renamed, the sheet closed); "stays": the sheet stays open.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("stays");
    struct Row {
        const char* focus;
        bool done;
        bool stays;
    };
    const QList<Row> rows = {
        {"Name", true, false}, {"Disc Number", true, false}, {"File menu", true, false}, {"Done", true, false},
        // A text area takes Return for a new line; the focused Cancel is pressed instead.
        {"Comments", false, true}, {"Cancel", false, false},
    };
    for (const Row& row : rows) {
        QTest::addRow("%s, Return", row.focus) << row.focus << int(Qt::Key_Return) << row.done << row.stays;
        QTest::addRow("%s, Enter", row.focus) << row.focus << int(Qt::Key_Enter) << row.done << row.stays;
    }
}

void tst_MusicTracks::returnPressesDone()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, done);
    QFETCH(bool, stays);
    wndItemDetails* editor = open({track(1, 1, "first"), track(1, 2, "second")}, 2, 1);
    ccMusicTracks* pane = tracksPane(editor);
    pane->lstTracks()->SetSelected(1, true); // "second"
    pane->cvsBandEdit_Action();
    QPointer<wndMusicTrackEdit> sheet = pane->OpenTrackEditorsQOZ().first();
    QVERIFY(sheet);
    sheet->txtName()->setText(QStringLiteral("a second"));
    sheet->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(sheet));
    const QHash<QString, QWidget*> controls = {
        {QStringLiteral("Name"), sheet->txtName()},         {QStringLiteral("Disc Number"), sheet->txtDiscNumber()},
        {QStringLiteral("File menu"), sheet->popLink()},    {QStringLiteral("Done"), sheet->btnUpdate()},
        {QStringLiteral("Comments"), sheet->txtComments()}, {QStringLiteral("Cancel"), sheet->btnCancel()},
    };
    QWidget* target = controls.value(focus);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    if (focus == QLatin1String("Comments"))
        QTest::keyClicks(target, QStringLiteral("live"));
    TestSupport::PressReturnKey(target, key);
    QCOMPARE(sheet && sheet->isVisible(), stays);
    if (stays)
        QCOMPARE(sheet->txtComments()->toPlainText(), QStringLiteral("live\n"));
    QCOMPARE(editor->item_copy->z_MusicTracks.size(), 2);
    QCOMPARE(editor->item_copy->z_MusicTracks.at(1).Name, done ? QStringLiteral("a second") : QStringLiteral("second"));
}

QTEST_MAIN(tst_MusicTracks)
#include "tst_MusicTracks.moc"
