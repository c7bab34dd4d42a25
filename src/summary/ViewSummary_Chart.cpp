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

ViewSummary_Chart::ViewSummary_Chart(SummaryLibraryHost* host, QWidget* parent)
    : ContainerQOZ(parent),
      mHost(host)
{
    resize(kDesignWidth, kDesignHeight);
    setFocusPolicy(Qt::NoFocus);
    mHeader = new SmartHeaderBarQOZ(this);
    mHeader->setObjectName(QStringLiteral("cvsHeaderBar"));
    mHeader->setGeometry(0, 0, kDesignWidth, 28);
    mHeader->SetCaption(QStringLiteral("Library Summary"));
    mHeader->DarkHeaderBorder = true;
    mOutput = new CanvasQOZ(this);
    mOutput->setObjectName(QStringLiteral("cvsOutput"));
    mOutput->setGeometry(0, 28, kDesignWidth, kDesignHeight - 28);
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
    mHeader->setGeometry(0, 0, width(), 28);
    mOutput->setGeometry(0, 28, width(), qMax(0, height() - 28));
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

QImage ViewSummary_Chart::RenderPie(const QList<ThreadLoadGraphQOZ::Slice>& slices, qint64 outputHeight)
{
    const int width = 2000;
    const int height = static_cast<int>(qMax<qint64>(2 * outputHeight, 2));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (slices.isEmpty())
        return image;

    auto* series = new QPieSeries();
    for (const ThreadLoadGraphQOZ::Slice& slice : slices) {
        QPieSlice* made = series->append(slice.Label, slice.Percent);
        made->setLabelVisible(true);
        made->setLabelFont(ExtensionGraphics::FontQOZ(QStringLiteral("System"), 18, true));
        made->setLabelArmLengthFactor(0.12);
    }
    // The pie's centre and radius as the summary lays them out: centred across, a little above the
    // middle, a third of the height in radius.
    const double centreY = height / 2.0 - (height / 4.0) * 25 / 100;
    const double radius = std::trunc(height / 3.0);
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
    QGraphicsScene scene;
    scene.addItem(&chart);
    scene.setSceneRect(0, 0, width, height);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(0, 0, width, height), QRectF(0, 0, width, height));
    }
    scene.removeItem(&chart);
    return image;
}
