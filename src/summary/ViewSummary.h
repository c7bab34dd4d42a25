#pragma once

#include "ContainerQOZ.h"

#include <QList>
#include <QPointer>

class QScrollBar;
class SummaryLibraryHost;

// The summary page of the library window: the header and then one pane per entry of
// "SummaryProviders" (the value table for "kSpecialKeyLibraryValues", a pie chart for any other
// key), stacked without gaps under one vertical scroll bar. Every rebuild makes all panes anew.
class ViewSummary : public ContainerQOZ
{
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 600;
    static constexpr int kDesignHeight = 408;
    static constexpr int kScrollWidth = 16;

    explicit ViewSummary(SummaryLibraryHost* host, QWidget* parent = nullptr);

    // The library the panes read; set before the first rebuild when not given at construction.
    void setHost(SummaryLibraryHost* host) { mHost = host; }

    // Rebuilds the stack at once, keeping the scroll value within the new range.
    void RecreateSummary();
    // Rebuilds once on the next turn of the event loop, however often it is asked meanwhile.
    void RecreateSummarySoon();
    // Scrolls by deltaY lines (a line is the header's height).
    void HandleWheel(qint64 x, qint64 y, qint64 deltaX, qint64 deltaY);
    void SetupScrollbar();
    void AdjustPositioning();

    QScrollBar* xScroll() const { return mScroll; }
    const QList<QPointer<ContainerQOZ>>& xContainers() const { return mPanes; }
    // How many rebuilds have run.
    qint64 RebuildCountQOZ() const { return mRebuilds; }

protected:
    void Resized() override;
    void Resizing() override;
    void wheelEvent(QWheelEvent* event) override;

private:
    SummaryLibraryHost* mHost = nullptr;
    QScrollBar* mScroll = nullptr;
    QList<QPointer<ContainerQOZ>> mPanes;
    bool mRebuildPending = false;
    qint64 mRebuilds = 0;
};
