#pragma once

#include "CompactText.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

// Turns UTF-8 text read from a database into QString or CompactText, sharing one value between
// equal short texts. A library holds the same genre, language, place, currency, role or name on thousands of
// items: with one interner for a whole read they all point to one buffer instead of one
// allocation each. Sharing is safe because both are implicitly shared: an item that edits its
// copy later detaches it (QString) or replaces it (CompactText) and leaves the others as they were.
//
// Long texts (summaries, notes) are rarely equal and are converted as they stand, with the spare
// room that decoding non-Latin text leaves behind given back.
//
// One interner serves one thread; give each reading thread its own.
class TextInterner
{
public:
    // Texts of more UTF-8 bytes than this are not shared.
    static constexpr qsizetype kLongestShared = 32;
    // How many different texts are held at most; later new texts are not shared.
    static constexpr qsizetype kMostShared = 16384;

    TextInterner();
    ~TextInterner();
    TextInterner(const TextInterner&) = delete;
    TextInterner& operator=(const TextInterner&) = delete;

    // The text of utf8 (decoded as QString::fromUtf8 does): an equal earlier text's QString when
    // there is one.
    QString text(QByteArrayView utf8);
    // The same as CompactText::fromUtf8(utf8): an equal earlier text's CompactText when there is one.
    CompactText compact(QByteArrayView utf8);

    // QString::fromUtf8(utf8) without the room it may have left over: decoding allocates one
    // character per byte, three times what a text in a non-Latin script needs.
    static QString decodeLean(QByteArrayView utf8);

    // How many different texts are held.
    qsizetype size() const { return m_count; }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t offset = 0; // of the text's bytes in m_bytes
        std::uint32_t length = 0;
        bool used = false;
        // Each made when first asked for in that form.
        QString value;
        CompactText compact;
    };
    // The slot holding utf8 (short and not empty), taken now if need be; null when the table is full.
    Slot* slotOf(QByteArrayView utf8);

    std::vector<Slot> m_slots;
    std::vector<char> m_bytes;
    qsizetype m_count = 0;
};
