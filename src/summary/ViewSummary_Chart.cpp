#include "ViewSummary_Chart.h"

#include "CanvasQOZ.h"
#include "ExtensionGraphicsDraw.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldValues.h"
#include "LibraryContents.h"
#include "PictureQOZ.h"
#include "ProgressWheel.h"
#include "SmartHeaderBarQOZ.h"
#include "SummaryLibraryHost.h"
#include "TK3Record.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLabel>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QtMath>

#include <algorithm>
#include <cmath>

ViewSummary_Chart::ViewSummary_Chart(SummaryLibraryHost* host, QWidget* parent)
    : ContainerQOZ(parent),
      mHost(host)
{
    resize(kDesignWidth, kDesignHeight);
    setFocusPolicy(Qt::NoFocus);
    mHeader = new SmartHeaderBarQOZ(this);
    mHeader->setObjectName(QStringLiteral("cvsHeaderBar"));
    mHeader->setGeometry(0, 0, kDesignWidth, kHeaderHeight);
    mHeader->SetCaption(QStringLiteral("Library Summary"));
    mHeader->DarkHeaderBorder = true;
    mOutput = new CanvasQOZ(this);
    mOutput->setObjectName(QStringLiteral("cvsOutput"));
    mOutput->setGeometry(0, kHeaderHeight, kDesignWidth, kDesignHeight - kHeaderHeight);
    mBusy = new ProgressWheel(this);
    mBusy->setObjectName(QStringLiteral("arwBusy"));
    mBusy->resize(32, 32);
    mBusy->hide();
    mNotEnoughData = new QLabel(QStringLiteral("Insufficient Data"), this);
    mNotEnoughData->setObjectName(QStringLiteral("lblNotEnoughData"));
    mNotEnoughData->setAlignment(Qt::AlignCenter);
    mNotEnoughData->setFont(ExtensionGraphics::FontQOZ(QStringLiteral("System"), 24, true));
    mNotEnoughData->setGeometry(20, 94, 560, 140);
    mNotEnoughData->hide();
    mCheck = new QTimer(this);
    mCheck->setInterval(100);
    connect(mCheck, &QTimer::timeout, this, &ViewSummary_Chart::tmrCheckThread_Action);
    PositionControls();
}

ViewSummary_Chart::~ViewSummary_Chart()
{
    KillThread();
}

void ViewSummary_Chart::Resized()
{
    PositionControls();
}

void ViewSummary_Chart::Resizing()
{
    PositionControls();
}

void ViewSummary_Chart::PositionControls()
{
    mHeader->setGeometry(0, 0, width(), kHeaderHeight);
    mOutput->setGeometry(0, kHeaderHeight, width(), qMax(0, height() - kHeaderHeight));
    mNotEnoughData->setGeometry(20, 94, qMax(0, width() - 40), qMax(0, height() - 94 - 94));
    mBusy->move((width() - mBusy->width()) / 2, (height() - mBusy->height()) / 2);
}

void ViewSummary_Chart::KillThread()
{
    mCheck->stop();
    if (!mWorker)
        return;
    // The worker is asked to stop and freed only once it has ended; nothing reads its result.
    ThreadLoadGraphQOZ* worker = mWorker;
    mWorker = nullptr;
    worker->AskToStop();
    if (worker->isRunning())
        connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    else
        worker->deleteLater();
}

void ViewSummary_Chart::CreateChart(const QString& provider)
{
    KillThread();
    mHeader->SetCaption(ItemFieldCatalogue::DataProvider2English(provider));
    mNotEnoughData->hide();
    mOutput->SetBackdropQOZ(PictureQOZ());

    // The values are read here, on the main thread: the worker shares no record with the window.
    QStringList values;
    if (const LibraryContents* contents = mHost ? mHost->SummaryContents() : nullptr) {
        const qint64 kind = ItemFieldCatalogue::RecordTypeForDataProvider(provider);
        const QList<LibraryContents::ItemPtr>& items = contents->xInventoryItems();
        values.reserve(items.size());
        for (const LibraryContents::ItemPtr& item : items) {
            if (!item || item->WasInTrash || (kind != -1 && item->RecordType != kind))
                continue;
            values.append(ThreadLoadGraphQOZ::CountedText(
                ItemFieldValues::GetDataProviderValueAsClass(*item, true, contents, provider).DisplayValue));
        }
    }

    auto* worker = new ThreadLoadGraphQOZ();
    worker->DataProvider = provider;
    worker->OutputHeight = height();
    worker->Values = std::move(values);
    mWorker = worker;
    worker->start();
    mCheck->start();
}

void ViewSummary_Chart::tmrCheckThread_Action()
{
    if (!mWorker) {
        mCheck->stop();
        return;
    }
    ThreadLoadGraphQOZ* worker = mWorker;
    const ThreadQOZ::ServiceResult result = worker->ServicePause([this, worker](qint64 reason) {
        if (reason == 1)
            mBusy->show();
        else if (reason == 2)
            mBusy->hide();
        else if (reason == 3)
            mHeader->SetCaption(worker->Title);
    });
    if (result != ThreadQOZ::ServiceResult::Ended)
        return;
    mCheck->stop();
    mWorker = nullptr;
    if (worker->CompletedSuccessfully)
        mOutput->SetBackdropQOZ(PictureQOZ(QImage(), RenderPie(worker->Slices, worker->OutputHeight)));
    else
        mNotEnoughData->show();
    worker->deleteLater();
}

namespace {

struct PieLabel {
    QString text;
    QColor colour;
    QPointF rim;     // where the slice's middle meets the pie's edge
    QPointF elbow;   // where the arm turns to run under the text
    bool right = true;
    double width = 0;
    double bottom = 0; // of the text, where the line under it runs
};

// Spreads one side's labels, in order from the top, so that none covers another and all stand
// between top and bottom; labels that cannot all fit keep within the bounds, closer together.
// A label is height high above its bottom.
void spreadLabels(QList<PieLabel*>& side, double height, double top, double bottom)
{
    std::stable_sort(side.begin(), side.end(), [](const PieLabel* a, const PieLabel* b) { return a->bottom < b->bottom; });
    double lowest = top;
    for (PieLabel* label : side) {
        label->bottom = std::max(label->bottom, lowest + height);
        lowest = label->bottom;
    }
    double highest = bottom;
    for (qsizetype i = side.size() - 1; i >= 0; --i) {
        side[i]->bottom = std::min(side[i]->bottom, highest);
        highest = side[i]->bottom - height;
    }
    for (PieLabel* label : side)
        label->bottom = std::clamp(label->bottom, top + height, bottom);
}

} // namespace

QImage ViewSummary_Chart::RenderPie(const QList<ThreadLoadGraphQOZ::Slice>& slices, qint64 outputHeight)
{
    const int width = 2000;
    const int height = static_cast<int>(qMax<qint64>(2 * outputHeight, 2));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (slices.isEmpty())
        return image;

    // The pie's centre and radius as the summary lays them out: centred across, a little above the
    // middle, a third of the height in radius.
    const double centreY = height / 2.0 - (height / 4.0) * 25 / 100;
    const double radius = std::trunc(height / 3.0);
    const QFont labelFont = ExtensionGraphics::FontQOZ(QStringLiteral("System"), 18, true);
    auto* series = new QPieSeries();
    for (const ThreadLoadGraphQOZ::Slice& slice : slices)
        series->append(slice.Label, slice.Percent);
    series->setHorizontalPosition(0.5);
    series->setVerticalPosition(std::trunc(centreY) / height);
    series->setPieSize(2 * radius / std::min(width, height));

    QChart chart;
    chart.addSeries(series);
    chart.legend()->hide();
    chart.setBackgroundVisible(false);
    chart.setPlotAreaBackgroundVisible(false);
    chart.setMargins(QMargins(0, 0, 0, 0));
    chart.layout()->setContentsMargins(0, 0, 0, 0);
    chart.setBackgroundRoundness(0);
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.setGeometry(0, 0, width, height);

    // The labels are laid out here rather than by the chart, which puts a label wherever its slice
    // points: the pane shows the picture centred under its header, so the top and bottom of the
    // picture are out of sight, and a label there would be cut off.
    const QPointF centre(width / 2.0, std::trunc(centreY));
    const QFontMetricsF metrics(labelFont, &image);
    const double cut = double(height - 2 * (outputHeight - kHeaderHeight)) / 2.0;
    const double margin = 4;
    // A label is its text and the line under it, 2 pixels lower.
    const double rowHeight = metrics.height() + 2;
    const double top = std::max(0.0, cut) + margin;
    const double bottom = std::max(top + rowHeight, height - std::max(0.0, cut) - margin);
    QList<PieLabel> labels;
    labels.reserve(series->count());
    for (QPieSlice* made : series->slices()) {
        const double angle = qDegreesToRadians(made->startAngle() + made->angleSpan() / 2);
        const QPointF direction(std::sin(angle), -std::cos(angle));
        PieLabel label;
        // A label is drawn on one line: a value holding line ends shows them as blanks, as the
        // list shows it, rather than with its words run together.
        label.text = ItemFieldCatalogue::SingleLine(made->label());
        label.colour = made->labelBrush().color();
        label.rim = centre + direction * radius;
        label.elbow = centre + direction * radius * 1.12;
        label.right = direction.x() >= 0;
        label.width = metrics.horizontalAdvance(label.text);
        label.bottom = label.elbow.y();
        labels.append(label);
    }
    QList<PieLabel*> leftSide;
    QList<PieLabel*> rightSide;
    for (PieLabel& label : labels)
        (label.right ? rightSide : leftSide).append(&label);
    spreadLabels(leftSide, rowHeight, top, bottom);
    spreadLabels(rightSide, rowHeight, top, bottom);

    QGraphicsScene scene;
    scene.addItem(&chart);
    scene.setSceneRect(0, 0, width, height);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(0, 0, width, height), QRectF(0, 0, width, height));
        painter.setFont(labelFont);
        for (const PieLabel& label : std::as_const(labels)) {
            const double textLeft = label.right ? label.elbow.x() : label.elbow.x() - label.width;
            const QPointF turn(label.elbow.x(), label.bottom);
            const QPointF end(label.right ? textLeft + label.width : textLeft, label.bottom);
            painter.setPen(QPen(label.colour, 1));
            painter.drawPolyline(QPolygonF({label.rim, turn, end}));
            painter.drawText(QPointF(textLeft, label.bottom - metrics.descent() - 2), label.text);
        }
    }
    scene.removeItem(&chart);
    return image;
}
