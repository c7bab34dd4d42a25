#pragma once

#include "PrintComposer.h"

#include <QPainter>
#include <QPicture>
#include <QString>

#include <memory>

class QPaintDevice;

// The pages of a print laid out once and kept outside memory, a recording of each in a folder of
// its own, to be sent on in any order and number: the copies and the reversed order a printer
// that makes neither itself (a PDF file) was asked for. Only the page being laid out, or the one
// being sent, is held in memory, whatever pictures the pages hold.
class PrintPageRecording : public PrintTarget
{
public:
    // sameAs gives the size and resolution the pages are laid out at (the printer), so that fonts
    // measure and lines break as they would on it; folder holds the recordings and outlives this.
    PrintPageRecording(const QPaintDevice& sameAs, qint64 pageWidth, qint64 pageHeight,
                       const QString& folder);
    ~PrintPageRecording() override;

    QPainter& Graphics() override;
    qint64 PageWidth() const override { return mPageWidth; }
    qint64 PageHeight() const override { return mPageHeight; }
    void NewPage() override;

    // Keeps the last page. False, with the reason, when a page could not be kept.
    bool Finish(QString& reason);
    // How many pages were kept.
    qint64 Pages() const { return mPages; }
    // Sends the kept pages to the target: every page once per copy, in order or last first,
    // and with collate all pages of a copy before the next copy, else each page copies times
    // over. False, with the reason, when a page cannot be read back.
    bool SendTo(PrintTarget& target, int copies, bool collate, bool lastFirst, QString& reason) const;

private:
    QString pagePath(qint64 page) const;
    void keepPage();

    const QPaintDevice& mSameAs;
    qint64 mPageWidth;
    qint64 mPageHeight;
    QString mFolder;
    std::unique_ptr<QPicture> mPicture;
    QPainter mPainter;
    // Pages kept, and whether the current one was drawn on.
    qint64 mPages = 0;
    bool mDrawn = false;
    QString mFailure;
};
