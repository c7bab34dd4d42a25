#include "PrintPageFilter.h"

#include <QPaintDevice>
#include <QPaintEngine>

#include <iterator>
#include <limits>

namespace {

// Takes every drawing call and keeps nothing.
class DiscardingEngine : public QPaintEngine
{
public:
    DiscardingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    Type type() const override { return QPaintEngine::User; }
};

// A page that is laid out but not printed: the printed pages' size and resolution, so that fonts
// measure and lines break as they do there.
class SkippedPage : public QPaintDevice
{
public:
    explicit SkippedPage(const QPaintDevice& sameAs)
    {
        mMetrics[PdmWidth] = sameAs.width();
        mMetrics[PdmHeight] = sameAs.height();
        mMetrics[PdmWidthMM] = sameAs.widthMM();
        mMetrics[PdmHeightMM] = sameAs.heightMM();
        mMetrics[PdmNumColors] = sameAs.colorCount();
        mMetrics[PdmDepth] = sameAs.depth();
        mMetrics[PdmDpiX] = sameAs.logicalDpiX();
        mMetrics[PdmDpiY] = sameAs.logicalDpiY();
        mMetrics[PdmPhysicalDpiX] = sameAs.physicalDpiX();
        mMetrics[PdmPhysicalDpiY] = sameAs.physicalDpiY();
        mMetrics[PdmDevicePixelRatio] = int(sameAs.devicePixelRatio());
        mMetrics[PdmDevicePixelRatioScaled] = int(sameAs.devicePixelRatio() * devicePixelRatioFScale());
    }
    ~SkippedPage() override = default;
    QPaintEngine* paintEngine() const override { return &mEngine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        return metric >= 0 && metric < int(std::size(mMetrics)) ? mMetrics[metric] : 0;
    }

private:
    int mMetrics[PdmDevicePixelRatioScaled + 1] = {};
    mutable DiscardingEngine mEngine;
};

} // namespace

PrintPageFilter::PrintPageFilter(PrintTarget& pages, const QPaintDevice& sameAs, const QPageRanges& chosen,
                                 bool followsPrintedPages)
    : mPages(pages)
    , mChosen(chosen)
    , mSkipped(std::make_unique<SkippedPage>(sameAs))
    , mFollowsPrintedPages(followsPrintedPages)
{
    mSkippedPainter.begin(mSkipped.get());
}

PrintPageFilter::~PrintPageFilter()
{
    mSkippedPainter.end();
}

bool PrintPageFilter::Chosen(qint64 page) const
{
    return mChosen.isEmpty() || (page <= std::numeric_limits<int>::max() && mChosen.contains(int(page)));
}

bool PrintPageFilter::passed(qint64 page) const
{
    return !mPassNone && Chosen(page);
}

bool PrintPageFilter::PastLastChosenPage() const
{
    return !mChosen.isEmpty() && mPage > mChosen.lastPage();
}

bool PrintPageFilter::AtLastChosenPage() const
{
    return !mChosen.isEmpty() && mPage >= mChosen.lastPage();
}

bool PrintPageFilter::Done() const
{
    return PastLastChosenPage() || mPages.Done();
}

QPainter& PrintPageFilter::Graphics()
{
    if (!passed(mPage))
        return mSkippedPainter;
    // A page is left only once something was drawn on it, so a chosen page asked for is printed.
    if (!mPassedThisPage) {
        mPassedThisPage = true;
        // The pages target is on its first page until a chosen page was printed there.
        if (mPassed > 0 || mFollowsPrintedPages)
            mPages.NewPage();
        ++mPassed;
    }
    return mPages.Graphics();
}

qint64 PrintPageFilter::PageWidth() const
{
    return mPages.PageWidth();
}

qint64 PrintPageFilter::PageHeight() const
{
    return mPages.PageHeight();
}

void PrintPageFilter::NewPage()
{
    ++mPage;
    mPassedThisPage = false;
    if (mPageBegins)
        mPageBegins(mPage);
}

void PrintPageFilter::StartAt(qint64 page)
{
    mPage = page;
    mPassedThisPage = false;
}

void PrintPageFilter::Placed(Element element, const QRect& frame, const QString& text)
{
    if (passed(mPage))
        mPages.Placed(element, frame, text);
}
