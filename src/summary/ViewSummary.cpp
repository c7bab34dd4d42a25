#include "ViewSummary.h"

#include "CorePreferences.h"
#include "GlobalMethods.h"
#include "Logging.h"
#include "ViewSummary_Chart.h"
#include "ViewSummary_Header.h"
#include "ViewSummary_TotalValues.h"

#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

ViewSummary::ViewSummary(SummaryLibraryHost* host, QWidget* parent)
    : ContainerQOZ(parent),
      mHost(host)
{
    resize(kDesignWidth, kDesignHeight);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    mScroll = new QScrollBar(Qt::Vertical, this);
    mScroll->setObjectName(QStringLiteral("xScroll"));
    mScroll->setGeometry(kDesignWidth - kScrollWidth, 0, kScrollWidth, kDesignHeight);
    mScroll->setTracking(true);
    mScroll->setRange(0, 0);
    connect(mScroll, &QScrollBar::valueChanged, this, [this] { AdjustPositioning(); });
}

void ViewSummary::RecreateSummarySoon()
{
    if (mRebuildPending)
        return;
    mRebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        if (mRebuildPending)
            RecreateSummary();
    });
}

void ViewSummary::RecreateSummary()
{
    mRebuildPending = false;
    ++mRebuilds;
    if (GlobalMethods::DebuggingEnabledQOZ())
        qCDebug(lcStackhaven) << "ViewSummary.RecreateSummary";
    const int kept = mScroll->value();
    for (const QPointer<ContainerQOZ>& pane : std::as_const(mPanes)) {
        if (!pane)
            continue;
        // Closing a chart stops its worker; the pane goes once control returns to the event loop.
        if (auto* chart = qobject_cast<ViewSummary_Chart*>(pane.data()))
            chart->KillThread();
        pane->hide();
        pane->deleteLater();
    }
    mPanes.clear();

    const QStringList providers = CorePreferences::GetPrefsStrArrayValue(QStringLiteral("SummaryProviders"));
    const int paneWidth = width() - kScrollWidth;
    auto* header = new ViewSummary_Header(this);
    header->setGeometry(0, 0, paneWidth, header->height());
    header->show();
    mPanes.append(header);
    int y = header->height();
    for (const QString& provider : providers) {
        ContainerQOZ* pane = nullptr;
        if (provider == QLatin1String("kSpecialKeyLibraryValues")) {
            auto* values = new ViewSummary_TotalValues(mHost, this);
            values->setGeometry(0, y, paneWidth, values->height());
            values->CreateChart();
            pane = values;
        } else {
            auto* chart = new ViewSummary_Chart(mHost, this);
            chart->setGeometry(0, y, paneWidth, chart->height());
            chart->CreateChart(provider);
            pane = chart;
        }
        pane->show();
        mPanes.append(pane);
        y += pane->height();
    }
    mScroll->raise();
    SetupScrollbar();
    const QSignalBlocker quiet(mScroll);
    mScroll->setValue(std::min(std::max(kept, 0), mScroll->maximum()));
    AdjustPositioning();
}

void ViewSummary::SetupScrollbar()
{
    mScroll->setGeometry(width() - kScrollWidth, 0, kScrollWidth, height());
    int total = 0;
    for (const QPointer<ContainerQOZ>& pane : std::as_const(mPanes))
        if (pane)
            total += pane->height();
    if (mPanes.isEmpty()) {
        mScroll->setSingleStep(0);
        mScroll->setPageStep(0);
        mScroll->setRange(0, 0);
        return;
    }
    mScroll->setSingleStep(mPanes.first() ? mPanes.first()->height() : 0);
    mScroll->setPageStep(height());
    // A value above the new maximum comes down to it; the panes follow through valueChanged.
    mScroll->setRange(0, std::max(0, total - height()));
}

void ViewSummary::AdjustPositioning()
{
    int top = -mScroll->value();
    for (const QPointer<ContainerQOZ>& pane : std::as_const(mPanes)) {
        if (!pane)
            continue;
        pane->move(0, top);
        top += pane->height();
    }
}

void ViewSummary::HandleWheel(qint64 x, qint64 y, qint64 deltaX, qint64 deltaY)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    Q_UNUSED(deltaX)
    const double wanted = double(mScroll->value()) + double(deltaY) * mScroll->singleStep();
    const double clamped = std::min(std::max(wanted, 0.0), double(mScroll->maximum()));
    mScroll->setValue(static_cast<int>(std::trunc(clamped)));
}

void ViewSummary::wheelEvent(QWheelEvent* event)
{
    // One notch (120 eighths of a degree) is one line; turning toward the user scrolls down.
    const int notches = -event->angleDelta().y() / 120;
    if (notches != 0)
        HandleWheel(qint64(event->position().x()), qint64(event->position().y()), 0, notches);
    event->accept();
}

void ViewSummary::Resized()
{
    SetupScrollbar();
    for (const QPointer<ContainerQOZ>& pane : std::as_const(mPanes))
        if (pane)
            pane->resize(width() - kScrollWidth, pane->height());
}

void ViewSummary::Resizing()
{
    Resized();
}
