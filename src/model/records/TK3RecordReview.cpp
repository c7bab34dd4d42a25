#include "TK3RecordReview.h"

#include "DatabaseRow.h"
#include "ExtensionDate.h"
#include "RowSet.h"

TK3RecordReview::TK3RecordReview()
{
    Reset();
}

TK3RecordReview::TK3RecordReview(TK3DatabaseQOZ& /*db*/, const RowSet& rs) : TK3RecordReview(rs, Columns(rs))
{
}

TK3RecordReview::Columns::Columns(const RowSet& rs)
    : content(rs.columnIndex(QStringLiteral("Content"))),
      date(rs.columnIndex(QStringLiteral("Date"))),
      location(rs.columnIndex(QStringLiteral("Location"))),
      nickname(rs.columnIndex(QStringLiteral("Nickname"))),
      rating(rs.columnIndex(QStringLiteral("Rating"))),
      reviewer(rs.columnIndex(QStringLiteral("Reviewer"))),
      title(rs.columnIndex(QStringLiteral("Title")))
{
}

TK3RecordReview::TK3RecordReview(const RowSet& rs, const Columns& columns)
{
    Reset();
    // An absent column reads as NULL: empty text, no date, rating 0, as the reset left them.
    Content = CompactText::fromUtf8(rs.utf8(columns.content));
    ReviewDateText = ExtensionDate::StoredDateText::Read(rs.isNull(columns.date), rs.text(columns.date),
                                                          &DateToColumnText, &ReviewDate);
    Location = rs.text(columns.location);
    Nickname = rs.text(columns.nickname);
    Rating = rs.real(columns.rating);
    Reviewer = rs.text(columns.reviewer);
    Title = rs.text(columns.title);
}

DatabaseRow TK3RecordReview::ExportAsDBRecord(const QString& parentUID, qint64 fieldOrder) const
{
    DatabaseRow row;
    row.setText(QStringLiteral("ParentRecordUID"), parentUID);
    row.setInteger(QStringLiteral("FieldOrder"), fieldOrder);
    row.setText(QStringLiteral("Content"), Content.toString());
    const QString date = DateColumnText();
    if (!date.isNull())
        row.setText(QStringLiteral("Date"), date);
    else
        row.setNull(QStringLiteral("Date"));
    row.setText(QStringLiteral("Location"), Location);
    row.setText(QStringLiteral("Nickname"), Nickname);
    row.setDouble(QStringLiteral("Rating"), Rating);
    row.setText(QStringLiteral("Reviewer"), Reviewer);
    row.setText(QStringLiteral("Title"), Title);
    return row;
}

QString TK3RecordReview::DateColumnText() const
{
    return ReviewDateText.TextToWrite(ReviewDate, &DateToColumnText);
}

QString TK3RecordReview::DateToColumnText(const QDateTime& value)
{
    // The column holds a wall-clock time without a zone, which is read back as local time; so the
    // moment is written as local time, or a date from another zone would move.
    const QDateTime local = value.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    // Every review's date is written at an open, to be compared with the text read, and at a save:
    // years 1 to 9999 by their digits, the same text as below; any other year as below.
    const QString digits = ExtensionDate::SqlDateTimeDigits(d, t);
    if (!digits.isNull())
        return digits;
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second());
}

void TK3RecordReview::Reset()
{
    Content.clear();
    ReviewDate = QDateTime();
    ReviewDateText = {};
    Location.clear();
    Nickname.clear();
    Title.clear();
    Reviewer.clear();
    Rating = 0;
}
