#include "TextInterner.h"

#include <cstring>
#include <string_view>

namespace {

std::uint64_t hashOf(QByteArrayView bytes)
{
    // FNV-1a: the texts are short, and this needs no seed and no state.
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

} // namespace

TextInterner::TextInterner()
{
    // Room for the most texts held, so the table never grows.
    m_slots.resize(size_t(kMostShared) * 2);
    m_bytes.reserve(size_t(kMostShared) * 16);
}

TextInterner::~TextInterner() = default;

QString TextInterner::decodeLean(QByteArrayView utf8)
{
    QString text = QString::fromUtf8(utf8);
    // Only worth a reallocation when the spare room is large; a shrinking realloc mostly stays
    // in place.
    const qsizetype spare = text.capacity() - text.size();
    if (spare > 16 && spare > text.size() / 8)
        text.squeeze();
    return text;
}

TextInterner::Slot* TextInterner::slotOf(QByteArrayView utf8)
{
    const std::uint64_t hash = hashOf(utf8);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
        Slot& slot = m_slots[at];
        if (!slot.used) {
            // A full table takes no more: the texts that repeat most show up early, and a table
            // that grows with every distinct title costs more time than it saves memory.
            if (m_count >= kMostShared)
                return nullptr;
            slot.used = true;
            slot.hash = hash;
            slot.offset = std::uint32_t(m_bytes.size());
            slot.length = std::uint32_t(utf8.size());
            m_bytes.insert(m_bytes.end(), utf8.begin(), utf8.end());
            ++m_count;
            return &slot;
        }
        if (slot.hash == hash && slot.length == std::uint32_t(utf8.size())
            && std::memcmp(m_bytes.data() + slot.offset, utf8.data(), size_t(utf8.size())) == 0)
            return &slot;
    }
}

QString TextInterner::text(QByteArrayView utf8)
{
    if (utf8.isEmpty() || utf8.size() > kLongestShared)
        return decodeLean(utf8);
    Slot* slot = slotOf(utf8);
    if (!slot)
        return decodeLean(utf8);
    // A text decodes to at least one character, so a made value is never null.
    if (slot->value.isNull())
        slot->value = decodeLean(utf8);
    return slot->value;
}

CompactText TextInterner::compact(QByteArrayView utf8)
{
    if (utf8.isEmpty() || utf8.size() > kLongestShared)
        return CompactText::fromUtf8(utf8);
    Slot* slot = slotOf(utf8);
    if (!slot)
        return CompactText::fromUtf8(utf8);
    // Some byte sequences make an empty text (a lone byte order mark): made again each time.
    if (slot->compact.isEmpty())
        slot->compact = CompactText::fromUtf8(utf8);
    return slot->compact;
}
