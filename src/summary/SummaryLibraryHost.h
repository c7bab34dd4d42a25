#pragma once

class LibraryContents;

// What the summary panes read of their library: its items, through the library window that shows
// the summary. The library window implements it.
class SummaryLibraryHost
{
public:
    virtual ~SummaryLibraryHost() = default;
    // The library whose items the summary describes; null while there is none.
    virtual const LibraryContents* SummaryContents() const = 0;
};
