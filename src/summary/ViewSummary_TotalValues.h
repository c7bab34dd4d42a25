#pragma once

#include "ContainerQOZ.h"

#include <QList>
#include <QString>

class QLabel;
class QStackedWidget;
class SidebarListbox;
class SmartHeaderBarQOZ;
class SummaryLibraryHost;
class LibraryContents;

// The "Library Values" pane of the summary: the sums of the five money amounts of every item, one
// block of rows per kind and one for the whole library, a row per amount field and currency.
class ViewSummary_TotalValues : public ContainerQOZ
{
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 600;
    static constexpr int kDesignHeight = 328;
    static constexpr int kRowHeight = 22;

    // One row of the table: a kind's or the total's heading, or an amount.
    struct Row
    {
        QString Text;
        bool Header = false;
        qint64 Kind = -1; // the heading's kind, -1 for the total and the amounts
    };
    // The rows for a library's items, in the order shown. Empty when it has no items.
    static QList<Row> Rows(const LibraryContents& contents);

    explicit ViewSummary_TotalValues(SummaryLibraryHost* host, QWidget* parent = nullptr);

    // Builds the table from the library's items and sets the pane's height to fit it.
    void CreateChart();

    SmartHeaderBarQOZ* cvsHeaderBar() const { return mHeader; }
    QStackedWidget* panMain() const { return mPages; }
    SidebarListbox* lstMain() const { return mList; }
    QLabel* lblNotEnoughData() const { return mNotEnoughData; }

protected:
    void Resized() override;

private:
    SummaryLibraryHost* mHost = nullptr;
    SmartHeaderBarQOZ* mHeader = nullptr;
    QStackedWidget* mPages = nullptr;
    SidebarListbox* mList = nullptr;
    QLabel* mNotEnoughData = nullptr;
};
