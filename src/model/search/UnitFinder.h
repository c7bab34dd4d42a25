#pragma once

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>

// Finding the places of a few wanted units (bytes of UTF-8 or units of UTF-16) in a text, sixteen
// bytes at a time where the processor can: the quick search starts a comparison only where a
// text holds a unit that the search text's first character folds from.
namespace UnitFinder {

// Calls found(i) for each i of [0, size), in order, where units[i] is one of wanted[0, count)
// (count 1 to 4), until it answers true; whether it did. Only the text's own bytes are read.
template <typename Unit, typename Found>
bool FindEach(const Unit* units, qsizetype size, const Unit* wanted, int count, const Found& found)
{
    static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2);
    const auto oneByOne = [&] {
        for (qsizetype i = 0; i < size; ++i)
            for (int k = 0; k < count; ++k)
                if (units[i] == wanted[k]) {
                    if (found(i))
                        return true;
                    break;
                }
        return false;
    };
#if defined(__SSE2__)
    const char* const begin = reinterpret_cast<const char*>(units);
    const char* const end = begin + size * qsizetype(sizeof(Unit));
    const qsizetype bytes = end - begin;
    // A text shorter than four bytes is not worth a block.
    if (bytes < 4)
        return oneByOne();
    __m128i want[4];
    for (int k = 0; k < count; ++k)
        want[k] = sizeof(Unit) == 1 ? _mm_set1_epi8(char(wanted[k])) : _mm_set1_epi16(short(wanted[k]));
    // One bit for each byte of a block that begins a wanted unit.
    const auto hits = [&](__m128i block) {
        const auto equal = [](__m128i a, __m128i b) {
            return sizeof(Unit) == 1 ? _mm_cmpeq_epi8(a, b) : _mm_cmpeq_epi16(a, b);
        };
        __m128i hit = equal(block, want[0]);
        for (int k = 1; k < count; ++k)
            hit = _mm_or_si128(hit, equal(block, want[k]));
        const unsigned mask = unsigned(_mm_movemask_epi8(hit));
        return sizeof(Unit) == 2 ? mask & 0x5555 : mask; // a unit found sets both of its bits: one each
    };
    // Calls found for each bit of mask, bit b standing for the unit that begins at from + b.
    const auto report = [&](unsigned mask, const char* from) {
        while (mask) {
            const int bit = __builtin_ctz(mask);
            mask &= mask - 1;
            if (found((from + bit - begin) / qsizetype(sizeof(Unit))))
                return true;
        }
        return false;
    };
    if (bytes < 16) {
        // The first and the last w bytes of the text, which overlap, in one block: its low half
        // is the head, its high half the tail without the bytes the head already holds.
        const qsizetype w = bytes >= 8 ? 8 : 4;
        __m128i block;
        if (w == 8) {
            block = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(begin)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(end - 8)));
        } else {
            int head, tail;
            std::memcpy(&head, begin, 4);
            std::memcpy(&tail, end - 4, 4);
            block = _mm_unpacklo_epi32(_mm_cvtsi32_si128(head), _mm_cvtsi32_si128(tail));
        }
        const unsigned mask = hits(block);
        const unsigned half = (1u << w) - 1;
        return report(mask & half, begin) || report((mask >> w) & half & (~0u << (2 * w - bytes)), end - w);
    }
    const char* block = begin;
    for (; end - block >= 16; block += 16)
        if (report(hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block))), block))
            return true;
    if (block == end)
        return false;
    // The rest: the block that ends where the text does, without the bytes already read.
    const char* const last = end - 16;
    return report(hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(last))) & (~0u << (block - last)), last);
#else
    return oneByOne();
#endif
}

} // namespace UnitFinder
