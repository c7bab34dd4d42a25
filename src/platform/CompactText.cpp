#include "CompactText.h"

#include <QStringEncoder>

#include <atomic>
#include <cstring>
#include <new>
#include <string_view>

static_assert(sizeof(CompactText) == sizeof(void*));

namespace {

// The UTF-8 length of text, or -1 when it holds an unpaired surrogate (which UTF-8 cannot hold).
qsizetype utf8SizeOf(QStringView text) noexcept
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    qsizetype bytes = 0;
    while (p != end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            ++bytes;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (c < 0xD800 || c > 0xDFFF) {
            bytes += 3;
        } else if (c < 0xDC00 && p != end && *p >= 0xDC00 && *p <= 0xDFFF) {
            ++p;
            bytes += 4;
        } else {
            return -1;
        }
    }
    return bytes;
}

// Decodes UTF-8 that utf16SizeOfValidUtf8 accepted.
char16_t* decodeValidUtf8(const unsigned char* p, const unsigned char* end, char16_t* out) noexcept
{
    while (p != end) {
        // Plain ASCII eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            for (int i = 0; i < 8; ++i)
                out[i] = p[i];
            p += 8;
            out += 8;
        }
        if (p == end)
            break;
        const unsigned char b = *p;
        if (b < 0x80) {
            *out++ = b;
            ++p;
        } else if (b < 0xE0) {
            *out++ = char16_t(((b & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (b < 0xF0) {
            *out++ = char16_t(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            const char32_t c = (char32_t(b & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6)
                               | char32_t(p[3] & 0x3F);
            *out++ = char16_t(0xD800 + ((c - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            p += 4;
        }
    }
    return out;
}

} // namespace

qsizetype CompactText::utf16SizeOfValidUtf8(QByteArrayView utf8) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* const end = p + utf8.size();
    qsizetype units = 0;
    while (p != end) {
        // Plain ASCII eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
            units += 8;
        }
        if (p == end)
            break;
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            ++units;
            continue;
        }
        const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
        if (b >= 0xC2 && b <= 0xDF) {
            if (end - p < 2 || !continuation(p[1]))
                return -1;
            p += 2;
            ++units;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (end - p < 3 || !continuation(p[1]) || !continuation(p[2]))
                return -1;
            if (b == 0xE0 && p[1] < 0xA0) // overlong
                return -1;
            if (b == 0xED && p[1] >= 0xA0) // a surrogate
                return -1;
            p += 3;
            ++units;
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (end - p < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
                return -1;
            if (b == 0xF0 && p[1] < 0x90) // overlong
                return -1;
            if (b == 0xF4 && p[1] >= 0x90) // beyond U+10FFFF
                return -1;
            p += 4;
            units += 2;
        } else {
            return -1; // a stray continuation byte, an overlong lead or no lead at all
        }
    }
    return units;
}

CompactText::Data* CompactText::allocate(bool utf16, qsizetype units)
{
    static_assert(sizeof(Data) == 24);
    const size_t bytes = sizeof(Data) + size_t(units) * (utf16 ? sizeof(char16_t) : 1);
    Data* d = static_cast<Data*>(::operator new(bytes));
    new (&d->ref) std::atomic<int>(1);
    new (&d->foldedUnits) std::atomic<quint64>(0);
    d->length16 = Data::kLong;
    d->utf16 = utf16 ? 1 : 0;
    d->size = quint64(units);
    return d;
}

CompactText::CompactText(QStringView text)
{
    if (text.isEmpty())
        return;
    const qsizetype utf8Size = utf8SizeOf(text);
    if (utf8Size < 0 || utf8Size > 2 * text.size()) {
        m_d = allocate(true, text.size());
        std::memcpy(m_d->units(), text.utf16(), size_t(text.size()) * sizeof(char16_t));
        return;
    }
    m_d = allocate(false, utf8Size);
    if (text.size() < qsizetype(Data::kLong))
        m_d->length16 = quint32(text.size());
    // The text holds no unpaired surrogate: the encoder writes exactly its UTF-8.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    encoder.appendToBuffer(m_d->units(), text);
}

CompactText CompactText::fromUtf8(QByteArrayView utf8)
{
    CompactText result;
    if (utf8.isEmpty())
        return result;
    // QString::fromUtf8 drops a byte order mark at the start: such text goes through it too.
    const bool byteOrderMark = utf8.startsWith("\xEF\xBB\xBF");
    const qsizetype units = byteOrderMark ? -1 : utf16SizeOfValidUtf8(utf8);
    if (units < 0)
        return CompactText(QString::fromUtf8(utf8));
    // Valid UTF-8 decodes to a text without unpaired surrogates whose UTF-8 is these very bytes:
    // the form is chosen as for that text.
    if (utf8.size() <= 2 * units) {
        result.m_d = allocate(false, utf8.size());
        if (units < qsizetype(Data::kLong))
            result.m_d->length16 = quint32(units);
        std::memcpy(result.m_d->units(), utf8.data(), size_t(utf8.size()));
    } else {
        result.m_d = allocate(true, units);
        const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
        decodeValidUtf8(p, p + utf8.size(), reinterpret_cast<char16_t*>(result.m_d->units()));
    }
    return result;
}


quint64 CompactText::findFoldedUnits() const noexcept
{
    const auto fold = [](char16_t unit) {
        if (unit < 0x80)
            return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
        return QChar(unit).toCaseFolded().unicode();
    };
    quint64 bits = 0;
    if (m_d->utf16) {
        for (const QChar unit : utf16())
            bits |= UnitBit(fold(unit.unicode()));
    } else {
        const QByteArrayView bytes = utf8();
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const unsigned char* const end = p + bytes.size();
        while (p != end) {
            const unsigned char b = *p;
            if (b < 0x80) {
                bits |= UnitBit(fold(b));
                ++p;
            } else if (b < 0xE0) {
                bits |= UnitBit(fold(char16_t(((b & 0x1F) << 6) | (p[1] & 0x3F))));
                p += 2;
            } else if (b < 0xF0) {
                bits |= UnitBit(fold(char16_t(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F))));
                p += 3;
            } else {
                // Beyond the BMP: two surrogates, which fold to themselves.
                const char32_t c = (char32_t(b & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12)
                                   | (char32_t(p[2] & 0x3F) << 6) | char32_t(p[3] & 0x3F);
                bits |= UnitBit(char16_t(0xD800 + ((c - 0x10000) >> 10)));
                bits |= UnitBit(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
                p += 4;
            }
        }
    }
    m_d->foldedUnits.store(bits, std::memory_order_relaxed);
    return bits;
}

void CompactText::release(Data* d) noexcept
{
    if (d->ref.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        d->foldedUnits.~atomic();
        d->ref.~atomic();
        ::operator delete(d);
    }
}


qsizetype CompactText::size() const noexcept
{
    if (!m_d)
        return 0;
    if (m_d->utf16)
        return qsizetype(m_d->size);
    return m_d->length16 != Data::kLong ? qsizetype(m_d->length16) : utf16SizeOfValidUtf8(utf8());
}

char16_t* CompactText::writeUtf16(char16_t* out) const noexcept
{
    if (!m_d)
        return out;
    if (m_d->utf16) {
        std::memcpy(out, m_d->units(), size_t(m_d->size) * sizeof(char16_t));
        return out + m_d->size;
    }
    // Held UTF-8 is valid, so it decodes without checks.
    const auto* p = reinterpret_cast<const unsigned char*>(m_d->units());
    return decodeValidUtf8(p, p + m_d->size, out);
}

QString CompactText::toString() const
{
    if (!m_d)
        return QString();
    // Made at its exact length: no spare room is left behind.
    QString text(size(), Qt::Uninitialized);
    writeUtf16(reinterpret_cast<char16_t*>(text.data()));
    return text;
}

qsizetype CompactText::maxUtf8Size() const noexcept
{
    if (!m_d)
        return 0;
    return qsizetype(m_d->utf16 ? 3 * m_d->size : m_d->size);
}

char* CompactText::writeUtf8(char* out) const
{
    if (!m_d)
        return out;
    if (!m_d->utf16) {
        std::memcpy(out, m_d->units(), size_t(m_d->size));
        return out + qsizetype(m_d->size);
    }
    // Qt's encoder is the fast way, but it writes U+FFFD for an unpaired surrogate where toUtf8
    // writes "?"; text where U+FFFD came out (rare) is converted again the other way.
    const QStringView text = utf16();
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    char* end = encoder.appendToBuffer(out, text);
    if (std::string_view(out, size_t(end - out)).find("\xEF\xBF\xBD") != std::string_view::npos) {
        const QByteArray bytes = text.toUtf8();
        std::memcpy(out, bytes.constData(), size_t(bytes.size()));
        end = out + bytes.size();
    }
    return end;
}

QByteArray CompactText::toUtf8() const
{
    if (!m_d)
        return QByteArray();
    if (!m_d->utf16)
        return QByteArray(m_d->units(), qsizetype(m_d->size));
    return utf16().toUtf8();
}

bool CompactText::equalsHeld(const CompactText& other) const noexcept
{
    if (!m_d || !other.m_d || m_d->utf16 != other.m_d->utf16 || m_d->size != other.m_d->size)
        return false; // the form is a function of the text: equal texts share it
    const size_t bytes = size_t(m_d->size) * (m_d->utf16 ? sizeof(char16_t) : 1);
    return std::memcmp(m_d->units(), other.m_d->units(), bytes) == 0;
}

bool CompactText::equals(QStringView other) const
{
    if (!m_d)
        return other.isEmpty();
    if (m_d->utf16)
        return utf16() == other;
    return toString() == other;
}
