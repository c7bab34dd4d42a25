#include "TK3RecordMusicTrack.h"

#include "DatabaseRow.h"
#include "RowSet.h"
#include "SmartFolderItemQOZ.h"
#include "UniversalExtension.h"

#include <cmath>
#include <limits>

TK3RecordMusicTrack::TK3RecordMusicTrack()
{
    Reset();
}

TK3RecordMusicTrack::TK3RecordMusicTrack(TK3DatabaseQOZ& /*db*/, const RowSet& rs)
    : TK3RecordMusicTrack(rs, Columns(rs))
{
}

TK3RecordMusicTrack::Columns::Columns(const RowSet& rs)
    : artist(rs.columnIndex(QStringLiteral("Artist"))),
      comments(rs.columnIndex(QStringLiteral("Comments"))),
      linkComments(rs.columnIndex(QStringLiteral("LinkComments"))),
      name(rs.columnIndex(QStringLiteral("TrackName"))),
      disc(rs.columnIndex(QStringLiteral("Disc"))),
      number(rs.columnIndex(QStringLiteral("TrackNumber"))),
      duration(rs.columnIndex(QStringLiteral("Duration"))),
      link(rs.columnIndex(QStringLiteral("Link")))
{
}

TK3RecordMusicTrack::TK3RecordMusicTrack(const RowSet& rs, const Columns& columns)
{
    Reset();
    // A column the table lacks reads as NULL, which for the texts is their reset value; disc and
    // number keep their reset value 1.
    Artist = rs.text(columns.artist);
    // Most tracks have neither comments nor a link: their block is made only for a value.
    QString comments = rs.text(columns.comments);
    if (!comments.isEmpty())
        EditExtras().Comments = std::move(comments);
    QString linkComments = rs.text(columns.linkComments);
    if (!linkComments.isEmpty())
        EditExtras().LinkComments = std::move(linkComments);
    Name = rs.text(columns.name);
    if (columns.disc >= 0)
        Disc = rs.integer(columns.disc);
    if (columns.number >= 0)
        Number = rs.integer(columns.number);
    if (columns.duration >= 0) {
        // The column holds text; read it with full precision where SQLite's own conversion
        // might round, and fall back on SQLite's reading for anything else.
        bool ok = false;
        const double exact = rs.type(columns.duration) == RowSet::ColumnType::Text
            ? UniversalExtension::StoreStr2DoubleQOZ(rs.utf8(columns.duration), &ok)
            : 0;
        Duration = ok ? exact : rs.real(columns.duration);
    }
    if (columns.link >= 0 && !rs.isNull(columns.link)) {
        if (std::shared_ptr<SmartFolderItemQOZ> link = SmartFolderItemQOZ::Create(rs.text(columns.link)))
            EditExtras().Link = std::move(link);
    }
}

TK3RecordMusicTrack::TK3RecordMusicTrack(const TK3RecordMusicTrack& other)
    : Artist(other.Artist),
      Disc(other.Disc),
      Duration(other.Duration),
      Name(other.Name),
      Number(other.Number)
{
    if (other.mExtras) {
        mExtras = std::make_unique<ExtraFields>(*other.mExtras);
        if (mExtras->Link)
            mExtras->Link = mExtras->Link->DuplicateMe();
    }
}

TK3RecordMusicTrack& TK3RecordMusicTrack::operator=(const TK3RecordMusicTrack& other)
{
    if (this != &other) {
        TK3RecordMusicTrack copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TK3RecordMusicTrack::~TK3RecordMusicTrack() = default;

const TK3RecordMusicTrack::ExtraFields& TK3RecordMusicTrack::NoExtras()
{
    static const ExtraFields none;
    return none;
}

DatabaseRow TK3RecordMusicTrack::ExportAsDBRecord(const QString& parentUID, qint64 fieldOrder) const
{
    DatabaseRow row;
    row.setText(QStringLiteral("ParentRecordUID"), parentUID);
    row.setInteger(QStringLiteral("FieldOrder"), fieldOrder);
    row.setText(QStringLiteral("Artist"), Artist);
    const ExtraFields& extras = Extras();
    row.setText(QStringLiteral("Comments"), extras.Comments);
    row.setInteger(QStringLiteral("Disc"), Disc);
    // Given as a number, SQLite would keep only 15 significant digits in the TEXT column and a
    // whole number of seconds could read back a hair short of it.
    row.setText(QStringLiteral("Duration"), UniversalExtension::Double2StoreStrQOZ(Duration));
    if (extras.Link)
        row.setText(QStringLiteral("Link"), extras.Link->GetXML());
    else
        row.setNull(QStringLiteral("Link"));
    row.setText(QStringLiteral("LinkComments"), extras.LinkComments);
    row.setText(QStringLiteral("TrackName"), Name);
    row.setInteger(QStringLiteral("TrackNumber"), Number);
    return row;
}

QString TK3RecordMusicTrack::GetDisplayDuration() const
{
    const double total = Duration * 60;
    if (total == 0)
        return QStringLiteral("0 seconds");

    // Seconds are truncated, but a count a hair below a whole second is that second: minutes kept
    // with 15 significant digits (older documents) give 199.99999999999997 for 3:20.
    double seconds = std::trunc(total);
    const double nearest = std::round(total);
    if (std::abs(total - nearest) < 1e-6)
        seconds = nearest;
    // Bounded only where a 64-bit count ends, as the track editor splits it, so the list, the
    // search and the editor agree on every duration.
    qint64 s = 0;
    if (std::isnan(seconds))
        s = 0;
    else if (seconds >= 9223372036854775808.0)
        s = std::numeric_limits<qint64>::max();
    else if (seconds < -9223372036854775808.0)
        s = std::numeric_limits<qint64>::min();
    else
        s = qint64(seconds);

    const qint64 secs = s % 60;
    const qint64 minutesTotal = s / 60;
    const qint64 minutes = minutesTotal % 60;
    const qint64 hours = minutesTotal / 60;
    QStringList pieces;
    if (hours >= 0)
        pieces << QString::number(hours) + QStringLiteral("hr");
    if (minutes >= 0)
        pieces << QString::number(minutes) + QStringLiteral("min");
    if (secs >= 0)
        pieces << QString::number(secs) + QStringLiteral("sec");
    return pieces.join(u' ');
}

void TK3RecordMusicTrack::Reset()
{
    Artist.clear();
    Disc = 1;
    Duration = 0;
    Name.clear();
    Number = 1;
    mExtras.reset();
}
