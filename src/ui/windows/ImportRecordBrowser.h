#pragma once

#include "GenericImportRecord.h"

#include <QList>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <functional>

class SidebarListbox;
class UtilityButtonBar;

// The record browser of the delimited-text import pages: the fields of one record, a row each,
// beside the destination chosen for each field position ("Map To"), and under them
// "Record N of M" between the previous and next arrows. The page owns the records and the
// destinations; the browser reads the records and writes the destinations in place, so both
// must outlive it. Only the first kDestinations field positions take a destination; a record of
// more than kMostRows fields shows that many and a last row that counts the others.
class ImportRecordBrowser : public QWidget
{
    Q_OBJECT

public:
    static constexpr qsizetype kDestinations = 129;
    // The most fields of one record that are listed, a row each.
    static constexpr qsizetype kMostRows = GenericImportRecord::kMostKeptFields;

    ImportRecordBrowser(const QList<GenericImportRecord>& records, QStringList& destinations,
                        const QString& contentHeading, QWidget* parent);

    // The caption of a destination that is set; none shows "Nowhere".
    std::function<QString(const QString& destination)> DestinationName;
    // Offers the destinations of a field position, the menu's top left at origin (global); the
    // page sets the one chosen with SetDestination.
    std::function<void(qint64 row, const QPoint& origin)> ChooseDestination;
    // Where the destination pop-up starts within its cell.
    qint64 PopupLeft = 0;

    // Shows record index (-1 or past the end: none).
    void ShowRecord(qint64 index);
    qint64 CurrentRecord() const { return mCurrent; }
    // Sets the destination of a field position (empty for none); positions past the last are
    // ignored.
    void SetDestination(qint64 row, const QString& destination);
    // The caption the "Map To" cell of a row shows.
    QString DestinationCaption(qint64 row) const;

    SidebarListbox* List() const { return mList; }
    UtilityButtonBar* PreviousButton() const { return mPrevious; }
    UtilityButtonBar* CaptionBar() const { return mCaption; }
    UtilityButtonBar* NextButton() const { return mNext; }

signals:
    // A record was shown (shown: false when there was none to show).
    void RecordShown(bool shown);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool cellClick(qint64 row, qint64 column, qint64 x, qint64 y);
    bool keyDown(const QString& key);

    const QList<GenericImportRecord>& mRecords;
    QStringList& mDestinations;
    qint64 mCurrent = 0;
    SidebarListbox* mList = nullptr;
    UtilityButtonBar* mPrevious = nullptr;
    UtilityButtonBar* mCaption = nullptr;
    UtilityButtonBar* mNext = nullptr;
};
