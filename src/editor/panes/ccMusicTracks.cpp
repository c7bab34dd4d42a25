#include "ccMusicTracks.h"

#include "ComboBoxUndo.h"
#include "PictureQOZ.h"
#include "ProjectImagesToolband.h"
#include "SidebarListbox.h"
#include "SmartFolderItemQOZ.h"
#include "TK3Record.h"
#include "TK3RecordMusicTrack.h"
#include "ToolbandQOZ.h"
#include "ToolbandSearchBarQOZ.h"
#include "ccMusicBasics.h"
#include "wndItemDetails.h"
#include "wndMusicTrackEdit.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

// Raises the editor's assigning flag for a scope and puts back the value it found.
class TracksAssigningScope
{
public:
    explicit TracksAssigningScope(wndItemDetails* editor) : mEditor(editor)
    {
        if (mEditor) {
            mOld = mEditor->assigning_values;
            mEditor->assigning_values = true;
        }
    }
    ~TracksAssigningScope()
    {
        if (mEditor)
            mEditor->assigning_values = mOld;
    }
    TracksAssigningScope(const TracksAssigningScope&) = delete;
    TracksAssigningScope& operator=(const TracksAssigningScope&) = delete;

private:
    wndItemDetails* mEditor;
    bool mOld = false;
};

const QStringList& searchScopes()
{
    static const QStringList scopes = {QStringLiteral("Artist"),   QStringLiteral("Comments"),
                                       QStringLiteral("Disc"),     QStringLiteral("Duration"),
                                       QStringLiteral("Link"),     QStringLiteral("LinkComments"),
                                       QStringLiteral("TrackName"), QStringLiteral("TrackNumber")};
    return scopes;
}

ToolbandQOZ* bandButton(QWidget* parent, int x, int width, const QString& caption, bool enabled)
{
    auto* band = new ToolbandQOZ(parent);
    band->setGeometry(x, 459, width, 49);
    if (!caption.isEmpty()) {
        band->SetCaption(caption);
        band->SetTextColor(QColor(0x2E, 0x2E, 0x2E));
        band->SetTextColorBevel(QColor(0xA5, 0xA5, 0xA5));
        band->SetTextColorDisabled(QColor(0x45, 0x45, 0x45));
        band->SetBoxOffset(2);
    }
    band->setEnabled(enabled);
    return band;
}

} // namespace

ccMusicTracks::ccMusicTracks(QWidget* parent)
    : ItemDetailsContainer(parent, QStringLiteral("ccMusicTracks"), 559, 508, {})
{
    auto* list = new SidebarListbox(this);
    list->setGeometry(0, 0, 559, 459);
    list->SetColumnCount(5);
    list->SetHasHeader(true);
    const QStringList headings = {QStringLiteral("Disc"), QStringLiteral("Track"), QStringLiteral("Name"),
                                  QStringLiteral("Artist"), QStringLiteral("Duration")};
    for (int column = 0; column < headings.size(); ++column)
        list->SetHeaderAt(column, headings.at(column));
    list->SetMultipleSelection(true);
    list->SetAllowResizableColumns(true);
    list->SetDefaultRowHeight(20);
    list->SetCellTextFont(QStringLiteral("SmallSystem"));
    list->SetBackgroundStyle(1);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RegisterControlQOZ(list, QStringLiteral("lstTracks"));

    auto* search = new ToolbandSearchBarQOZ(this);
    search->setGeometry(0, 459, 187, 49);
    search->HasSearchMenu = true;
    RegisterControlQOZ(search, QStringLiteral("barSearch"));
    RegisterControlQOZ(bandButton(this, 315, 52, QStringLiteral("Create"), true), QStringLiteral("cvsBandAdd"));
    RegisterControlQOZ(bandButton(this, 483, 52, QStringLiteral("Delete"), false), QStringLiteral("cvsBandDelete"));
    RegisterControlQOZ(bandButton(this, 367, 52, QStringLiteral("Edit"), false), QStringLiteral("cvsBandEdit"));
    RegisterControlQOZ(bandButton(this, 419, 64, QString(), true), QStringLiteral("cvsBandSpacer"));
    RegisterControlQOZ(bandButton(this, 187, 128, QString(), true), QStringLiteral("cvsBandSpacerPrimary"));
    RegisterControlQOZ(bandButton(this, 535, 24, QString(), true), QStringLiteral("cvsBandEndCap"));

    cvsBandAdd()->Icon = PictureQOZ(ProjectImages::picToolbandAdd(), ProjectImages::picToolbandAdd2x());
    cvsBandEdit()->Icon = PictureQOZ(ProjectImages::picToolbandPencil(), ProjectImages::picToolbandPencil2x());
    cvsBandDelete()->Icon = PictureQOZ(ProjectImages::picToolbandTrash(), ProjectImages::picToolbandTrash2x());
    connect(cvsBandAdd(), &ToolbandQOZ::Action, this, [this] { cvsBandAdd_Action(); });
    connect(cvsBandEdit(), &ToolbandQOZ::Action, this, [this] { cvsBandEdit_Action(); });
    connect(cvsBandDelete(), &ToolbandQOZ::Action, this, [this] { cvsBandDelete_Action(); });

    // Stored once the press has sorted the list, so the direction kept is the one shown.
    list->events.HeaderSorted = [this](qint64 column) {
        wndItemDetails* editor = wItemParent();
        if (!MayWriteQOZ())
            return;
        if (column != -1)
            editor->item_copy->EditMusic().z_MusicTracksSortDirection = lstTracks()->ColumnSortDirection(column);
        editor->item_copy->EditMusic().z_MusicTracksSortColumn = column;
        editor->SetChanged(true);
    };
    // The Duration cells read as text ("0hr 3min 20sec"): that column sorts by the length of each
    // row's own track. The other columns keep the list's rule (numbers by value, texts as texts).
    list->events.CompareRows = [this](qint64 row1, qint64 row2, qint64 column, qint64& result) {
        if (column != kDurationColumn)
            return false;
        const double a = TrackLengthAtRow(row1);
        const double b = TrackLengthAtRow(row2);
        result = a < b ? -1 : (b < a ? 1 : 0);
        return true;
    };
    list->events.KeyDown = [this](const QString& key) {
        const ushort code = key.isEmpty() ? 0 : key.at(0).unicode();
        if (code == 8 || code == 127) {
            cvsBandDelete()->Push();
            return true;
        }
        if (code == 3 || code == 13) {
            cvsBandEdit()->Push();
            return true;
        }
        return false;
    };
    list->events.DoubleClick = [this] {
        if (lstTracks()->SelectedRowIndex() != -1)
            cvsBandEdit()->Push();
    };
    list->events.Change = [this] {
        const qint64 selected = lstTracks()->SelCount();
        cvsBandEdit()->setEnabled(selected == 1);
        cvsBandDelete()->setEnabled(selected >= 1);
    };

    connect(search, &ToolbandSearchBarQOZ::SearchBegin, this, [this] { barSearch_SearchBegin(); });
    search->PopulateDropDown = [this](QMenu* menu) {
        const QString scope = barSearch()->CurrentSearchProvider;
        QAction* everywhere = menu->addAction(QStringLiteral("Everywhere"));
        everywhere->setData(QString());
        everywhere->setCheckable(true);
        everywhere->setChecked(scope.isEmpty());
        for (const QString& key : searchScopes()) {
            QAction* entry = menu->addAction(key);
            entry->setData(key);
            entry->setCheckable(true);
            entry->setChecked(scope == key);
        }
        return false;
    };
}

ccMusicTracks::~ccMusicTracks()
{
    // The track editors of this pane close with it, committing nothing.
    for (const QPointer<wndMusicTrackEdit>& editor : mEditors) {
        if (editor)
            editor->close();
    }
}

SidebarListbox* ccMusicTracks::lstTracks() const
{
    return ControlQOZ<SidebarListbox>(QStringLiteral("lstTracks"));
}

ToolbandSearchBarQOZ* ccMusicTracks::barSearch() const
{
    return ControlQOZ<ToolbandSearchBarQOZ>(QStringLiteral("barSearch"));
}

ToolbandQOZ* ccMusicTracks::cvsBandAdd() const
{
    return ControlQOZ<ToolbandQOZ>(QStringLiteral("cvsBandAdd"));
}

ToolbandQOZ* ccMusicTracks::cvsBandEdit() const
{
    return ControlQOZ<ToolbandQOZ>(QStringLiteral("cvsBandEdit"));
}

ToolbandQOZ* ccMusicTracks::cvsBandDelete() const
{
    return ControlQOZ<ToolbandQOZ>(QStringLiteral("cvsBandDelete"));
}

double ccMusicTracks::TrackLengthAtRow(qint64 row) const
{
    wndItemDetails* editor = wItemParent();
    if (!editor || !editor->item_copy)
        return 0;
    const QList<TK3RecordMusicTrack>& tracks = editor->item_copy->z_MusicTracks;
    const qint64 index = lstTracks()->RowTagAt(row).toLongLong();
    if (index < 0 || index >= tracks.size())
        return 0;
    // A length that is no number counts as none, so the order stays a strict one.
    const double minutes = tracks.at(index).Duration;
    return std::isnan(minutes) ? 0 : minutes;
}

// ==== Loading and saving ========================================================================

void ccMusicTracks::UpdateTrackRow(const TK3RecordMusicTrack& track, qint64 row)
{
    SidebarListbox* list = lstTracks();
    list->SetCell(row, 0, QString::number(track.Disc));
    list->SetCell(row, 1, QString::number(track.Number));
    list->SetCell(row, 2, track.Name);
    list->SetCell(row, 3, track.Artist);
    list->SetCell(row, kDurationColumn, track.GetDisplayDuration());
}

void ccMusicTracks::LoadValues()
{
    wndItemDetails* editor = wItemParent();
    TK3Record& item = *editor->item_copy;
    SidebarListbox* list = lstTracks();
    list->RemoveAllRows();
    for (qsizetype i = 0; i < item.z_MusicTracks.size(); ++i) {
        list->AddRowSmartQOZ(QString(), false, QVariant(qint64(i)), PictureQOZ(), 0);
        UpdateTrackRow(item.z_MusicTracks.at(i), list->LastIndex());
    }
    for (qint64 column = 0; column < list->ColumnCount(); ++column)
        list->SetColumnMinWidthActual(column, 16);
    // The first load gives the item its default widths; the editor is not changed by it.
    if (item.Music().z_MusicTracksColumnWidths.isEmpty())
        item.EditMusic().z_MusicTracksColumnWidths = DefaultColumnWidthsQOZ();
    list->SetColumnWidths(item.Music().z_MusicTracksColumnWidths);
    const qint64 sortColumn = item.Music().z_MusicTracksSortColumn;
    if (sortColumn != -1) {
        list->SetSortingColumn(sortColumn);
        if (list->HeadingIndex() >= 0)
            list->SetColumnSortDirection(list->HeadingIndex(), item.Music().z_MusicTracksSortDirection);
        list->Sort();
    }
    list->events.Change();
    RepopulateDiscCount();
}

void ccMusicTracks::ManualSaveOperations(bool keepOpenEdits)
{
    Q_UNUSED(keepOpenEdits) // its rows are edited in a sheet of their own, not in place
    wndItemDetails* editor = wItemParent();
    if (!editor || !editor->item_copy)
        return;
    const QString widths = lstTracks()->GetActualColumnWidths(16);
    if (widths == editor->item_copy->Music().z_MusicTracksColumnWidths)
        return;
    editor->item_copy->EditMusic().z_MusicTracksColumnWidths = widths;
    editor->SetChanged(true);
}

void ccMusicTracks::RepopulateDiscCount()
{
    wndItemDetails* editor = wItemParent();
    if (!editor)
        return;
    const TracksAssigningScope assigning(editor);
    ComboBoxUndo* discs = nullptr;
    for (QWidget* pane : editor->xContainers) {
        if (auto* basics = qobject_cast<ccMusicBasics*>(pane)) {
            discs = basics->cmbDiscCount();
            break;
        }
    }
    if (!discs)
        return;
    // The highest disc of the rows shown; a disc number far beyond any real set (the field takes
    // eight digits) must not make a list of millions of rows.
    qint64 highest = 1;
    SidebarListbox* list = lstTracks();
    for (qint64 row = 0; row < list->ListCount(); ++row) {
        const QString disc = list->Cell(row, 0);
        if (!disc.isEmpty())
            highest = std::max(highest, LeadingIntegerQOZ(disc));
    }
    highest = std::min(highest, kMaxDiscChoices);
    QStringList rows;
    rows.reserve(int(highest));
    for (qint64 n = 1; n <= highest; ++n)
        rows.append(QString::number(n));
    const QString kept = discs->currentText();
    const QSignalBlocker blocker(discs);
    discs->clear();
    discs->addItems(rows);
    discs->setEditText(kept);
}

// ==== Search ====================================================================================

bool ccMusicTracks::TrackMatchesQOZ(const TK3RecordMusicTrack& track, const QString& scope, const QString& query)
{
    const auto has = [&query](const QString& text) { return text.contains(query, Qt::CaseInsensitive); };
    const auto linkName = [&track]() -> QString {
        const std::shared_ptr<SmartFolderItemQOZ>& link = track.Extras().Link;
        return link ? link->GetFileDisplayName() : QString();
    };
    if (scope == QLatin1String("Artist"))
        return has(track.Artist);
    if (scope == QLatin1String("Comments"))
        return has(track.Extras().Comments);
    if (scope == QLatin1String("Disc"))
        return has(QString::number(track.Disc));
    if (scope == QLatin1String("Duration"))
        return has(track.GetDisplayDuration());
    if (scope == QLatin1String("Link"))
        return track.Extras().Link && has(linkName());
    if (scope == QLatin1String("LinkComments"))
        return has(track.Extras().LinkComments);
    if (scope == QLatin1String("TrackName"))
        return has(track.Name);
    if (scope == QLatin1String("TrackNumber"))
        return has(QString::number(track.Number));
    if (has(track.Artist) || has(track.Extras().Comments) || has(QString::number(track.Disc)) ||
        has(track.GetDisplayDuration()) || has(track.Extras().LinkComments) || has(track.Name) ||
        has(QString::number(track.Number)))
        return true;
    return track.Extras().Link && has(linkName());
}

void ccMusicTracks::barSearch_SearchBegin()
{
    wndItemDetails* editor = wItemParent();
    if (!editor || !editor->item_copy)
        return;
    const QString query = barSearch()->txtSearch()->text();
    const QString scope = barSearch()->CurrentSearchProvider;
    const QList<TK3RecordMusicTrack>& tracks = editor->item_copy->z_MusicTracks;
    SidebarListbox* list = lstTracks();
    const qint64 count = list->ListCount();
    for (qint64 row = 0; row < count; ++row) {
        const qint64 index = list->RowTagAt(row).toLongLong();
        // An empty query selects nothing: clearing the search clears its result.
        const bool match = !query.isEmpty() && index >= 0 && index < tracks.size() &&
                           TrackMatchesQOZ(tracks.at(index), scope, query);
        list->SetSelected(row, match);
    }
    if (list->events.Change)
        list->events.Change();
}

// ==== Commands ==================================================================================

wndMusicTrackEdit* ccMusicTracks::openTrackEditor(qint64 position)
{
    auto* trackEditor = new wndMusicTrackEdit();
    trackEditor->wParent = this;
    trackEditor->ConfigureControls(position);
    mEditors.append(trackEditor);
    trackEditor->ShowWithin(window());
    return trackEditor;
}

QList<wndMusicTrackEdit*> ccMusicTracks::OpenTrackEditorsQOZ() const
{
    QList<wndMusicTrackEdit*> open;
    for (const QPointer<wndMusicTrackEdit>& editor : mEditors) {
        if (editor && editor->isVisible())
            open.append(editor.data());
    }
    return open;
}

void ccMusicTracks::cvsBandAdd_Action()
{
    lstTracks()->setFocus();
    openTrackEditor(-1);
}

void ccMusicTracks::cvsBandEdit_Action()
{
    SidebarListbox* list = lstTracks();
    if (list->SelCount() == 0)
        return;
    openTrackEditor(list->RowTagAt(list->SelectedRowIndex()).toLongLong());
}

void ccMusicTracks::cvsBandDelete_Action()
{
    wndItemDetails* editor = wItemParent();
    SidebarListbox* list = lstTracks();
    if (!editor || !editor->item_copy || list->SelCount() == 0)
        return;
    QList<TK3RecordMusicTrack>& tracks = editor->item_copy->z_MusicTracks;
    for (qint64 row = list->ListCount() - 1; row >= 0; --row) {
        if (!list->Selected(row))
            continue;
        const qint64 removed = list->RowTagAt(row).toLongLong();
        if (removed >= 0 && removed < tracks.size())
            tracks.removeAt(removed);
        // Every other row's tag keeps naming its own track, whatever order the list shows.
        for (qint64 other = 0; other < list->ListCount(); ++other) {
            const qint64 tag = list->RowTagAt(other).toLongLong();
            if (tag > removed)
                list->SetRowTagAt(other, QVariant(tag - 1));
        }
        list->RemoveRowAt(row);
    }
    if (list->events.Change)
        list->events.Change();
    editor->SetChanged(true);
}
