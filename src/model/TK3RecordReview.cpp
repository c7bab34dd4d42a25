#include "TK3RecordReview.h"

#include "DatabaseRow.h"
#include "ExtensionDate.h"
#include "RowSet.h"

TK3RecordReview::TK3RecordReview()
{
    Reset();
}

TK3RecordReview::TK3RecordReview(TK3DatabaseQOZ& /*db*/, const RowSet& rs)
{
    Reset();
    const QStringList names = rs.columnNames();
    for (int i = 0; i < names.size(); ++i) {
        const QStringView name(names.at(i));
        if (name.compare(u"Content", Qt::CaseInsensitive) == 0)
            Content = rs.text(i);
        else if (name.compare(u"Date", Qt::CaseInsensitive) == 0)
            ReviewDate = ExtensionDate::ParseTimeStampQOZ(rs.text(i));
        else if (name.compare(u"Location", Qt::CaseInsensitive) == 0)
            Location = rs.text(i);
        else if (name.compare(u"Nickname", Qt::CaseInsensitive) == 0)
            Nickname = rs.text(i);
        else if (name.compare(u"Rating", Qt::CaseInsensitive) == 0)
            Rating = rs.real(i);
        else if (name.compare(u"Reviewer", Qt::CaseInsensitive) == 0)
            Reviewer = rs.text(i);
        else if (name.compare(u"Title", Qt::CaseInsensitive) == 0)
            Title = rs.text(i);
    }
}

DatabaseRow TK3RecordReview::ExportAsDBRecord(const QString& parentUID, qint64 fieldOrder) const
{
    DatabaseRow row;
    row.setText(QStringLiteral("ParentRecordUID"), parentUID);
    row.setInteger(QStringLiteral("FieldOrder"), fieldOrder);
    row.setText(QStringLiteral("Content"), Content);
    if (ReviewDate.isValid()) {
        // The column holds a wall-clock time without a zone, which is read back as local time; so
        // the moment is written as local time, or a date from another zone would move.
        const QDateTime local = ReviewDate.toLocalTime();
        const QDate d = local.date();
        const QTime t = local.time();
        row.setText(QStringLiteral("Date"), QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(),
                                                              d.day(), t.hour(), t.minute(), t.second()));
    } else {
        row.setNull(QStringLiteral("Date"));
    }
    row.setText(QStringLiteral("Location"), Location);
    row.setText(QStringLiteral("Nickname"), Nickname);
    row.setDouble(QStringLiteral("Rating"), Rating);
    row.setText(QStringLiteral("Reviewer"), Reviewer);
    row.setText(QStringLiteral("Title"), Title);
    return row;
}

void TK3RecordReview::Reset()
{
    Content.clear();
    ReviewDate = QDateTime();
    Location.clear();
    Nickname.clear();
    Title.clear();
    Reviewer.clear();
    Rating = 0;
}
