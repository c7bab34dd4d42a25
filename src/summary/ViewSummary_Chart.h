#pragma once

#include "ContainerQOZ.h"
#include "ThreadLoadGraphQOZ.h"

#include <QPointer>
#include <QTimer>

class CanvasQOZ;
class ProgressWheel;
class QLabel;
class SmartHeaderBarQOZ;
class SummaryLibraryHost;

// One pie chart of the summary: a header with the field's name over the chart of how many items
// hold each value of the field. The values are read on the main thread; a worker counts them while
// the busy wheel turns, and the chart is drawn when it ends, or "Insufficient Data" is shown.
class ViewSummary_Chart : public ContainerQOZ
{
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 600;
    static constexpr int kDesignHeight = 328;
    static constexpr int kHeaderHeight = 28;

    explicit ViewSummary_Chart(SummaryLibraryHost* host, QWidget* parent = nullptr);
    ~ViewSummary_Chart() override;

    // Starts (or starts again) the chart of a field; returns at once.
    void CreateChart(const QString& provider);
    // Stops the timer and the current worker; its end is never read.
    void KillThread();
    void PositionControls();

    SmartHeaderBarQOZ* cvsHeaderBar() const { return mHeader; }
    CanvasQOZ* cvsOutput() const { return mOutput; }
    ProgressWheel* arwBusy() const { return mBusy; }
    QLabel* lblNotEnoughData() const { return mNotEnoughData; }
    QTimer* tmrCheckThread() const { return mCheck; }
    ThreadLoadGraphQOZ* xThreadMain() const { return mWorker; }

    // The pie of the slices, 2000 pixels wide and twice the pane's height, on a transparent ground.
    // The labels stand within the part the pane shows under its header.
    static QImage RenderPie(const QList<ThreadLoadGraphQOZ::Slice>& slices, qint64 outputHeight);

protected:
    void Resized() override;
    void Resizing() override;

private:
    void tmrCheckThread_Action();

    SummaryLibraryHost* mHost = nullptr;
    SmartHeaderBarQOZ* mHeader = nullptr;
    CanvasQOZ* mOutput = nullptr;
    ProgressWheel* mBusy = nullptr;
    QLabel* mNotEnoughData = nullptr;
    QTimer* mCheck = nullptr;
    QPointer<ThreadLoadGraphQOZ> mWorker;
};
