#include "PrintPageRecording.h"

#include <QDir>
#include <QPaintDevice>

#include <algorithm>

namespace {

// A recording with the metrics of the printed page: text laid out on it measures as on the page,
// and plays back there the same.
class PageRecording : public QPicture
{
public:
    explicit PageRecording(const QPaintDevice& sameAs)
        : mSameAs(sameAs)
    {
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return mSameAs.width();
        case PdmHeight:
            return mSameAs.height();
        case PdmWidthMM:
            return mSameAs.widthMM();
        case PdmHeightMM:
            return mSameAs.heightMM();
        case PdmDpiX:
            return mSameAs.logicalDpiX();
        case PdmDpiY:
            return mSameAs.logicalDpiY();
        case PdmPhysicalDpiX:
            return mSameAs.physicalDpiX();
        case PdmPhysicalDpiY:
            return mSameAs.physicalDpiY();
        default:
            return QPicture::metric(metric);
        }
    }

private:
    const QPaintDevice& mSameAs;
};

} // namespace

PrintPageRecording::PrintPageRecording(const QPaintDevice& sameAs, qint64 pageWidth, qint64 pageHeight,
                                       const QString& folder)
    : mSameAs(sameAs)
    , mPageWidth(pageWidth)
    , mPageHeight(pageHeight)
    , mFolder(folder)
    , mPicture(std::make_unique<PageRecording>(sameAs))
{
    mPainter.begin(mPicture.get());
}

PrintPageRecording::~PrintPageRecording()
{
    if (mPainter.isActive())
        mPainter.end();
}

QString PrintPageRecording::pagePath(qint64 page) const
{
    return QDir(mFolder).filePath(QStringLiteral("page-%1.pic").arg(page));
}

QPainter& PrintPageRecording::Graphics()
{
    mDrawn = true;
    return mPainter;
}

void PrintPageRecording::keepPage()
{
    mPainter.end();
    if (mFailure.isEmpty() && !mPicture->save(pagePath(mPages)))
        mFailure = QStringLiteral("A printed page could not be kept in the temporary folder.");
    ++mPages;
    mDrawn = false;
    mPicture = std::make_unique<PageRecording>(mSameAs);
    mPainter.begin(mPicture.get());
}

void PrintPageRecording::NewPage()
{
    keepPage();
}

bool PrintPageRecording::Finish(QString& reason)
{
    // A page asked for is kept even when nothing was drawn on it; an untouched last one is none.
    if (mDrawn)
        keepPage();
    mPainter.end();
    reason = mFailure;
    return mFailure.isEmpty();
}

bool PrintPageRecording::SendTo(PrintTarget& target, int copies, bool collate, bool lastFirst,
                                QString& reason) const
{
    copies = std::max(copies, 1);
    const qint64 total = mPages * copies;
    QPicture page;
    qint64 loaded = -1;
    for (qint64 sent = 0; sent < total; ++sent) {
        const qint64 step = collate ? sent % mPages : sent / copies;
        const qint64 index = lastFirst ? mPages - 1 - step : step;
        // Each copy of a page not collated follows the last: read once for them all.
        if (index != loaded) {
            if (!page.load(pagePath(index))) {
                reason = QStringLiteral("A printed page could not be read back from the temporary folder.");
                return false;
            }
            loaded = index;
        }
        if (sent > 0)
            target.NewPage();
        QPainter& graphics = target.Graphics();
        // A printer that could not be opened takes nothing: the pages are not read for it.
        if (!graphics.isActive())
            return true;
        graphics.drawPicture(0, 0, page);
    }
    return true;
}
