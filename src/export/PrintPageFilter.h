#pragma once

#include "PrintComposer.h"

#include <QPageRanges>
#include <QPainter>

#include <memory>

class QPaintDevice;

// Passes the pages a user chose in the printer dialog on to the pages target, and lays the other
// pages out on a device of the same size and resolution that keeps nothing: the chosen pages come
// out exactly as in a print of every page, and no other page reaches the paper.
class PrintPageFilter : public PrintTarget
{
public:
    // sameAs gives the size and resolution of the printed pages (the printer); no chosen pages
    // means every page.
    PrintPageFilter(PrintTarget& pages, const QPaintDevice& sameAs, const QPageRanges& chosen);
    ~PrintPageFilter() override;

    QPainter& Graphics() override;
    qint64 PageWidth() const override;
    qint64 PageHeight() const override;
    void NewPage() override;
    void Placed(Element element, const QRect& frame, const QString& text) override;

    // The number of the page being laid out, from 1.
    qint64 Page() const { return mPage; }
    // Whether the page being laid out comes after the last chosen one: nothing more is printed.
    bool PastLastChosenPage() const;
    // How many pages went to the pages target.
    qint64 PagesPassed() const { return mPassed; }

private:
    bool chosen(qint64 page) const;

    PrintTarget& mPages;
    QPageRanges mChosen;
    std::unique_ptr<QPaintDevice> mSkipped;
    QPainter mSkippedPainter;
    qint64 mPage = 1;
    qint64 mPassed = 0;
    bool mPassedThisPage = false;
};
