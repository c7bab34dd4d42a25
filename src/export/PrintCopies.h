#pragma once

#include "LibraryContents.h"
#include "PrintComposer.h"

#include <QList>
#include <QPageRanges>

class QPaintDevice;

// A print of copies, or last page first, on a printer that makes neither itself (a PDF file).
// Nothing drawn is kept: while the print is laid out, it notes where each page began (the item
// laid out then, and the layout's place at that item's start or, for a page that begins inside its
// fields, just before the page began), and a page printed again is laid out afresh from its note.
// So each page comes out as in the print of one copy in order, at the cost of laying that page out.
class PrintCopies
{
public:
    struct Result {
        // Pages sent to the printer, every copy counted.
        qint64 pagesPrinted = 0;
        // Pages of the print as laid out, up to where the layout stopped: all of them when no
        // chosen page was reached.
        qint64 pagesLaidOut = 0;
    };

    // Lays the items out onto printer, whose size and resolution sameAs gives: the chosen pages
    // (none: every page), copies times, all pages of a copy before the next with collate, else
    // each page copies times over, first to last or last first. One copy in order is one run of
    // the layout.
    static Result Print(PrintTarget& printer, const QPaintDevice& sameAs, const PrintOptions& options,
                        double horizontalScale, double verticalScale, const LibraryContents* library,
                        const QList<LibraryContents::ItemPtr>& items, const QPageRanges& chosen, int copies,
                        bool collate, bool lastFirst);
};
