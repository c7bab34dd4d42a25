#pragma once

#include <QComboBox>
#include <QVariant>

struct PictureQOZ;

// Pop-up menu whose rows carry a value (the row tag) besides their text, and which selects a row
// by its text or its tag with a fallback when nothing matches. Its change event is Qt's
// currentIndexChanged.
class PopupMenuQOZ : public QComboBox
{
    Q_OBJECT

public:
    explicit PopupMenuQOZ(QWidget* parent = nullptr);
    ~PopupMenuQOZ() override;

    // The holder's own value; the control never reads or writes it.
    QVariant Tag;

    // Appends a row with the tag as its row tag. The icon is accepted and not shown. Qt shows row
    // texts as they are, so an "&" needs no doubling and doubleAmpersands changes nothing.
    virtual void AddRowWithTagQOZ(const QString& text, const QVariant& tag, const PictureQOZ* icon = nullptr,
                                  bool doubleAmpersands = false);
    // Selects the first row whose text (or tag, with byTag) matches value; otherwise the fallback:
    // a row index (-2 and -1 select no row) or, with fallbackIsValue, a value searched for the
    // same way (no row when none matches). Tags and values compare as numbers only when both are
    // numeric.
    virtual void SetPopupSelectionQOZ(const QVariant& value, bool byTag, const QVariant& fallback,
                                      bool fallbackIsValue);
    // A native menu icon of another platform: nothing here.
    virtual void SetPopMenuIconQOZ(qint64 index) { Q_UNUSED(index) }

    qint64 ListIndex() const { return currentIndex(); }
    void SetListIndex(qint64 index) { setCurrentIndex(static_cast<int>(index)); }
    QVariant RowTag(qint64 row) const { return itemData(static_cast<int>(row)); }

    // Whether a value reads as a number: a number, or a text that is one.
    static bool IsNumericQOZ(const QVariant& value);
    // Equality of a row tag and a value as the selection uses it.
    static bool TagMatchesQOZ(const QVariant& tag, const QVariant& value);

private:
    qint64 FindRowQOZ(const QVariant& value, bool byTag) const;
};
