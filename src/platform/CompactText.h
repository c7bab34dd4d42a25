#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <atomic>

// A text held in the smaller of its two encodings: UTF-8 when that takes fewer bytes than UTF-16
// (plain and accented Latin text: about half), else UTF-16 (text mostly in CJK scripts, which
// UTF-8 would make half as large again). Meant for long free texts that are read far more often
// than written and mostly read whole: summaries, notes, review texts.
//
// The value is implicitly shared and never changes once made, so copies are cheap and several
// threads may read one at a time. It is one pointer large; an empty text allocates nothing. The
// form depends on the text alone: equal texts are held in the same form.
//
//     CompactText summary = QStringLiteral("Émile's garden");   // held as UTF-8
//     QString shown = summary;                                    // decoded on each call
//     CompactText read = CompactText::fromUtf8(rows.utf8(column)); // the bytes copied, not decoded
//
// A text holding an unpaired surrogate is kept as UTF-16, so it reads back exactly; written out as
// UTF-8 it gives "?" in its place, as QString::toUtf8 does. Bytes that are not valid UTF-8 are
// decoded as QString::fromUtf8 does (each bad sequence one U+FFFD) and held as that text.
// A null and an empty QString make the same (empty) text; toString() of it is a null QString.
class CompactText
{
public:
    CompactText() noexcept = default;
    // Implicit, so that a QString can be assigned where a compact text is held.
    CompactText(const QString& text) : CompactText(QStringView(text)) {}
    explicit CompactText(QStringView text);
    // The text of UTF-8 bytes, equal to CompactText(QString::fromUtf8(utf8)) (which also drops a
    // byte order mark at the start); valid UTF-8 that is held as UTF-8 is copied without being
    // decoded.
    static CompactText fromUtf8(QByteArrayView utf8);

    CompactText(const CompactText& other) noexcept : m_d(other.m_d)
    {
        if (m_d)
            m_d->ref.fetch_add(1, std::memory_order_relaxed);
    }
    CompactText(CompactText&& other) noexcept : m_d(other.m_d) { other.m_d = nullptr; }
    CompactText& operator=(const CompactText& other) noexcept
    {
        if (other.m_d)
            other.m_d->ref.fetch_add(1, std::memory_order_relaxed);
        Data* const old = m_d;
        m_d = other.m_d;
        if (old)
            release(old);
        return *this;
    }
    // Copies, moves, the destructor, clear and the views are inline, with the freeing out of line:
    // an item holds dozens of texts, most of them empty, and a load or a search over a library
    // touches each.
    CompactText& operator=(CompactText&& other) noexcept
    {
        Data* const old = m_d;
        m_d = other.m_d;
        if (this != &other) {
            other.m_d = nullptr;
            if (old)
                release(old);
        }
        return *this;
    }
    CompactText& operator=(const QString& text) { return *this = CompactText(text); }
    ~CompactText()
    {
        if (m_d)
            release(m_d);
    }

    bool isEmpty() const noexcept { return m_d == nullptr; }
    void clear() noexcept
    {
        Data* const old = m_d;
        m_d = nullptr;
        if (old)
            release(old);
    }

    QString toString() const;
    // Implicit, so that the text goes where a QString is taken.
    operator QString() const { return toString(); }

    // The length of the text in UTF-16 units (QString::size of toString()).
    qsizetype size() const noexcept;
    // Writes the text in UTF-16 at out (room for size() units); returns the end.
    char16_t* writeUtf16(char16_t* out) const noexcept;

    // The text as held: as UTF-8 (isUtf8) or as UTF-16. The view of the other form is empty.
    bool isUtf8() const noexcept { return m_d && !m_d->utf16; }
    QByteArrayView utf8() const noexcept
    {
        if (!m_d || m_d->utf16)
            return {};
        return QByteArrayView(m_d->units(), qsizetype(m_d->size));
    }
    QStringView utf16() const noexcept
    {
        if (!m_d || !m_d->utf16)
            return {};
        return QStringView(reinterpret_cast<const char16_t*>(m_d->units()), qsizetype(m_d->size));
    }

    // Which UTF-16 units the text holds, letter case folded (QChar::toCaseFolded of each unit), in
    // brief: the bit UnitBit gives each of them is set. A text holds no unit whose bit is clear, so
    // a search can pass over a text that lacks a unit of what it looks for without reading it.
    // Worked out when first asked, then kept with the text (any thread may ask); 0 for an empty text.
    quint64 foldedUnits() const noexcept
    {
        if (!m_d)
            return 0;
        const quint64 known = m_d->foldedUnits.load(std::memory_order_relaxed);
        return known ? known : findFoldedUnits();
    }
    // The bit of a case-folded unit in foldedUnits: one of its own for each ASCII letter and
    // digit; the other units share the remaining bits.
    static constexpr quint64 UnitBit(char16_t folded) noexcept
    {
        if (folded >= u'a' && folded <= u'z')
            return quint64(1) << (folded - u'a');
        if (folded >= u'0' && folded <= u'9')
            return quint64(1) << (26 + folded - u'0');
        if (folded < 0x80)
            return quint64(1) << (36 + folded % 8);
        return quint64(1) << (44 + folded % 20);
    }

    // How many bytes writeUtf8 may write at most.
    qsizetype maxUtf8Size() const noexcept;
    // Writes the text in UTF-8 as QString::toUtf8 gives it, at out (room for maxUtf8Size()
    // bytes); returns the end of what it wrote.
    char* writeUtf8(char* out) const;
    QByteArray toUtf8() const;

    friend bool operator==(const CompactText& a, const CompactText& b) noexcept { return a.equals(b); }
    friend bool operator!=(const CompactText& a, const CompactText& b) noexcept { return !a.equals(b); }
    friend bool operator==(const CompactText& a, const QString& b) { return a.equals(QStringView(b)); }
    friend bool operator==(const QString& a, const CompactText& b) { return b.equals(QStringView(a)); }
    friend bool operator!=(const CompactText& a, const QString& b) { return !a.equals(QStringView(b)); }
    friend bool operator!=(const QString& a, const CompactText& b) { return !b.equals(QStringView(a)); }

    // The UTF-16 length of valid UTF-8 (Unicode's definition: no overlong forms, no surrogates,
    // nothing beyond U+10FFFF); -1 when it is not valid.
    static qsizetype utf16SizeOfValidUtf8(QByteArrayView utf8) noexcept;

private:
    // The shared, never changing block of a text: its header, then its units (bytes or char16_t).
    struct Data {
        static constexpr quint32 kLong = 0xFFFFFFFF;
        std::atomic<int> ref;
        quint32 length16; // the UTF-16 length of a text held as UTF-8, kLong when it does not fit here
        quint64 utf16 : 1;
        quint64 size : 63; // in units of its form
        std::atomic<quint64> foldedUnits; // 0 until first asked

        char* units() { return reinterpret_cast<char*>(this + 1); }
        const char* units() const { return reinterpret_cast<const char*>(this + 1); }
    };
    static Data* allocate(bool utf16, qsizetype units);
    // Lets a holder's reference go: the last one frees the text.
    static void release(Data* d) noexcept;
    // Equal texts that share their block (as texts read together do) are equal at once.
    bool equals(const CompactText& other) const noexcept { return m_d == other.m_d || equalsHeld(other); }
    bool equalsHeld(const CompactText& other) const noexcept;
    bool equals(QStringView other) const;
    quint64 findFoldedUnits() const noexcept;

    Data* m_d = nullptr;
};

Q_DECLARE_TYPEINFO(CompactText, Q_RELOCATABLE_TYPE);

// A compact text as UTF-16 for as long as this lives, without a heap allocation for a text of up
// to 128 units: the held UTF-16 itself, or the held UTF-8 decoded into a buffer of its own. For
// code that reads a text of many items in a loop and needs only a view of each.
//
//     const CompactTextUtf16 genre(item.Genre);
//     if (genre.view().contains(wanted, Qt::CaseInsensitive)) ...
class CompactTextUtf16
{
public:
    explicit CompactTextUtf16(const CompactText& text)
    {
        if (!text.isUtf8()) {
            m_view = text.utf16();
            return;
        }
        m_units.resize(text.size());
        text.writeUtf16(m_units.data());
        m_view = QStringView(m_units.constData(), m_units.size());
    }
    CompactTextUtf16(const CompactTextUtf16&) = delete;
    CompactTextUtf16& operator=(const CompactTextUtf16&) = delete;

    QStringView view() const { return m_view; }

private:
    QVarLengthArray<char16_t, 128> m_units;
    QStringView m_view;
};
