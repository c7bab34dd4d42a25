#pragma once

#include <memory>

class TK3Record;

// What the online lookup window needs of a library window: its Create command hands a found
// record to the first visible library window, which opens a new item editor on it. The library
// window implements it.
class WebFinderHost
{
public:
    virtual ~WebFinderHost() = default;

    // Opens a new item editor of this library on the copy, counted as changed from the start; the
    // item enters the library only when the user saves it. loadArtwork: the editor downloads the
    // picture at the copy's artwork address itself.
    virtual void WebFinderCreateItem(const std::shared_ptr<TK3Record>& copy, bool loadArtwork) = 0;
};
