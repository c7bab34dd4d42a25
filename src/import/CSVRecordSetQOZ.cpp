#include "CSVRecordSetQOZ.h"

#include "FolderItemExtension.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t kComma = u',';
constexpr char16_t kQuote = u'"';
constexpr char16_t kLF = u'\n';
constexpr char16_t kCR = u'\r';

// Every character that means something is below this one; the scans test it first.
constexpr char16_t kAboveSpecials = u',' + 1;

bool isLineEnd(char16_t c)
{
    return c == kLF || c == kCR;
}

// The first character at or after p that is one of a, b and c (end when none is). Eight characters
// at a time where the processor offers it: a field is a long run between few such characters.
const char16_t* findAny(const char16_t* p, const char16_t* end, char16_t a, char16_t b, char16_t c)
{
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(short(a));
    const __m128i vb = _mm_set1_epi16(short(b));
    const __m128i vc = _mm_set1_epi16(short(c));
    while (end - p >= 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars, va), _mm_cmpeq_epi16(chars, vb)),
                                          _mm_cmpeq_epi16(chars, vc));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0)
            return p + (__builtin_ctz(unsigned(mask)) / 2);
        p += 8;
    }
#endif
    while (p < end && (*p >= kAboveSpecials || (*p != a && *p != b && *p != c)))
        ++p;
    return p;
}

// Past the run of an unquoted field: the first comma or line end at or after p.
const char16_t* unquotedRunEnd(const char16_t* p, const char16_t* end)
{
    return findAny(p, end, kComma, kCR, kLF);
}

// Past the run of a quoted field: the first quote at or after p (and line end, when asked).
const char16_t* quotedRunEnd(const char16_t* p, const char16_t* end, bool stopAtLineEnds)
{
    return stopAtLineEnds ? findAny(p, end, kQuote, kCR, kLF) : findAny(p, end, kQuote, kQuote, kQuote);
}

// True when the text holds a surrogate (paired or not). Without a branch per character, so that
// the compiler can take many at once: nearly every text holds none.
bool holdsSurrogate(const QString& text)
{
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    unsigned found = 0;
    for (qsizetype i = 0; i < n; ++i)
        found |= unsigned((chars[i] & 0xF800) == 0xD800);
    return found != 0;
}

} // namespace

CSVRecordSetQOZ::CSVRecordSetQOZ(const QString& text, bool unify, qsizetype limit)
    : unifyLineEnds(unify)
    , fieldLimit(limit)
{
    if (text.isEmpty())
        return;
    // Fields have always come out as UTF-8 decoded again: a lone surrogate, which UTF-8 cannot
    // hold, keeps coming out as UTF-8 gives it back.
    xText = !holdsSurrogate(text) || text.isValidUtf16() ? text : QString::fromUtf8(text.toUtf8());
    hasData = true;
    if (unifyLineEnds)
        lineEnd = FolderItemExtension::LineEndQOZ();
    MoveFirst();
}

bool CSVRecordSetQOZ::MoveFirst()
{
    ReadPosition = 0;
    return MoveNext();
}

bool CSVRecordSetQOZ::EOF_() const
{
    return !hasData || ReadPosition >= xText.size();
}

void CSVRecordSetQOZ::appendRun(const QChar* from, qsizetype length)
{
    if (length == 0)
        return;
    if (fieldBuffer.isEmpty())
        fieldBuffer = QString(from, length);
    else
        fieldBuffer.append(from, length);
}

void CSVRecordSetQOZ::endField()
{
    if (fieldLimit < 0 || currentRow.size() < fieldLimit)
        currentRow.append(std::move(fieldBuffer));
    else
        ++droppedFields;
    fieldBuffer = QString();
}

bool CSVRecordSetQOZ::MoveNext()
{
    const qsizetype rowWidth = currentRow.size();
    currentRow = QStringList();
    droppedFields = 0;
    fieldBuffer = QString();
    if (!hasData || ReadPosition >= xText.size())
        return false;
    currentRow.reserve(rowWidth);

    const char16_t* const begin = reinterpret_cast<const char16_t*>(xText.constData());
    const char16_t* const end = begin + xText.size();
    const char16_t* p = begin + ReadPosition;
    const auto run = [this](const char16_t* from, const char16_t* to) {
        appendRun(reinterpret_cast<const QChar*>(from), to - from);
    };
    // A line end outside quotes: CR LF and a lone CR are one each (a lone LF is one as well).
    const auto endRecord = [&] {
        endField();
        if (*p == kCR && p + 1 < end && p[1] == kLF)
            ++p;
        ReadPosition = (p + 1) - begin;
        return true;
    };
    // The end of the text ends the last field; an empty one is no field.
    const auto endText = [&] {
        if (!fieldBuffer.isEmpty())
            endField();
        ReadPosition = end - begin;
        return true;
    };

    for (;;) {
        // At the start of a field.
        if (p == end)
            return endText();
        if (*p == kComma) {
            endField();
            ++p;
            continue;
        }
        if (isLineEnd(*p))
            return endRecord();
        bool quoted = *p == kQuote;
        if (quoted)
            ++p;
        // Inside the field, quoted or not, until it ends.
        for (;;) {
            if (!quoted) {
                // A quote inside an unquoted field is an ordinary character.
                const char16_t* stop = unquotedRunEnd(p, end);
                run(p, stop);
                p = stop;
                if (p == end)
                    return endText();
                if (*p == kComma) {
                    endField();
                    ++p;
                    break;
                }
                return endRecord();
            }
            const char16_t* stop = quotedRunEnd(p, end, unifyLineEnds);
            run(p, stop);
            p = stop;
            if (p == end)
                return endText(); // a quoted field left open keeps what it read
            if (*p != kQuote) {
                // A line end inside quotes, unified.
                if (*p == kCR && p + 1 < end && p[1] == kLF)
                    ++p;
                appendRun(lineEnd.constData(), lineEnd.size());
                ++p;
                continue;
            }
            ++p; // past the quote: a doubled quote, or the closing one
            if (p == end)
                return endText();
            if (*p == kQuote) {
                appendRun(reinterpret_cast<const QChar*>(p), 1);
                ++p;
                continue;
            }
            if (*p == kComma) {
                endField();
                ++p;
                break;
            }
            if (isLineEnd(*p))
                return endRecord();
            // Text after the closing quote continues the field, unquoted.
            quoted = false;
        }
    }
}

std::unique_ptr<CSVFieldQOZ> CSVRecordSetQOZ::ColumnAt(qint64 index) const
{
    if (index < 0 || index >= currentRow.size())
        return nullptr;
    return std::make_unique<CSVFieldQOZ>(currentRow.at(index).toUtf8());
}
