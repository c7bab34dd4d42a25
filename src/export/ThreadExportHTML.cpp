#include "ThreadExportHTML.h"

#include "Engine.h"
#include "ExportHTMLTemplateFileParts.h"
#include "ExportSnapshot.h"
#include "FolderItemExtension.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"
#include "UniversalExtension.h"
#include "XMLCoding.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QPainter>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif
#include <optional>

namespace {

const QLatin1StringView kMainPrefix("[TKMain:");
const QLatin1StringView kItemPrefix("[TKItem:");

// The largest side of an item picture: settings come from a file anyone may have written.
constexpr qint64 kMaxPictureSide = 4096;

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The position of the first tag at or after from, letter case ignored; -1 when there is none.
// Tags begin with "[": the search runs from one "[" to the next, and compares ASCII letters
// without case, which the pages' many searches need to be quick. A tag with other characters
// is searched for the slow way.
qsizetype findTag(QStringView text, QStringView tag, qsizetype from = 0)
{
    if (tag.isEmpty() || tag.front() != u'[' || !isAscii(tag))
        return text.indexOf(tag, from, Qt::CaseInsensitive);
    const qsizetype last = text.size() - tag.size();
    for (qsizetype pos = text.indexOf(u'[', from); pos >= 0 && pos <= last; pos = text.indexOf(u'[', pos + 1)) {
        qsizetype i = 1;
        for (; i < tag.size(); ++i) {
            const char16_t a = text[pos + i].unicode();
            const char16_t b = tag[i].unicode();
            if (a == b)
                continue;
            const char16_t la = (a >= u'A' && a <= u'Z') ? char16_t(a + 32) : a;
            const char16_t lb = (b >= u'A' && b <= u'Z') ? char16_t(b + 32) : b;
            if (la != lb)
                break;
        }
        if (i == tag.size())
            return pos;
    }
    return -1;
}

// Replaces, in one pass from left to right, every tag "prefix key ]" whose key value() answers;
// a tag it answers with nothing stays as written. Keys compare without letter case, and value()
// is asked once per key, with the key as written in its first tag. A prefix without a "]" before
// the next prefix (or the end) is no tag.
template <typename ValueFunction>
QString replaceTags(const QString& text, QLatin1StringView prefix, ValueFunction value)
{
    const QString prefixText = QString(prefix);
    qsizetype pos = findTag(text, prefixText);
    if (pos < 0)
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 2);
    // A page holds a handful of keys: a short list beats a hash.
    QVarLengthArray<std::pair<QString, std::optional<QString>>, 16> values;
    qsizetype copied = 0;
    while (pos >= 0) {
        const qsizetype start = pos + prefix.size();
        const qsizetype next = findTag(text, prefixText, start);
        const qsizetype end = next < 0 ? text.size() : next;
        const qsizetype close = text.indexOf(u']', start);
        if (close >= 0 && close < end) {
            const QStringView key = QStringView(text).mid(start, close - start);
            const std::optional<QString>* found = nullptr;
            for (const auto& entry : values) {
                if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
                    found = &entry.second;
                    break;
                }
            }
            if (!found) {
                values.append({key.toString(), value(key.toString())});
                found = &values.back().second;
            }
            if (found->has_value()) {
                out.append(QStringView(text).mid(copied, pos - copied));
                out.append(**found);
                copied = close + 1;
            }
        }
        pos = next;
    }
    out.append(QStringView(text).mid(copied));
    return out;
}

// A rating as R is written: no trailing zeros, no decimal point for whole numbers.
QString ratingText(double rating)
{
    if (rating == 0 || !std::isfinite(rating))
        return QStringLiteral("0");
    QString text = QString::number(rating, 'f', 6);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// The item's display picture centred in a transparent box of that size, fully opaque wherever the
// picture lies.
QImage renderInBox(const TK3Record& item, qint64 boxWidth, qint64 boxHeight)
{
    const int width = int(std::clamp<qint64>(boxWidth, 1, kMaxPictureSide));
    const int height = int(std::clamp<qint64>(boxHeight, 1, kMaxPictureSide));
    QImage canvas(width, height, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    const QImage picture = item.GetItemImageForDisplay(false, width, height, 0, false);
    if (picture.isNull())
        return canvas;
    const QRectF area((width - picture.width()) / 2.0, (height - picture.height()) / 2.0, picture.width(),
                      picture.height());
    {
        QPainter painter(&canvas);
        painter.drawImage(area.topLeft(), picture);
    }
    const QRect opaque = area.toAlignedRect().intersected(canvas.rect());
    for (int y = opaque.top(); y <= opaque.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = opaque.left(); x <= opaque.right(); ++x)
            line[x] |= 0xFF000000u;
    }
    return canvas;
}

// Writes a page or a picture into the gallery folder this run has just made, as a new file: a
// temporary file and a rename per file would cost more than the file itself, and nothing of the
// user's is replaced here. An entry of that name that came with the template (a file or a link)
// goes first, so that a link can never lead the write out of the gallery: the file is made only
// where nothing is (O_EXCL follows no link). On failure, detail says why.
bool writeNewFile(const FolderItem& file, const QByteArray& bytes, QString& detail)
{
    detail.clear();
    if (file.isNull()) {
        detail = FolderItemExtension::RetrieveFolderItemErrMsg(FolderItem::InvalidName, false);
        return false;
    }
#ifdef Q_OS_UNIX
    // One open, one write and one close a file: tens of thousands of pages are written.
    const QByteArray path = QFile::encodeName(file.path());
    const auto openNew = [&path] { return ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); };
    int fd = openNew();
    int error = fd < 0 ? errno : 0;
    if (error == EEXIST && (file.isSymLink() || file.isFile())) {
        if (const qint64 removed = file.remove()) {
            detail = FolderItemExtension::RetrieveFolderItemErrMsg(removed, false);
            return false;
        }
        fd = openNew();
        error = fd < 0 ? errno : 0;
    }
    for (qsizetype written = 0; fd >= 0 && !error && written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0)
            written += n;
        else if (n < 0 && errno != EINTR)
            error = errno;
        else if (n == 0)
            error = EIO;
    }
    if (fd >= 0 && ::close(fd) != 0 && !error)
        error = errno;
    if (error) {
        detail = FolderItemExtension::RetrieveFolderItemErrMsg(FolderItem::errorNumberFromErrno(error), false)
            + QStringLiteral(" ") + qt_error_string(error);
        return false;
    }
    return true;
#else
    QFile out(file.path());
    errno = 0;
    bool opened = out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (!opened && (file.isSymLink() || file.isFile())) {
        if (const qint64 error = file.remove()) {
            detail = FolderItemExtension::RetrieveFolderItemErrMsg(error, false);
            return false;
        }
        errno = 0;
        opened = out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    if (!opened || out.write(bytes) != bytes.size() || !out.flush()) {
        const qint64 error = errno ? FolderItem::errorNumberFromErrno(errno) : qint64(FolderItem::AccessDenied);
        detail = FolderItemExtension::RetrieveFolderItemErrMsg(error, false) + QStringLiteral(" ") + out.errorString();
        out.close();
        return false;
    }
    out.close();
    return true;
#endif
}

bool savePNG(const QImage& image, const FolderItem& file)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (file.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    QString detail;
    return writeNewFile(file, bytes, detail);
}

void parsePageImages(const TK3Record& item, const ExportHTMLTemplateFile& page, bool wantRegular, bool wantLarge,
                     QImage& regular, QImage& large, ThreadExportHTML::ItemPageEntry& entry)
{
    // A picture the page has no tag for is dropped, so it is not drawn at all.
    regular = wantRegular ? renderInBox(item, page.SettingsCoverWidth, page.SettingsCoverHeight) : QImage();
    large = wantLarge ? renderInBox(item, page.SettingsBigCoverWidth, page.SettingsBigCoverHeight) : QImage();
    entry.hasregularimage = !regular.isNull();
    if (entry.hasregularimage) {
        entry.regularwidth = regular.width();
        entry.regularheight = regular.height();
    }
    entry.haslargeimage = !large.isNull();
    if (entry.haslargeimage) {
        entry.largewidth = large.width();
        entry.largeheight = large.height();
    }
}

// Writes the pages a run makes, in the order they come, on a thread of its own: the run fills
// the next pages while the file system makes the last ones. After a page that cannot be written
// nothing more is written, so the gallery holds what a run writing one page after the other would
// have left; a few pages at most wait, so the pages' text is never held for long.
class PageWriter
{
public:
    // save(file, text, detail) writes one page; on failure the message is the page's headline
    // with the detail below it.
    using Save = std::function<bool(const FolderItem&, const QString&, QString&)>;

    explicit PageWriter(Save save)
        : mSave(std::move(save)),
          mThread([this] { run(); })
    {
    }
    ~PageWriter()
    {
        QString ignored;
        finish(ignored);
    }
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    // Queues a page; false once a page could not be written (this one is then dropped).
    bool add(const FolderItem& file, QString text, QString headline)
    {
        std::unique_lock lock(mMutex);
        mRoom.wait(lock, [this] { return mPages.size() < kQueued || mFailed; });
        if (mFailed)
            return false;
        mPages.push_back({file, std::move(text), std::move(headline)});
        mWork.notify_one();
        return true;
    }
    // Waits until every queued page is written; false with the message when one was not.
    bool finish(QString& message)
    {
        {
            std::unique_lock lock(mMutex);
            if (mThread.joinable()) {
                mClosing = true;
                mWork.notify_one();
            }
        }
        if (mThread.joinable())
            mThread.join();
        message = mMessage;
        return !mFailed;
    }

private:
    struct Page {
        FolderItem file;
        QString text;
        QString headline;
    };
    static constexpr size_t kQueued = 64;

    void run()
    {
        QString detail;
        for (;;) {
            Page page;
            {
                std::unique_lock lock(mMutex);
                mWork.wait(lock, [this] { return !mPages.empty() || mClosing; });
                if (mPages.empty())
                    return;
                page = std::move(mPages.front());
                mPages.pop_front();
                mRoom.notify_one();
            }
            if (mSave(page.file, page.text, detail))
                continue;
            const QString lineEnd = FolderItemExtension::LineEndQOZ();
            std::unique_lock lock(mMutex);
            mFailed = true;
            mMessage = page.headline + (detail.isEmpty() ? QString() : lineEnd + lineEnd + detail);
            mPages.clear();
            mRoom.notify_all();
            return;
        }
    }

    Save mSave;
    std::mutex mMutex;
    std::condition_variable mWork;
    std::condition_variable mRoom;
    std::deque<Page> mPages;
    bool mClosing = false;
    bool mFailed = false;
    QString mMessage;
    std::thread mThread; // last: it starts once everything above is made
};

bool hasTag(const QString& text, QLatin1StringView tag)
{
    return text.contains(tag, Qt::CaseInsensitive);
}

// The page's conditional blocks, in the order they are resolved.
constexpr qsizetype kBlockCount = 17;
constexpr const char* kBlockNames[kBlockCount] = {
    "IfPrevPage",          "IfNextPage",           "IfBookPage",       "IfElectronicsPage",
    "IfMiscellaneousPage", "IfMoviePage",          "IfMusicPage",      "IfSoftwarePage",
    "IfVideoGamePage",     "IfThisIsIndexPage",    "IfThisIsBookPage", "IfThisIsElectronicsPage",
    "IfThisIsMiscellaneousPage", "IfThisIsMoviePage", "IfThisIsMusicPage", "IfThisIsSoftwarePage",
    "IfThisIsVideoGamePage"};

// Whether the bracketed text equals the name, ASCII letters compared without case (as findTag
// compares them).
template <typename Name>
bool sameTagName(QStringView text, Name name)
{
    if (text.size() != name.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t a = text[i].unicode();
        char16_t b = name[i].unicode();
        if (a >= u'A' && a <= u'Z')
            a = char16_t(a + 32);
        if (b >= u'A' && b <= u'Z')
            b = char16_t(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

// Whether the bracketed text is the tag, compared as findTag compares.
bool sameTag(QStringView bracketed, QStringView tag)
{
    if (isAscii(tag))
        return sameTagName(bracketed, tag);
    return bracketed.size() == tag.size() && bracketed.compare(tag, Qt::CaseInsensitive) == 0;
}

using Piece = ThreadExportHTML::PreparedPart::Piece;
enum : int { kPlain = -1, kElse = 2 * kBlockCount, kMainTag, kItemTag, kOpenBracket, kCloseBracket };

// What a bracketed piece "[name]" of a page is: a block's opening (its index) or closing tag
// (kBlockCount + index), [ELSE], a page or an item tag, or kPlain; letters compared as findTag
// compares them.
int tagOf(QStringView bracketed)
{
    static const QLatin1StringView elseTag("[ELSE]");
    static const QLatin1StringView mainPrefix("[TKMain:");
    static const QLatin1StringView itemPrefix("[TKItem:");
    const QStringView name = bracketed.mid(1, bracketed.size() - 2);
    if (name.size() > 1 && name.front() == u'/') {
        for (int i = 0; i < kBlockCount; ++i) {
            if (sameTagName(name.mid(1), QLatin1StringView(kBlockNames[i])))
                return kBlockCount + i;
        }
        return kPlain;
    }
    if (sameTagName(bracketed, elseTag))
        return kElse;
    if (bracketed.size() >= mainPrefix.size() && sameTagName(bracketed.left(mainPrefix.size()), mainPrefix))
        return kMainTag;
    if (bracketed.size() >= itemPrefix.size() && sameTagName(bracketed.left(itemPrefix.size()), itemPrefix))
        return kItemTag;
    if (name.size() > 2 && (name[0] == u'I' || name[0] == u'i')) {
        for (int i = 0; i < kBlockCount; ++i) {
            if (sameTagName(name, QLatin1StringView(kBlockNames[i])))
                return i;
        }
    }
    return kPlain;
}

// Cuts the text into plain runs and the bracketed pieces whose tag matters (wanted), in order;
// false when a "[" has no "]" before the next "[" (or the end).
//
// Without such a bracket every tag of the text is one of its "[...]" pieces: a tag found in the
// text begins at a "[" and ends at the first "]" after it. Resolving a block cuts the text only
// where such pieces begin or end, so no cut ever joins parts into a new tag; and a value that
// holds no "[" (inserted text has its "[" encoded) put in place of a piece leaves the others as
// they were. The passes over the text can then be made on the list of pieces.
template <typename Pieces, typename Wanted>
bool cutIntoPieces(QStringView text, Pieces& pieces, Wanted wanted)
{
    qsizetype copied = 0;
    for (qsizetype open = text.indexOf(u'['); open >= 0;) {
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0)
            return false;
        const qsizetype next = text.indexOf(u'[', open + 1);
        if (next >= 0 && next < close)
            return false;
        const int tag = tagOf(text.mid(open, close + 1 - open));
        if (wanted(tag)) {
            if (open > copied)
                pieces.append(Piece{copied, open, kPlain, -1});
            pieces.append(Piece{open, close + 1, tag, -1});
            copied = close + 1;
        }
        open = next;
    }
    if (copied < text.size())
        pieces.append(Piece{copied, text.size(), kPlain, -1});
    return true;
}

// Cuts the whole text into plain runs, the bracketed pieces that classify() gives a tag other than
// kPlain, and the brackets that pair with none: a "[" with another "[" (or the end) before its
// "]", a "]" with no "[" before it since the last "]". Those single brackets are pieces of their
// own (kOpenBracket, kCloseBracket): cutting a block out can join them into a new tag. Gives
// whether there was such a "[".
template <typename Pieces, typename Classify>
bool cutAllBrackets(QStringView text, Pieces& pieces, Classify classify)
{
    qsizetype copied = 0;
    bool unpaired = false;
    const auto single = [&](qsizetype at, int tag) {
        if (at > copied)
            pieces.append(Piece{copied, at, kPlain, -1});
        pieces.append(Piece{at, at + 1, tag, -1});
        copied = at + 1;
    };
    qsizetype open = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'[') {
            if (open >= 0) {
                single(open, kOpenBracket);
                unpaired = true;
            }
            open = i;
        } else if (c == u']') {
            if (open < 0) {
                single(i, kCloseBracket);
                continue;
            }
            if (const int tag = classify(text.mid(open, i + 1 - open)); tag != kPlain) {
                if (open > copied)
                    pieces.append(Piece{copied, open, kPlain, -1});
                pieces.append(Piece{open, i + 1, tag, -1});
                copied = i + 1;
            }
            open = -1;
        }
    }
    if (open >= 0) {
        single(open, kOpenBracket);
        unpaired = true;
    }
    if (copied < text.size())
        pieces.append(Piece{copied, text.size(), kPlain, -1});
    return unpaired;
}

// Resolves the conditional blocks of a text cut into pieces as the tag language resolves them on
// the text: name after name, each by its flag, and within a name the first opening tag with the
// first closing tag after it, again and again on what is left, as if the text were searched again
// from its start after each block. Each name takes one scan of the pieces, so a page of many blocks
// costs no more than its length: they stay where they are, linked in text order,
// and resolving a block unlinks some of them. At the end the pieces left are moved to the front
// and the rest dropped.
//
// The scan keeps two marks. Before the first (from), no opening tag of the name is left: once a
// block is resolved, the next opening tag is searched for from where the block stood, in what it
// kept and after. Between an opening tag and the second (frontier), there is no closing tag and
// no [ELSE]: a block keeps text before its first [ELSE] or between two, and never a closing tag,
// so the search for the closing tag goes on after the last one found.
//
// A "[" without its "]" and a "]" without its "[" (kOpenBracket, kCloseBracket) may meet once a
// block between them is cut out: "[If" + a block + "PrevPage]" becomes a tag, which a search of
// the text finds in turn. Where two pieces come to meet, the scan looks for such a tag around
// them: classify() names it, and it becomes one piece, its first and last ones linked. Tags are
// at most longestTag characters long.
template <typename Pieces, typename Classify>
class BlockResolver
{
public:
    BlockResolver(Pieces& pieces, QStringView text, bool unpairedBrackets, Classify classify, qsizetype longestTag)
        : mPieces(pieces),
          mText(text),
          mClassify(classify),
          mLongestTag(longestTag),
          mJoins(unpairedBrackets),
          mTail(int(pieces.size()) + 1),
          mNodes(pieces.size() + 2)
    {
        // Node 0 stands before the first piece and the last node after the last one; piece i is
        // node i + 1, so that node numbers follow the text.
        for (int i = 0; i <= mTail; ++i) {
            Node& node = mNodes[i];
            node.tag = i == 0 || i == mTail ? kNoPiece : mPieces[i - 1].tag;
            node.prev = i - 1;
            node.next = i + 1;
            node.last = i;
        }
    }

    // Resolves every block of one name (opening tag opening, closing tag opening + kBlockCount).
    void resolve(int opening, bool flag)
    {
        const int closing = opening + kBlockCount;
        int from = mNodes[0].next;
        int frontier = -1;
        for (;;) {
            int open = from;
            while (open != mTail && mNodes[open].tag != opening)
                open = after(open);
            if (open == mTail)
                return;
            int close = frontier > open ? frontier : after(open);
            int firstElse = -1;
            int secondElse = -1;
            while (close != mTail && mNodes[close].tag != closing) {
                if (mNodes[close].tag == kElse) {
                    if (firstElse < 0)
                        firstElse = close;
                    else if (secondElse < 0)
                        secondElse = close;
                }
                close = after(close);
            }
            if (close == mTail)
                return;
            // The pieces kept, [keepFrom, keepTo); the opening tag and all else up to and with
            // the closing tag go.
            int keepFrom = close;
            int keepTo = close;
            if (flag) {
                keepFrom = after(open);
                keepTo = firstElse >= 0 ? firstElse : close;
            } else if (firstElse >= 0) {
                keepFrom = after(firstElse);
                keepTo = secondElse >= 0 ? secondElse : close;
            }
            const int before = mNodes[open].prev;
            const int rest = after(close);
            int keptLast = -1;
            if (keepFrom == keepTo) {
                link(before, rest);
            } else {
                keptLast = mNodes[keepTo].prev;
                link(before, keepFrom);
                link(keptLast, rest);
            }
            from = mNodes[before].next;
            frontier = rest;
            if (!mJoins)
                continue;
            // Where the text before the block meets what it kept, and where that meets the text
            // after the block.
            const auto moveToJoined = [](int& mark, int first, int last) {
                if (mark >= first && mark <= last)
                    mark = first;
            };
            int joinedLast = -1;
            if (const int joined = join(before, mNodes[before].next); joined >= 0) {
                joinedLast = mNodes[joined].last;
                moveToJoined(from, joined, joinedLast);
                moveToJoined(frontier, joined, joinedLast);
            }
            if (keptLast >= 0 && keptLast > joinedLast) {
                if (const int joined = join(keptLast, rest); joined >= 0) {
                    moveToJoined(from, joined, mNodes[joined].last);
                    moveToJoined(frontier, joined, mNodes[joined].last);
                }
            }
        }
    }

    // Resolves the blocks of every name in kBlockNames' order, each by its flag. The names whose
    // opening and closing tags are among the pieces are given by openings and closings (one bit
    // each): the others are passed over, unless a tag joined meanwhile gives them both.
    void resolveAll(const bool (&flags)[kBlockCount], quint32 openings, quint32 closings)
    {
        mOpenings = openings;
        mClosings = closings;
        for (int block = 0; block < kBlockCount; ++block) {
            if ((mOpenings & mClosings) & (1u << block))
                resolve(block, flags[block]);
        }
    }

    // Moves the pieces left to the front, in order, and drops the rest.
    void keepLinked()
    {
        qsizetype kept = 0;
        for (int node = mNodes[0].next; node != mTail; node = mNodes[node].next) {
            mPieces[kept] = mPieces[node - 1];
            ++kept;
        }
        mPieces.resize(kept);
    }

private:
    static constexpr int kNoPiece = -1000;
    struct Node {
        int tag;
        int prev;
        int next;
        int last; // the last node of a tag joined from several pieces; else the node itself
    };

    // The node after the piece (or joined tag) that begins at node.
    int after(int node) const { return mNodes[mNodes[node].last].next; }
    void link(int first, int second)
    {
        mNodes[first].next = second;
        mNodes[second].prev = first;
    }
    qsizetype length(int node) const { return mPieces[node - 1].end - mPieces[node - 1].begin; }

    // The tag that now runs across the meeting of left and right, made one piece: its first node,
    // or -1 when there is none.
    int join(int left, int right)
    {
        // From a node over the plain pieces one way: the first piece that is not plain, or -1
        // once the tag would be longer than any.
        qsizetype size = 2;
        const auto overPlain = [this, &size](int node, bool forward) {
            for (; mNodes[node].tag == kPlain; node = forward ? mNodes[node].next : mNodes[node].prev) {
                size += length(node);
                if (size > mLongestTag)
                    return -1;
            }
            return node;
        };
        const int first = overPlain(left, false);
        if (first < 0 || mNodes[first].tag != kOpenBracket)
            return -1;
        const int last = overPlain(right, true);
        if (last < 0 || mNodes[last].tag != kCloseBracket)
            return -1;
        QString bracketed;
        bracketed.reserve(size);
        for (int node = first;; node = mNodes[node].next) {
            bracketed += mText.mid(mPieces[node - 1].begin, length(node));
            if (node == last)
                break;
        }
        const int tag = mClassify(QStringView(bracketed));
        if (tag < 0 || tag > kElse)
            return -1;
        mNodes[first].tag = tag;
        mNodes[first].last = last;
        if (tag < kBlockCount)
            mOpenings |= 1u << tag;
        else if (tag < kElse)
            mClosings |= 1u << (tag - kBlockCount);
        return first;
    }

    Pieces& mPieces;
    QStringView mText;
    Classify mClassify;
    qsizetype mLongestTag;
    bool mJoins;
    int mTail;
    QVarLengthArray<Node, 66> mNodes;
    quint32 mOpenings = 0;
    quint32 mClosings = 0;
};

// The conditional blocks' tags of a bracketed piece, and [ELSE]; kPlain for anything else.
int blockTagOf(QStringView bracketed)
{
    const int tag = tagOf(bracketed);
    return tag >= 0 && tag <= kElse ? tag : kPlain;
}

// The longest tag of a block, "[/IfThisIsMiscellaneousPage]".
qsizetype longestBlockTag()
{
    static const qsizetype longest = [] {
        qsizetype size = 6; // [ELSE]
        for (const char* name : kBlockNames)
            size = std::max<qsizetype>(size, qsizetype(std::strlen(name)) + 3);
        return size;
    }();
    return longest;
}

// The pieces left, joined.
template <typename Pieces>
QString joinPieces(QStringView text, const Pieces& pieces)
{
    qsizetype size = 0;
    for (const Piece& piece : pieces)
        size += piece.end - piece.begin;
    QString out;
    out.reserve(size);
    for (const Piece& piece : pieces)
        out.append(text.mid(piece.begin, piece.end - piece.begin));
    return out;
}

// The block names whose opening tags, and those whose closing tags, are among the pieces: one bit
// each.
template <typename Pieces>
void blockTagsAmong(const Pieces& pieces, quint32& openings, quint32& closings)
{
    for (const Piece& piece : pieces) {
        if (piece.tag >= 0 && piece.tag < kBlockCount)
            openings |= 1u << piece.tag;
        else if (piece.tag >= kBlockCount && piece.tag < kElse)
            closings |= 1u << (piece.tag - kBlockCount);
    }
}

// The text's conditional blocks resolved, name after name as ParseConditionalStatement resolves
// each, whether its brackets pair up or not.
QString resolveBlocks(const QString& text, const bool (&flags)[kBlockCount])
{
    QVarLengthArray<Piece, 64> pieces;
    const bool unpaired = cutAllBrackets(text, pieces, blockTagOf);
    quint32 openings = 0;
    quint32 closings = 0;
    blockTagsAmong(pieces, openings, closings);
    if (!(openings & closings))
        return text;
    BlockResolver resolver(pieces, text, unpaired, blockTagOf, longestBlockTag());
    resolver.resolveAll(flags, openings, closings);
    resolver.keepLinked();
    return joinPieces(QStringView(text), pieces);
}
} // namespace

ThreadExportHTML::ThreadExportHTML(QObject* parent)
    : ThreadQOZ(parent)
{
}

ThreadExportHTML::~ThreadExportHTML()
{
    StopAndWait();
}

void ThreadExportHTML::TakeSnapshot(const LibraryContents& library, const QList<LibraryContents::ItemPtr>& items)
{
    Snapshot = ExportSnapshot::Take(library, items);
    xItemRefs = Snapshot->xInventoryItems();
}

QString ThreadExportHTML::RecordType2SmallEnglish(qint64 kind)
{
    // Every page link asks for one: the words of the kinds are made once.
    static const std::array<QString, 9> words = [] {
        std::array<QString, 9> list;
        for (qint64 k = -1; k <= 7; ++k)
            list[size_t(k + 1)] = TK3Record::RecordType2English(k).toLower().remove(u' ');
        return list;
    }();
    if (kind >= -1 && kind <= 7)
        return words[size_t(kind + 1)];
    return TK3Record::RecordType2English(kind).toLower().remove(u' ');
}

QString ThreadExportHTML::EncodeInsertedText(const QString& value, bool lineBreaks)
{
    // Most values need nothing done: they go in as they are, with no copy made.
    // The characters that need encoding, with and without line ends: all of them ASCII.
    static constexpr auto specials = [] {
        std::array<std::array<bool, 128>, 2> table{};
        for (auto& row : table)
            for (const char c : {'&', '<', '>', '"', '\'', '['})
                row[size_t(c)] = true;
        table[1][size_t('\r')] = true;
        table[1][size_t('\n')] = true;
        return table;
    }();
    const std::array<bool, 128>& special_ = specials[lineBreaks ? 1 : 0];
    const bool special = std::any_of(value.cbegin(), value.cend(), [&special_](QChar c) {
        const char16_t u = c.unicode();
        return u < 128 && special_[u];
    });
    if (!special)
        return value;
    QString text = XMLCoding::EncodingToHTML(value);
    text.replace(u'[', QLatin1StringView("&#91;"));
    if (lineBreaks) {
        text.replace(QLatin1StringView("\r\n"), QLatin1StringView("<br>"));
        text.replace(u'\r', QLatin1StringView("<br>"));
        text.replace(u'\n', QLatin1StringView("<br>"));
    }
    return text;
}

QString ThreadExportHTML::ItemImageBaseName(const QString& uniqueID)
{
    const bool plain = !uniqueID.isEmpty() && uniqueID.size() <= 128
        && std::all_of(uniqueID.cbegin(), uniqueID.cend(), [](QChar c) {
               return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
           });
    if (plain)
        return uniqueID;
    // "_" never stands in a plain ID, so a made name cannot take another item's name.
    return QLatin1Char('_')
        + QString::fromLatin1(QCryptographicHash::hash(uniqueID.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString ThreadExportHTML::StarPictureName(double rating)
{
    // Ratings come as they were imported (3.7, 4.25, or 7 of a ten-point scale); NaN shows none.
    const int halves = std::isnan(rating) ? 0 : int(std::clamp(std::round(rating * 2), 0.0, 10.0));
    return QStringLiteral("star") + QString::number(halves / 2) + (halves % 2 ? QStringLiteral("5") : QString())
        + QStringLiteral(".png");
}

namespace {

bool isHTMLSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Whether the text at "at" begins with the ASCII name, letters compared without case.
bool startsWithName(QStringView text, qsizetype at, QLatin1StringView name)
{
    return at + name.size() <= text.size() && sameTagName(text.mid(at, name.size()), name);
}

// Whether a tag's name ends at "at": the tag "<name" goes on with its attributes or its end.
bool tagNameEndsAt(QStringView text, qsizetype at)
{
    return at >= text.size() || isHTMLSpace(text[at]) || text[at] == u'/' || text[at] == u'>';
}

// Whether an encoding label is one that browsers take for UTF-8.
bool labelsUTF8(QStringView label)
{
    label = label.trimmed();
    for (const char* name : {"utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "x-unicode20utf8"}) {
        if (sameTagName(label, QLatin1StringView(name)))
            return true;
    }
    return false;
}

struct TextSpan {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// The charset a Content-Type value declares, as browsers read it from a <meta>: after a
// "charset" followed by "=", a quoted value or the text up to a blank or ";".
std::optional<TextSpan> charsetOfContentType(QStringView text, TextSpan content)
{
    const QStringView value = text.mid(content.begin, content.end - content.begin);
    qsizetype pos = 0;
    for (;;) {
        const qsizetype found = value.indexOf(QLatin1StringView("charset"), pos, Qt::CaseInsensitive);
        if (found < 0)
            return std::nullopt;
        pos = found + 7;
        while (pos < value.size() && isHTMLSpace(value[pos]))
            ++pos;
        if (pos < value.size() && value[pos] == u'=')
            break;
    }
    ++pos;
    while (pos < value.size() && isHTMLSpace(value[pos]))
        ++pos;
    if (pos >= value.size())
        return std::nullopt;
    if (value[pos] == u'"' || value[pos] == u'\'') {
        const qsizetype close = value.indexOf(value[pos], pos + 1);
        if (close < 0)
            return std::nullopt;
        return TextSpan{content.begin + pos + 1, content.begin + close};
    }
    qsizetype end = pos;
    while (end < value.size() && !isHTMLSpace(value[end]) && value[end] != u';')
        ++end;
    return TextSpan{content.begin + pos, content.begin + end};
}

} // namespace

QString ThreadExportHTML::DeclaringUTF8(const QString& page)
{
    // The charset values to replace. A browser takes a <meta> for a declaration wherever it
    // stands outside a comment, so the whole page is scanned, from one "<" to the next.
    QVarLengthArray<TextSpan, 4> wrong;
    const QStringView text(page);
    const qsizetype n = text.size();
    for (qsizetype lt = text.indexOf(u'<'); lt >= 0 && lt < n; lt = text.indexOf(u'<', lt + 1)) {
        if (startsWithName(text, lt, QLatin1StringView("<!--"))) {
            const qsizetype close = text.indexOf(QLatin1StringView("-->"), lt + 4);
            if (close < 0)
                break;
            lt = close + 2;
            continue;
        }
        if (!startsWithName(text, lt, QLatin1StringView("<meta")) || !tagNameEndsAt(text, lt + 5))
            continue;
        // Its attributes, read as browsers read them while they look for the encoding.
        std::optional<TextSpan> charset;
        std::optional<TextSpan> content;
        bool contentType = false;
        qsizetype pos = lt + 5;
        for (;;) {
            while (pos < n && (isHTMLSpace(text[pos]) || text[pos] == u'/'))
                ++pos;
            if (pos >= n || text[pos] == u'>')
                break;
            const qsizetype nameBegin = pos;
            while (pos < n && !isHTMLSpace(text[pos]) && text[pos] != u'/' && text[pos] != u'>'
                   && (text[pos] != u'=' || pos == nameBegin))
                ++pos;
            const QStringView name = text.mid(nameBegin, pos - nameBegin);
            while (pos < n && isHTMLSpace(text[pos]))
                ++pos;
            if (pos >= n || text[pos] != u'=')
                continue; // an attribute without a value declares nothing
            ++pos;
            while (pos < n && isHTMLSpace(text[pos]))
                ++pos;
            TextSpan value{pos, pos};
            if (pos < n && (text[pos] == u'"' || text[pos] == u'\'')) {
                const qsizetype close = text.indexOf(text[pos], pos + 1);
                if (close < 0) {
                    pos = n;
                    break;
                }
                value = {pos + 1, close};
                pos = close + 1;
            } else {
                while (pos < n && !isHTMLSpace(text[pos]) && text[pos] != u'>')
                    ++pos;
                value.end = pos;
            }
            const QStringView valueText = text.mid(value.begin, value.end - value.begin);
            if (!charset && sameTagName(name, QLatin1StringView("charset")))
                charset = value;
            else if (!content && sameTagName(name, QLatin1StringView("content")))
                content = value;
            else if (sameTagName(name, QLatin1StringView("http-equiv")))
                contentType = sameTagName(valueText.trimmed(), QLatin1StringView("content-type"));
        }
        // An empty value declares nothing, as no declaration does.
        const auto mend = [&](const TextSpan& span) {
            const QStringView label = text.mid(span.begin, span.end - span.begin);
            if (!label.trimmed().isEmpty() && !labelsUTF8(label))
                wrong.append(span);
        };
        if (charset)
            mend(*charset);
        if (contentType && content) {
            if (const std::optional<TextSpan> declared = charsetOfContentType(text, *content))
                mend(*declared);
        }
        lt = std::max(lt, pos - 1);
    }
    if (wrong.isEmpty())
        return page;
    std::sort(wrong.begin(), wrong.end(), [](const TextSpan& a, const TextSpan& b) { return a.begin < b.begin; });
    QString out;
    out.reserve(page.size() + 8 * wrong.size());
    qsizetype copied = 0;
    for (const TextSpan& span : wrong) {
        out.append(text.mid(copied, span.begin - copied));
        out.append(QLatin1StringView("UTF-8"));
        copied = span.end;
    }
    out.append(text.mid(copied));
    return out;
}

bool ThreadExportHTML::DestinationOverlapsTemplate(const FolderItem& destination, const FolderItem& templateFolder)
{
    if (destination.isNull() || templateFolder.isNull())
        return false;
    const QString dest = destination.canonicalFilePath();
    const QString source = templateFolder.canonicalFilePath();
    return ExportHTMLTemplate::PathWithin(dest, source) || ExportHTMLTemplate::PathWithin(source, dest);
}

QString ThreadExportHTML::OverlapMessage()
{
    const QString lineEnd = FolderItemExtension::LineEndQOZ();
    return QStringLiteral("Failed to copy template to destination folder.") + lineEnd + lineEnd
        + QStringLiteral("The destination may not be the template folder, a folder inside it or a folder that holds it.");
}

QString ThreadExportHTML::ParseConditionalStatement(const QString& text, const QString& name, bool flag)
{
    // A tag of a name with a bracket in it is no bracketed piece: no block name holds one.
    if (name.contains(u'[') || name.contains(u']'))
        return text;
    const QString opening = QLatin1Char('[') + name + QLatin1Char(']');
    const QString closing = QStringLiteral("[/") + name + QLatin1Char(']');
    const auto classify = [&opening, &closing](QStringView bracketed) {
        if (sameTag(bracketed, opening))
            return 0;
        if (sameTag(bracketed, closing))
            return int(kBlockCount);
        return sameTagName(bracketed, QLatin1StringView("[ELSE]")) ? int(kElse) : int(kPlain);
    };
    QVarLengthArray<Piece, 64> pieces;
    const bool unpaired = cutAllBrackets(text, pieces, classify);
    BlockResolver resolver(pieces, text, unpaired, classify, std::max<qsizetype>(closing.size(), 6));
    resolver.resolve(0, flag);
    resolver.keepLinked();
    return joinPieces(QStringView(text), pieces);
}

QString ThreadExportHTML::mainTagValue(const QString& key, qint64 page, qint64 totalPages, qint64 kind,
                                       bool isIndex) const
{
    const auto firstIndex = [](qint64 k) { return RecordType2SmallEnglish(k) + QStringLiteral("1-index.html"); };
    const auto pageURL = [kind, isIndex](qint64 number) {
        return RecordType2SmallEnglish(kind) + QString::number(number)
            + (isIndex ? QStringLiteral("-index.html") : QStringLiteral(".html"));
    };
    // The key in lower case; an ASCII key (as every known one is) without a new string.
    QVarLengthArray<char16_t, 32> asciiLowered;
    QString lowered;
    QStringView k;
    if (isAscii(key)) {
        for (const QChar c : key) {
            const char16_t u = c.unicode();
            asciiLowered.append(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
        }
        k = QStringView(asciiLowered.data(), asciiLowered.size());
    } else {
        lowered = key.toLower();
        k = lowered;
    }
    QString value;
    if (k == QLatin1String("databasetitle"))
        value = DatabaseName;
    else if (k == QLatin1String("homeurl"))
        value = QStringLiteral("index.html");
    else if (k == QLatin1String("itemcount"))
        value = QString::number(xItemRefs.size());
    else if (k == QLatin1String("bookurl"))
        value = firstIndex(1);
    else if (k == QLatin1String("musicurl"))
        value = firstIndex(3);
    else if (k == QLatin1String("movieurl"))
        value = firstIndex(0);
    else if (k == QLatin1String("electronicsurl"))
        value = firstIndex(4);
    else if (k == QLatin1String("softwareurl"))
        value = firstIndex(5);
    else if (k == QLatin1String("videogameurl"))
        value = firstIndex(6);
    else if (k == QLatin1String("miscellaneousitemurl"))
        value = firstIndex(7);
    else if (k == QLatin1String("totalpages"))
        value = QString::number(totalPages);
    else if (k == QLatin1String("currentpage"))
        value = QString::number(page);
    else if (k == QLatin1String("nextpageurl"))
        value = page == totalPages ? QString() : pageURL(page + 1);
    else if (k == QLatin1String("prevpageurl"))
        value = page == 1 ? QString() : pageURL(page - 1);
    else if (k == QLatin1String("pagetype"))
        value = !isIndex ? TK3Record::RecordType2English(kind)
                : kind == -1 ? QStringLiteral("Main Page")
                             : TK3Record::RecordType2English(kind) + QStringLiteral(" Index");
    else
        value = QStringLiteral("?? TKMain:") + key + QStringLiteral("??");
    return EncodeInsertedText(value, true);
}

namespace {

void pageFlags(bool (&flags)[kBlockCount], qint64 page, qint64 totalPages, qint64 kind,
               const ThreadExportHTML::KindCounts& counts, bool isIndex)
{
    const auto has = [&counts](qint64 k) { return counts.value(k, 0) > 0; };
    const bool values[kBlockCount] = {page > 1,   page < totalPages, has(1),     has(4),     has(7),     has(0),
                                      has(3),     has(5),            has(6),     isIndex,    kind == 1,  kind == 4,
                                      kind == 7,  kind == 0,         kind == 3,  kind == 5,  kind == 6};
    std::copy(std::begin(values), std::end(values), std::begin(flags));
}

} // namespace

QString ThreadExportHTML::ParseMainFields(const QString& text, qint64 page, qint64 totalPages, qint64 kind,
                                          const KindCounts& counts, bool isIndex) const
{
    QString result = replaceTags(text, kMainPrefix, [&](const QString& key) -> std::optional<QString> {
        return mainTagValue(key, page, totalPages, kind, isIndex);
    });
    bool flags[kBlockCount];
    pageFlags(flags, page, totalPages, kind, counts, isIndex);
    return resolveBlocks(result, flags);
}

std::optional<QString> ThreadExportHTML::itemTagValue(const TK3Record& item, const QString& key,
                                                      const ItemPageEntry& entry) const
{
    const LibraryContents* library = Snapshot.get();
    const auto imageElement = [&](const QString& folder, qint64 width, qint64 height) {
        return QStringLiteral("<img src='") + folder + ItemImageBaseName(item.UniqueID) + QStringLiteral(".png' width='")
            + QString::number(width) + QStringLiteral("' height='") + QString::number(height)
            + QStringLiteral("' border='0' alt='")
            + EncodeInsertedText(item.GetDataProviderValueAsDisplay(false, library, QStringLiteral("Title")), false)
            + QStringLiteral("'>");
    };
    if (key.compare(QLatin1String("ProductImage"), Qt::CaseInsensitive) == 0) {
        if (!entry.hasregularimage)
            return std::nullopt;
        return imageElement(QStringLiteral("images-items/"), entry.regularwidth, entry.regularheight);
    }
    if (key.compare(QLatin1String("ProductImageBig"), Qt::CaseInsensitive) == 0) {
        if (!entry.haslargeimage)
            return std::nullopt;
        return imageElement(QStringLiteral("images-items-large/"), entry.largewidth, entry.largeheight);
    }
    if (key.compare(QLatin1String("RatingPersonal"), Qt::CaseInsensitive) == 0) {
        // The element follows from the rating as displayed, and a library holds few of those: the
        // elements of the last ones are kept (on each thread its own).
        thread_local QHash<QString, QString> elements;
        const QString shown = item.GetDataProviderValueAsDisplay(false, library, key);
        const auto known = elements.constFind(shown);
        if (known != elements.constEnd())
            return *known;
        const double rating = UniversalExtension::ValQOZ(shown);
        const QString element = QStringLiteral("<img src='images-stars/") + StarPictureName(rating)
            + QStringLiteral("' width='85' height='15' border='0' alt='Rating: ") + ratingText(rating)
            + QStringLiteral("'>");
        if (elements.size() >= 256)
            elements.clear();
        elements.insert(shown, element);
        return element;
    }
    if (key.compare(QLatin1String("ItemPageURL"), Qt::CaseInsensitive) == 0)
        return entry.pagename;
    return EncodeInsertedText(item.GetDataProviderValueAsDisplay(false, library, key), true);
}

QString ThreadExportHTML::ParseItemFields(const TK3Record& item, const QString& text, const ItemPageEntry& entry) const
{
    return replaceTags(text, kItemPrefix,
                       [&](const QString& key) -> std::optional<QString> { return itemTagValue(item, key, entry); });
}

ThreadExportHTML::PreparedPart ThreadExportHTML::PreparePart(const QString& text)
{
    PreparedPart part;
    part.text = text;
    QVarLengthArray<Piece, 64> pieces;
    part.bracketsPairUp = cutIntoPieces(text, pieces, [](int tag) { return tag != kPlain; });
    if (!part.bracketsPairUp)
        return part;
    // Each page or item tag is filed under the first tag of its kind with the same key, letter
    // case ignored, as the passes ask for a key's value once, with the key as first written.
    const QStringView view(part.text);
    const auto keyOf = [&view](const Piece& p) { return view.mid(p.begin + 8, p.end - 1 - (p.begin + 8)); };
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        Piece& piece = pieces[i];
        if (piece.tag != kMainTag && piece.tag != kItemTag)
            continue;
        piece.group = int(i);
        for (qsizetype j = 0; j < i; ++j) {
            if (pieces[j].tag == piece.tag && keyOf(pieces[j]).compare(keyOf(piece), Qt::CaseInsensitive) == 0) {
                piece.group = pieces[j].group;
                break;
            }
        }
    }
    part.pieces = QList<Piece>(pieces.begin(), pieces.end());
    // Resolving blocks only takes pieces away: a block without both tags in the part never needs
    // resolving.
    quint32 openings = 0;
    quint32 closings = 0;
    blockTagsAmong(pieces, openings, closings);
    part.blocks = openings & closings;
    return part;
}

void ThreadExportHTML::FillPart(QString& out, const PreparedPart& part, const TK3Record* item,
                                const ItemPageEntry* entry, bool itemTagsFirst, qint64 page, qint64 totalPages,
                                qint64 kind, const KindCounts& counts, bool isIndex) const
{
    static const ItemPageEntry noEntry;
    if (!entry)
        entry = &noEntry;
    if (!part.bracketsPairUp) {
        if (!item)
            out += ParseMainFields(part.text, page, totalPages, kind, counts, isIndex);
        else if (itemTagsFirst)
            out += ParseMainFields(ParseItemFields(*item, part.text, *entry), page, totalPages, kind, counts, isIndex);
        else
            out += ParseItemFields(*item, ParseMainFields(part.text, page, totalPages, kind, counts, isIndex), *entry);
        return;
    }
    // The tags' values put in their places hold no "[": the blocks are resolved on the part's own
    // pieces, and only the tags left are filled. A value is asked for once per key, as the passes
    // ask for it: page tags and the item tags of an item block with the key as first written in
    // the part, the item tags of a page head or tail with the key as first written in what is
    // left of it once the blocks are resolved (the item pass comes after the blocks there).
    bool flags[kBlockCount];
    pageFlags(flags, page, totalPages, kind, counts, isIndex);
    QVarLengthArray<Piece, 64> pieces(part.pieces.begin(), part.pieces.end());
    if (part.blocks) {
        // Brackets that pair up leave no "[" to join into a new tag.
        BlockResolver resolver(pieces, QStringView(part.text), false, blockTagOf, longestBlockTag());
        resolver.resolveAll(flags, part.blocks, part.blocks);
        resolver.keepLinked();
    }
    const QStringView view(part.text);
    const auto keyOf = [&view](const Piece& p) { return view.mid(p.begin + 8, p.end - 1 - (p.begin + 8)).toString(); };
    struct Value {
        bool asked = false;
        std::optional<QString> text;
    };
    QVarLengthArray<Value, 64> values(part.pieces.size());
    for (const Piece& piece : pieces) {
        if (piece.tag == kMainTag || (piece.tag == kItemTag && item)) {
            Value& value = values[piece.group];
            if (!value.asked) {
                value.asked = true;
                if (piece.tag == kMainTag)
                    value.text = mainTagValue(keyOf(part.pieces.at(piece.group)), page, totalPages, kind, isIndex);
                else
                    value.text = itemTagValue(*item, keyOf(itemTagsFirst ? part.pieces.at(piece.group) : piece), *entry);
            }
            if (value.text) {
                out += *value.text;
                continue;
            }
        }
        out += view.mid(piece.begin, piece.end - piece.begin);
    }
}

void ThreadExportHTML::ParsePageImages(const TK3Record& item, const ExportHTMLTemplateFile& page, QImage& regular,
                                       QImage& large, ItemPageEntry& entry)
{
    parsePageImages(item, page, hasTag(page.ParsedData, QLatin1StringView("[TKItem:ProductImage]")),
                    hasTag(page.ParsedData, QLatin1StringView("[TKItem:ProductImageBig]")), regular, large, entry);
}

bool ThreadExportHTML::fail(const QString& message)
{
    HadErrors = true;
    ErrorMessage = message;
    return false;
}

void ThreadExportHTML::CleanupEarly()
{
    mStopped = true;
    LastMajorStatus = QStringLiteral("Stopping...");
    ProgressMaximum = 0;
    ProgressValue = 0;
    RequestGUIUpdate(true);
}

bool ThreadExportHTML::savePage(const FolderItem& file, const QString& text, QString& detail) const
{
    return writeNewFile(file, DeclaringUTF8(text).toUtf8(), detail);
}

void ThreadExportHTML::Run()
{
    KindCounts counts;
    if (!setUp(counts))
        return;
    PageItems entries;
    qsizetype entryCount = 0;
    if (!writeItemPictures(entries, entryCount, counts))
        return;
    if (!writeItemPages(entries, entryCount, counts))
        return;
    if (!writeIndexPages(entries, counts))
        return;
    LastMajorStatus = QStringLiteral("Completed");
    ProgressMaximum = 100;
    ProgressValue = 100;
    RequestGUIUpdate(true);
}

bool ThreadExportHTML::setUp(KindCounts& counts)
{
    LastMajorStatus = QStringLiteral("Exporting...");
    ProgressMaximum = 0;
    ProgressValue = 0;
    RequestGUIUpdate(true);

    const QString lineEnd = FolderItemExtension::LineEndQOZ();
    const FolderItem templateFolder = xTemplate ? xTemplate->FileMainFolder : FolderItem();
    if (DestinationFile.isNull() || templateFolder.isNull())
        return fail(QStringLiteral("Failed to copy template to destination folder."));
    if (DestinationOverlapsTemplate(DestinationFile, templateFolder))
        return fail(OverlapMessage());
    if (DestinationFile.exists()) {
        if (!ReplaceExistingDestination)
            return fail(QStringLiteral("Failed to delete existing destination folder.") + lineEnd + lineEnd
                        + QStringLiteral("Replacing what is at the destination was not confirmed."));
        const qint64 deleted = FolderItemExtension::DeleteFolderQOZ(DestinationFile);
        if (deleted != 0)
            return fail(QStringLiteral("Failed to delete existing destination folder.") + lineEnd + lineEnd
                        + FolderItemExtension::RetrieveFolderItemErrMsg(deleted, false));
    }
    const qint64 copied = ExportHTMLTemplate::CopyFolder(templateFolder, DestinationFile);
    if (copied != 0)
        return fail(QStringLiteral("Failed to copy template to destination folder.") + lineEnd + lineEnd
                    + FolderItemExtension::RetrieveFolderItemErrMsg(copied, false));

    for (const char* name : {"books.html", "electronics.html", "index.html", "miscellaneous.html", "movies.html",
                             "music.html", "software.html", "videogames.html"}) {
        const FolderItem page = DestinationFile.child(QString::fromLatin1(name), false);
        if (page.isNull() || !page.exists())
            continue;
        if (const qint64 error = page.remove())
            return fail(QStringLiteral("Failed to to export as the temporary template file \"") + page.displayName()
                        + QStringLiteral("\" could not be removed from the destination.") + lineEnd + lineEnd
                        + FolderItemExtension::RetrieveFolderItemErrMsg(error, false));
    }

    const QString permissions = QStringLiteral("Please ensure you have adequate write permissions to the destination.");
    const struct {
        const char* name;
        const char* headline;
    } folders[] = {{"images-stars", "Could not export as the images-stars folder could not be created!"},
                   {"images-items-large", "Could not export as the images-large folder could not be created!"},
                   {"images-items", "Could not export as the images-items folder could not be created!"}};
    for (const auto& folder : folders) {
        const QString name = QString::fromLatin1(folder.name);
        // The pictures go into folders of the gallery's own: a link of that name in the template
        // (the copy leaves it out) would have them written wherever it leads.
        if (templateFolder.child(name, false).isSymLink())
            return fail(QString::fromLatin1(folder.headline) + lineEnd + lineEnd
                        + QStringLiteral("The template holds a link of that name. The pictures are written only into "
                                         "a folder of the web gallery's own."));
        const FolderItem item = DestinationFile.child(name, false);
        if (!item.isNull() && !item.exists() && !item.isSymLink())
            item.createFolder();
        if (item.isNull() || item.isSymLink() || !item.exists())
            return fail(QString::fromLatin1(folder.headline) + lineEnd + lineEnd + permissions);
    }

    // A template may bring its own star pictures, even read-only ones: only a star that is missing
    // after the write fails the run.
    const FolderItem stars = DestinationFile.child(QStringLiteral("images-stars"), false);
    for (int half = 0; half <= 10; ++half) {
        const double rating = half / 2.0;
        const QString name = StarPictureName(rating);
        const FolderItem file = stars.child(name);
        savePNG(Engine::GetWebStarsImage(rating).convertToFormat(QImage::Format_ARGB32), file);
        if (file.isNull() || file.isSymLink() || !file.isFile())
            return fail(QStringLiteral("Could not export as the star picture \"") + (file.isNull() ? name : file.displayName())
                        + QStringLiteral("\" could not be saved.") + lineEnd + lineEnd + permissions);
    }

    counts.clear();
    for (const LibraryContents::ItemPtr& item : std::as_const(xItemRefs))
        ++counts[item->RecordType];
    return true;
}

ThreadExportHTML::ItemPageEntry ThreadExportHTML::pageEntry(qint64 kind, qsizetype number, const PageItem& item) const
{
    ItemPageEntry entry;
    entry.hasregularimage = item.hasRegular;
    entry.regularwidth = item.regularWidth;
    entry.regularheight = item.regularHeight;
    entry.haslargeimage = item.hasLarge;
    entry.largewidth = item.largeWidth;
    entry.largeheight = item.largeHeight;
    entry.itemref = xItemRefs.at(item.index);
    entry.pagename = RecordType2SmallEnglish(kind) + QString::number(number) + QStringLiteral(".html");
    entry.templateforpage = xTemplate->FileForKind(kind);
    return entry;
}

bool ThreadExportHTML::writeItemPictures(PageItems& entries, qsizetype& entryCount, const KindCounts& counts)
{
    ProgressMaximum = 100;
    ProgressValue = 0;
    LastMajorStatus = QStringLiteral("Generating images...");
    RequestGUIUpdate(true);

    const QString lineEnd = FolderItemExtension::LineEndQOZ();
    const FolderItem regularFolder = DestinationFile.child(QStringLiteral("images-items"), false);
    const FolderItem largeFolder = DestinationFile.child(QStringLiteral("images-items-large"), false);
    struct KindPage {
        const ExportHTMLTemplateFile* page = nullptr;
        bool regular = false;
        bool large = false;
        QString word;
    };
    QHash<qint64, KindPage> kindPages;
    QHash<qint64, qint64> running;
    // What the template brought along, read once: an entry named like a page goes before that
    // page is written.
    const bool foldNames = FolderItem::fileNameCaseSensitivity() == Qt::CaseInsensitive;
    QSet<QString> present;
    for (const FolderItem& entry : DestinationFile.children())
        present.insert(foldNames ? entry.name().toCaseFolded() : entry.name());
    entries.clear();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        entries[it.key()].reserve(size_t(it.value()));
    entryCount = 0;
    const qsizetype n = xItemRefs.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (AskedToStop) {
            CleanupEarly();
            return false;
        }
        ProgressValue = n > 1 ? qint64(double(i) / double(n - 1) * 100.0 * 0.5) : 0;
        RequestGUIUpdate(false);

        const LibraryContents::ItemPtr& ref = xItemRefs.at(i);
        const TK3Record& item = *ref;
        const qint64 kind = item.RecordType;
        auto kp = kindPages.find(kind);
        if (kp == kindPages.end()) {
            KindPage info;
            info.page = xTemplate->FileForKind(kind);
            if (info.page) {
                info.regular = hasTag(info.page->ParsedData, QLatin1StringView("[TKItem:ProductImage]"));
                info.large = hasTag(info.page->ParsedData, QLatin1StringView("[TKItem:ProductImageBig]"));
            }
            info.word = RecordType2SmallEnglish(kind);
            kp = kindPages.insert(kind, info);
        }
        if (!kp->page)
            return fail(QStringLiteral("Failed to export \"") + item.GetItemName()
                        + QStringLiteral("\" as items of its kind cannot be exported to a web gallery."));
        const qint64 number = ++running[kind];
        const QString pageName = kp->word + QString::number(number) + QStringLiteral(".html");
        const FolderItem pageFile = present.contains(foldNames ? pageName.toCaseFolded() : pageName)
            ? DestinationFile.child(pageName, false)
            : FolderItem();
        if (!pageFile.isNull() && pageFile.exists()) {
            if (const qint64 error = pageFile.remove())
                return fail(QStringLiteral("Failed to delete existing file \"") + pageFile.displayName() + QStringLiteral("\".")
                            + lineEnd + lineEnd + FolderItemExtension::RetrieveFolderItemErrMsg(error, false));
        }
        ItemPageEntry entry;
        QImage regular;
        QImage large;
        parsePageImages(item, *kp->page, kp->regular, kp->large, regular, large, entry);
        if (!regular.isNull() || !large.isNull()) {
            const QString fileName = ItemImageBaseName(item.UniqueID) + QStringLiteral(".png");
            if (!regular.isNull() && !savePNG(regular, regularFolder.child(fileName)))
                return fail(QStringLiteral("Failed to save out regular item image.") + lineEnd + lineEnd + item.GetItemName());
            if (!large.isNull() && !savePNG(large, largeFolder.child(fileName)))
                return fail(QStringLiteral("Failed to save out large item image.") + lineEnd + lineEnd + item.GetItemName());
        }
        PageItem kept;
        kept.index = i;
        kept.hasRegular = entry.hasregularimage;
        kept.regularWidth = qint32(entry.regularwidth);
        kept.regularHeight = qint32(entry.regularheight);
        kept.hasLarge = entry.haslargeimage;
        kept.largeWidth = qint32(entry.largewidth);
        kept.largeHeight = qint32(entry.largeheight);
        entries[kind].push_back(kept);
        ++entryCount;
    }
    return true;
}

bool ThreadExportHTML::writeItemPages(const PageItems& entries, qsizetype entryCount,
                                      const KindCounts& counts)
{
    ProgressValue = 50;
    ProgressMaximum = 100;
    LastMajorStatus = QStringLiteral("Saving item page content...");
    RequestGUIUpdate(true);

    QString message;
    PageWriter writer([this](const FolderItem& file, const QString& text, QString& detail) {
        return savePage(file, text, detail);
    });
    qsizetype done = 0;
    for (const auto& [kind, list] : entries) {
        if (AskedToStop) {
            if (!writer.finish(message))
                return fail(message);
            CleanupEarly();
            return false;
        }
        const qint64 n = qint64(list.size());
        if (n == 0)
            continue;
        const ExportHTMLTemplateFileParts parts(xTemplate->FileForKind(kind)->ParsedData);
        const PreparedPart header = PreparePart(parts.Header);
        const PreparedPart body = PreparePart(parts.Body);
        const PreparedPart footer = PreparePart(parts.Footer);
        for (qint64 j = 1; j <= n; ++j) {
            ++done;
            ProgressValue = 50 + qint64(double(done) / double(entryCount) * 100.0 * 0.5);
            RequestGUIUpdate(false);
            const ItemPageEntry entry = pageEntry(kind, j, list.at(size_t(j - 1)));
            const TK3Record* item = entry.itemref.get();
            // The head and tail: page tags first, then item tags; the item block the other way.
            QString text;
            FillPart(text, header, item, &entry, false, j, n, kind, counts, false);
            FillPart(text, body, item, &entry, true, j, n, kind, counts, false);
            FillPart(text, footer, item, &entry, false, j, n, kind, counts, false);
            if (!writer.add(DestinationFile.child(entry.pagename, false), std::move(text),
                            QStringLiteral("Failed to save page \"") + entry.pagename + QStringLiteral("\".")))
                return fail(writer.finish(message) ? QString() : message);
        }
    }
    if (!writer.finish(message))
        return fail(message);
    return true;
}

bool ThreadExportHTML::writeIndexPages(const PageItems& entries, const KindCounts& counts)
{
    ProgressValue = 0;
    ProgressMaximum = 0;
    LastMajorStatus = QStringLiteral("Parsing and saving indexes...");
    RequestGUIUpdate(true);

    const QString lineEnd = FolderItemExtension::LineEndQOZ();
    const qint64 perPage = std::max<qint64>(MaxItemsPerPage, 1);
    QString message;
    PageWriter writer([this](const FolderItem& file, const QString& text, QString& detail) {
        return savePage(file, text, detail);
    });
    for (const auto& [kind, list] : entries) {
        if (AskedToStop) {
            if (!writer.finish(message))
                return fail(message);
            CleanupEarly();
            return false;
        }
        const qint64 n = qint64(list.size());
        if (n == 0)
            continue;
        const ExportHTMLTemplateFileParts parts(xTemplate->FileForKind(kind)->ParsedData);
        const PreparedPart header = PreparePart(parts.Header);
        const PreparedPart body = PreparePart(parts.Body);
        const PreparedPart footer = PreparePart(parts.Footer);
        const QString word = RecordType2SmallEnglish(kind);
        const qint64 pages = std::max<qint64>(n / perPage + (n % perPage ? 1 : 0), 1);
        // One page at a time: only the items of the page being written are held as text.
        for (qint64 p = 1; p <= pages; ++p) {
            QString text;
            FillPart(text, header, nullptr, nullptr, false, p, pages, kind, counts, true);
            const qint64 first = (p - 1) * perPage;
            const qint64 last = std::min(first + perPage - 1, n - 1);
            for (qint64 i = first; i <= last; ++i) {
                const ItemPageEntry entry = pageEntry(kind, i + 1, list.at(size_t(i)));
                FillPart(text, body, entry.itemref.get(), &entry, true, p, pages, kind, counts, true);
            }
            FillPart(text, footer, nullptr, nullptr, false, p, pages, kind, counts, true);
            const FolderItem file = DestinationFile.child(word + QString::number(p) + QStringLiteral("-index.html"), false);
            if (!writer.add(file, std::move(text),
                            QStringLiteral("Failed to save index page \"") + file.displayName() + QStringLiteral("\".")))
                return fail(writer.finish(message) ? QString() : message);
        }
    }
    if (!writer.finish(message))
        return fail(message);

    QString detail;
    const FolderItem main = DestinationFile.child(QStringLiteral("index.html"), false);
    if (!savePage(main, ParseMainFields(xTemplate->FileIndex.ParsedData, 1, 1, -1, counts, true), detail))
        return fail(QStringLiteral("Failed to save page \"") + main.displayName() + QStringLiteral("\".")
                    + (detail.isEmpty() ? QString() : lineEnd + lineEnd + detail));
    return true;
}
