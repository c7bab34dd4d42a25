#include "PrintCopies.h"

#include "PrintPageFilter.h"
#include "TK3Record.h"

#include <QMap>

#include <algorithm>
#include <limits>

namespace {

// Where a page began: the item being laid out then, the number of the page the layout stood on,
// and where in the item it stood (at the item's start, or just before the page inside it began).
struct PageNote {
    qsizetype item = 0;
    qint64 page = 1;
    PrintComposer::Place place;
};

PrintComposer::Place itemStart(PrintComposer& composer)
{
    PrintComposer::Place place;
    place.state = composer.TakeState();
    return place;
}

QPageRanges onePage(qint64 page)
{
    QPageRanges pages;
    pages.addPage(int(std::min<qint64>(page, std::numeric_limits<int>::max())));
    return pages;
}

class CopiesRun
{
public:
    CopiesRun(PrintTarget& printer, const QPaintDevice& sameAs, const PrintOptions& options, double horizontalScale,
              double verticalScale, const LibraryContents* library, const QList<LibraryContents::ItemPtr>& items)
        : mPrinter(printer)
        , mSameAs(sameAs)
        , mOptions(options)
        , mHScale(horizontalScale)
        , mVScale(verticalScale)
        , mLibrary(library)
        , mItems(items)
    {
    }

    PrintComposer Composer(PrintTarget& pages) const { return PrintComposer(pages, mOptions, mHScale, mVScale, mLibrary); }

    // The layout of the first run: the others lay its long lines out no more, nor read the
    // values it noted pages in again.
    void SetFirstRun(const PrintComposer& first) { mFirst = &first; }

    // Lays the items out from the one at from until the pages wanted are done; with current, the
    // note of each item's start is kept there as the item is laid out.
    void LayOut(PrintPageFilter& pages, PrintComposer& composer, qsizetype from, PageNote* current) const
    {
        for (qsizetype i = from; i < mItems.size(); ++i) {
            // A full page takes nothing more: once it is the last page wanted, the print is done.
            if (pages.Done() || (composer.BreakPending() && pages.AtLastChosenPage()))
                break;
            if (current)
                *current = {i, pages.Page(), itemStart(composer)};
            composer.PrintItem(*mItems.at(i));
        }
    }

    // Prints the chosen pages once more, laid out from the note of the first of them, after the
    // pages the printer holds. printedBefore: whether it holds any.
    qint64 PrintFrom(const PageNote& note, const QPageRanges& chosen, bool printedBefore) const
    {
        if (mPrinter.Done())
            return 0;
        PrintPageFilter pages(mPrinter, mSameAs, chosen, printedBefore);
        PrintComposer composer = Composer(pages);
        if (mFirst)
            composer.ShareLayoutsOf(*mFirst);
        pages.StartAt(note.page);
        if (note.place.at == PrintComposer::Place::At::ItemStart) {
            composer.RestoreState(note.place.state);
            LayOut(pages, composer, note.item, nullptr);
        } else {
            // Inside the item: it goes on from where the page began, then the next items follow.
            composer.PrintItem(*mItems.at(note.item), &note.place);
            LayOut(pages, composer, note.item + 1, nullptr);
        }
        return pages.PagesPassed();
    }

private:
    PrintTarget& mPrinter;
    const QPaintDevice& mSameAs;
    const PrintOptions& mOptions;
    double mHScale;
    double mVScale;
    const LibraryContents* mLibrary;
    const QList<LibraryContents::ItemPtr>& mItems;
    const PrintComposer* mFirst = nullptr;
};

} // namespace

PrintCopies::Result PrintCopies::Print(PrintTarget& printer, const QPaintDevice& sameAs, const PrintOptions& options,
                                       double horizontalScale, double verticalScale, const LibraryContents* library,
                                       const QList<LibraryContents::ItemPtr>& items, const QPageRanges& chosen,
                                       int copies, bool collate, bool lastFirst)
{
    copies = std::max(copies, 1);
    CopiesRun run(printer, sameAs, options, horizontalScale, verticalScale, library, items);
    PrintPageFilter pages(printer, sameAs, chosen);
    PrintComposer composer = run.Composer(pages);
    run.SetFirstRun(composer);
    if (copies == 1 && !lastFirst) {
        run.LayOut(pages, composer, 0, nullptr);
        return {pages.PagesPassed(), composer.PagesUsed()};
    }

    // The notes of the pages that are printed again: each chosen page last first or not collated,
    // the first chosen page collated.
    const qint64 firstChosen = chosen.isEmpty() ? 1 : chosen.firstPage();
    const auto noted = [&](qint64 page) { return pages.Chosen(page) && (lastFirst || !collate || page == firstChosen); };
    QMap<qint64, PageNote> notes;
    PageNote current;
    qint64 printedAgain = 0;
    // Not collated, in order: each page is printed the copies asked as soon as it is done, before
    // anything of the next page reaches the printer.
    const bool eachPageOver = !collate && !lastFirst && copies > 1;
    const auto printCopiesOf = [&](qint64 page) {
        const auto note = notes.constFind(page);
        if (note == notes.cend())
            return;
        for (int copy = 1; copy < copies; ++copy)
            printedAgain += run.PrintFrom(*note, onePage(page), true);
        notes.erase(note);
    };
    // A page that begins inside an item's fields is noted where it begins, so that printing it
    // again lays out that page and not the part of the item before it.
    composer.OnPageBreak([&](const PrintComposer::Place& place) {
        if (place.at != PrintComposer::Place::At::ItemStart) {
            current.page = pages.Page();
            current.place = place;
        }
    });
    pages.OnPageBegins([&](qint64 page) {
        if (eachPageOver && pages.Chosen(page - 1))
            printCopiesOf(page - 1);
        if (noted(page))
            notes.insert(page, current);
    });
    // Last first, the first run lays the pages out and prints none of them.
    if (lastFirst)
        pages.PassNone();
    // The first page begins with the first item.
    if (!items.isEmpty() && noted(1))
        notes.insert(1, {0, 1, itemStart(composer)});
    run.LayOut(pages, composer, 0, &current);
    const qint64 laidOut = composer.PagesUsed();

    if (eachPageOver) {
        if (laidOut > 0 && !pages.PastLastChosenPage() && pages.Chosen(laidOut))
            printCopiesOf(laidOut);
    } else if (!lastFirst) {
        if (pages.PagesPassed() > 0 && notes.contains(firstChosen)) {
            for (int copy = 1; copy < copies; ++copy)
                printedAgain += run.PrintFrom(notes.value(firstChosen), chosen, true);
        }
    } else {
        QList<qint64> order = notes.keys();
        std::reverse(order.begin(), order.end());
        const int rounds = collate ? copies : 1;
        const int each = collate ? 1 : copies;
        for (int round = 0; round < rounds; ++round) {
            for (const qint64 page : std::as_const(order)) {
                for (int copy = 0; copy < each; ++copy)
                    printedAgain += run.PrintFrom(notes.value(page), onePage(page), printedAgain > 0);
            }
        }
    }
    return {pages.PagesPassed() + printedAgain, laidOut};
}
