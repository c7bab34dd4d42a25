#include "wndMusicTrackEdit.h"

#include "ExtensionGraphicsDraw.h"
#include "ItemDetailsContainer.h"
#include "PictureQOZ.h"
#include "PopupFolderMenuQOZ.h"
#include "SidebarListbox.h"
#include "SmartFolderItemQOZ.h"
#include "TK3Record.h"
#include "TextAreaUndo.h"
#include "TextFieldUndo.h"
#include "ccMusicTracks.h"
#include "wndItemDetails.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <map>

namespace {

// Two tracks hold the same values (their linked files compared by the path they name).
bool sameTrack(const TK3RecordMusicTrack& a, const TK3RecordMusicTrack& b)
{
    const auto linkPath = [](const TK3RecordMusicTrack& t) {
        return t.Extras().Link ? t.Extras().Link->GetFileDisplayName() : QString();
    };
    return a.Name == b.Name && a.Artist == b.Artist && a.Disc == b.Disc && a.Number == b.Number &&
           (a.Duration == b.Duration || (std::isnan(a.Duration) && std::isnan(b.Duration))) &&
           a.Extras().Comments == b.Extras().Comments && a.Extras().LinkComments == b.Extras().LinkComments &&
           bool(a.Extras().Link) == bool(b.Extras().Link) && linkPath(a) == linkPath(b);
}

} // namespace

wndMusicTrackEdit::wndMusicTrackEdit(QWidget* parent) : WindowQOZ(parent, FrameSheet)
{
    setWindowTitle(QStringLiteral("Track Details"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* content = new QWidget(this);
    content->setFixedSize(424, 386);
    setCentralWidget(content);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    const QFont font = ExtensionGraphics::FontQOZ(QStringLiteral("System"), 0, false);
    const auto label = [&](qint64 index, const QString& text, int x, int y, int width, bool right) {
        auto* l = new QLabel(text, content);
        l->setTextFormat(Qt::PlainText);
        l->setFont(font);
        l->setObjectName(QStringLiteral("lblBigInfo"));
        l->setProperty("controlIndex", index);
        l->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        l->setGeometry(x, y, width, 17);
        mLabels.append(l);
    };
    const auto field = [&](const QString& name, int x, int y, int width) {
        auto* f = new TextFieldUndo(content);
        f->setObjectName(name);
        f->setFont(font);
        f->setGeometry(x, y, width, 22);
        return f;
    };
    const auto area = [&](const QString& name, int x, int y) {
        auto* a = new TextAreaUndo(content);
        a->setObjectName(name);
        a->SetMultiLine(true);
        a->SetAllowStyledText(false);
        a->setTabChangesFocus(true);
        a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        a->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        a->setGeometry(x, y, 275, 66);
        return a;
    };
    // Typing takes eight digits; a longer stored number is shown whole (ConfigureControls) and
    // stays editable, so the validator checks digits only and the length limit counts them.
    const auto digitsOnly = [](TextFieldUndo* f) { f->SetDigitsOnlyQOZ(8); };

    label(0, QStringLiteral("Name:"), 20, 17, 97, true);
    mName = field(QStringLiteral("txtName"), 129, 14, 275);
    label(1, QStringLiteral("Artist:"), 20, 51, 97, true);
    mArtist = field(QStringLiteral("txtArtist"), 129, 48, 275);
    label(2, QStringLiteral("Track Number:"), 20, 85, 97, true);
    mTrackNumber = field(QStringLiteral("txtTrackNumber"), 129, 82, 80);
    digitsOnly(mTrackNumber);
    label(3, QStringLiteral("Disc Number:"), 221, 85, 91, true);
    mDiscNumber = field(QStringLiteral("txtDiscNumber"), 324, 82, 80);
    digitsOnly(mDiscNumber);
    label(4, QStringLiteral("Duration:"), 20, 119, 97, true);
    mMinutes = field(QStringLiteral("txtDurationMinutes"), 129, 116, 44);
    mMinutes->setMaxLength(8);
    label(5, QStringLiteral("minutes"), 181, 119, 60, false);
    mSeconds = field(QStringLiteral("txtDurationSeconds"), 253, 116, 44);
    mSeconds->setMaxLength(8);
    label(9, QStringLiteral("seconds"), 305, 119, 60, false);
    label(6, QStringLiteral("Comments:"), 20, 150, 97, true);
    mComments = area(QStringLiteral("txtComments"), 129, 150);
    label(7, QStringLiteral("File:"), 20, 229, 97, true);
    mLink = new PopupFolderMenuQOZ(content);
    mLink->setObjectName(QStringLiteral("popLink"));
    mLink->setGeometry(129, 228, 275, 20);
    label(8, QStringLiteral("File Notes:"), 20, 260, 97, true);
    mLinkComments = area(QStringLiteral("txtLinkComments"), 129, 260);
    mCancel = new QPushButton(QStringLiteral("Cancel"), content);
    mCancel->setObjectName(QStringLiteral("btnCancel"));
    mCancel->setGeometry(232, 346, 80, 20);
    mUpdate = new QPushButton(QStringLiteral("Done"), content);
    mUpdate->setObjectName(QStringLiteral("btnUpdate"));
    mUpdate->setGeometry(324, 346, 80, 20);
    mUpdate->setDefault(true);

    const QList<QWidget*> order = {mName, mArtist, mTrackNumber, mDiscNumber, mMinutes, mSeconds,
                                   mComments, mLink, mLinkComments, mCancel, mUpdate};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    // Return presses Done wherever the focused control leaves it; Escape presses Cancel.
    ReturnPressesDefaultQOZ = true;
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WindowShortcut);
    addAction(escape);
    connect(escape, &QAction::triggered, mCancel, &QPushButton::click);
    connect(mUpdate, &QPushButton::clicked, this, &wndMusicTrackEdit::btnUpdate_Action);
    connect(mCancel, &QPushButton::clicked, this, &wndMusicTrackEdit::btnCancel_Action);
}

wndMusicTrackEdit::~wndMusicTrackEdit() = default;

QLabel* wndMusicTrackEdit::lblBigInfo(qint64 index) const
{
    for (QLabel* l : mLabels) {
        if (l->property("controlIndex").toLongLong() == index)
            return l;
    }
    return nullptr;
}

// ==== Numbers ===================================================================================

void wndMusicTrackEdit::SplitDurationQOZ(double minutes, qint64& wholeMinutes, qint64& seconds)
{
    const double total = minutes * 60;
    qint64 s = 0;
    if (std::isnan(total)) {
        s = 0;
    } else if (total >= 9223372036854775808.0) {
        s = std::numeric_limits<qint64>::max();
    } else if (total < -9223372036854775808.0) {
        s = std::numeric_limits<qint64>::min();
    } else {
        // Seconds are cut, but a count a hair below a whole second is that second: minutes kept
        // with 15 significant digits give 199.99999999999997 for 3:20.
        double whole = std::trunc(total);
        const double nearest = std::round(total);
        if (std::abs(total - nearest) < 1e-6)
            whole = nearest;
        s = whole >= 9223372036854775808.0 ? std::numeric_limits<qint64>::max() : qint64(whole);
    }
    wholeMinutes = s / 60;
    seconds = s % 60;
}

double wndMusicTrackEdit::LeadingNumberQOZ(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const double value = match.captured(0).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// ==== Showing and committing ====================================================================

void wndMusicTrackEdit::ConfigureControls(qint64 position)
{
    wndItemDetails* editor = wParent ? wParent->wItemParent() : nullptr;
    if (!editor || !editor->item_copy)
        return;
    const QList<TK3RecordMusicTrack>& tracks = editor->item_copy->z_MusicTracks;
    TK3RecordMusicTrack track;
    if (position >= 0 && position < tracks.size()) {
        SavedArrayPos = position;
        track = tracks.at(position);
        mOpened = track;
    } else {
        SavedArrayPos = -1;
        mOpened.reset();
        // The proposal continues the highest disc, after its highest track number.
        qint64 highestDisc = 1;
        std::map<qint64, qint64> highestNumber;
        for (const TK3RecordMusicTrack& t : tracks) {
            highestDisc = std::max(highestDisc, t.Disc);
            auto [it, added] = highestNumber.emplace(t.Disc, t.Number);
            if (!added)
                it->second = std::max(it->second, t.Number);
        }
        track.Disc = highestDisc;
        const auto found = highestNumber.find(highestDisc);
        if (found == highestNumber.end())
            track.Number = 1;
        else
            track.Number = found->second < std::numeric_limits<qint64>::max() ? found->second + 1 : found->second;
    }
    mName->setText(track.Name);
    mArtist->setText(track.Artist);
    // A stored number longer than the eight digits typing takes is shown whole, never cut, so
    // Done gives it back unchanged unless the user edits it.
    mTrackNumber->ShowStoredTextQOZ(QString::number(track.Number));
    mDiscNumber->ShowStoredTextQOZ(QString::number(track.Disc));
    qint64 wholeMinutes = 0;
    qint64 seconds = 0;
    SplitDurationQOZ(track.Duration, wholeMinutes, seconds);
    // A stored value longer than the field's eight characters is shown whole, never cut.
    const QString minutesText = QString::number(wholeMinutes);
    mMinutes->setMaxLength(std::max(8, int(minutesText.size())));
    mMinutes->setText(minutesText);
    mSeconds->setText(QString::number(seconds));
    mComments->SetText(track.Extras().Comments);
    mLink->SetCurrentFile(track.Extras().Link);
    mLinkComments->SetText(track.Extras().LinkComments);
    for (TextFieldUndo* f : {mName, mArtist, mTrackNumber, mDiscNumber, mMinutes, mSeconds})
        f->ResetHistory();
    mComments->ResetHistory();
    mLinkComments->ResetHistory();
}

void wndMusicTrackEdit::btnUpdate_Action()
{
    ccMusicTracks* pane = wParent.data();
    wndItemDetails* editor = pane ? pane->wItemParent() : nullptr;
    if (!editor || !editor->item_copy) {
        close();
        return;
    }
    TK3RecordMusicTrack track;
    track.Artist = mArtist->text();
    if (!mComments->Text().isEmpty())
        track.EditExtras().Comments = mComments->Text();
    track.Disc = ItemDetailsContainer::LeadingIntegerQOZ(mDiscNumber->text());
    track.Duration = LeadingNumberQOZ(mSeconds->text()) / 60 + LeadingNumberQOZ(mMinutes->text());
    if (mLink->CurrentFile())
        track.EditExtras().Link = mLink->CurrentFile();
    if (!mLinkComments->Text().isEmpty())
        track.EditExtras().LinkComments = mLinkComments->Text();
    track.Name = mName->text();
    track.Number = ItemDetailsContainer::LeadingIntegerQOZ(mTrackNumber->text());

    QList<TK3RecordMusicTrack>& tracks = editor->item_copy->z_MusicTracks;
    SidebarListbox* list = pane->lstTracks();
    // The item may have been reloaded meanwhile (a web fill from the lookup window, which this
    // sheet does not block): a position that no longer holds the track opened gets no write, and
    // the track is added instead, so no other track is overwritten and nothing lands past the end.
    const bool positionHolds = SavedArrayPos >= 0 && SavedArrayPos < tracks.size() && mOpened &&
                               sameTrack(tracks.at(SavedArrayPos), *mOpened);
    if (positionHolds) {
        tracks[SavedArrayPos] = track;
        for (qint64 row = 0; row < list->ListCount(); ++row) {
            if (list->RowTagAt(row).toLongLong() == SavedArrayPos)
                pane->UpdateTrackRow(track, row);
        }
    } else {
        tracks.append(track);
        list->AddRowSmartQOZ(QString(), false, QVariant(qint64(tracks.size() - 1)), PictureQOZ(), 0);
        pane->UpdateTrackRow(track, list->LastIndex());
    }
    list->Sort();
    editor->SetChanged(true);
    close();
}

void wndMusicTrackEdit::btnCancel_Action()
{
    close();
}
