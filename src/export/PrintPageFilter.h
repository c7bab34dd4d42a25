#pragma once

#include "PrintComposer.h"

#include <QPageRanges>
#include <QPainter>

#include <functional>
#include <memory>

class QPaintDevice;

// Passes the pages a user chose in the printer dialog on to the pages target, and lays the other
// pages out on a device of the same size and resolution that keeps nothing: the chosen pages come
// out exactly as in a print of every page, and no other page reaches the paper.
class PrintPageFilter : public PrintTarget
{
public:
    // sameAs gives the size and resolution of the printed pages (the printer); no chosen pages
    // means every page. With followsPrintedPages the pages target holds pages already: the first
    // page passed goes on a new page after them.
    PrintPageFilter(PrintTarget& pages, const QPaintDevice& sameAs, const QPageRanges& chosen,
                    bool followsPrintedPages = false);
    ~PrintPageFilter() override;

    QPainter& Graphics() override;
    qint64 PageWidth() const override;
    qint64 PageHeight() const override;
    void NewPage() override;
    void Placed(Element element, const QRect& frame, const QString& text) override;
    // Past the last chosen page, or the pages target failed.
    bool Done() const override;
    // Whether the page being laid out is passed on.
    bool Keeps() const override { return passed(mPage); }

    // The number of the page being laid out, from 1.
    qint64 Page() const { return mPage; }
    // Whether the page is one of those chosen.
    bool Chosen(qint64 page) const;
    // Whether the page being laid out comes after the last chosen one: nothing more is printed.
    bool PastLastChosenPage() const;
    // Whether the page being laid out is the last chosen one, or one after it.
    bool AtLastChosenPage() const;
    // How many pages went to the pages target.
    qint64 PagesPassed() const { return mPassed; }

    // The layout goes on at the page of this number, none of it passed yet: a layout taken up
    // again from where it stood once.
    void StartAt(qint64 page);
    // Passes no page at all, chosen or not: a layout that only learns where its pages begin.
    void PassNone() { mPassNone = true; }
    // Called as each page after the first begins, with its number, before anything is drawn on it
    // or it is passed.
    void OnPageBegins(std::function<void(qint64 page)> begins) { mPageBegins = std::move(begins); }

private:
    bool passed(qint64 page) const;

    PrintTarget& mPages;
    QPageRanges mChosen;
    std::unique_ptr<QPaintDevice> mSkipped;
    QPainter mSkippedPainter;
    std::function<void(qint64)> mPageBegins;
    qint64 mPage = 1;
    qint64 mPassed = 0;
    bool mPassedThisPage = false;
    bool mFollowsPrintedPages = false;
    bool mPassNone = false;
};
