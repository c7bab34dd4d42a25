#include "PopupMenuQOZ.h"

#include <QLocale>

PopupMenuQOZ::PopupMenuQOZ(QWidget* parent)
    : QComboBox(parent)
{
}

PopupMenuQOZ::~PopupMenuQOZ() = default;

void PopupMenuQOZ::AddRowWithTagQOZ(const QString& text, const QVariant& tag, const PictureQOZ* icon,
                                    bool doubleAmpersands)
{
    Q_UNUSED(icon)
    Q_UNUSED(doubleAmpersands)
    addItem(text);
    setItemData(count() - 1, tag);
}

bool PopupMenuQOZ::IsNumericQOZ(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    case QMetaType::QString: {
        bool ok = false;
        QLocale::c().toDouble(value.toString().trimmed(), &ok);
        return ok;
    }
    default:
        return false;
    }
}

bool PopupMenuQOZ::TagMatchesQOZ(const QVariant& tag, const QVariant& value)
{
    // Comparing as numbers when only one side is numeric would make every text tag equal to 0.
    if (IsNumericQOZ(tag) && IsNumericQOZ(value))
        return QLocale::c().toDouble(tag.toString().trimmed()) == QLocale::c().toDouble(value.toString().trimmed());
    if (!tag.isValid() || !value.isValid())
        return tag.isValid() == value.isValid();
    if (tag.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
        return tag.typeId() == value.typeId() && tag.toString() == value.toString();
    return QVariant::compare(tag, value) == QPartialOrdering::Equivalent;
}

qint64 PopupMenuQOZ::FindRowQOZ(const QVariant& value, bool byTag) const
{
    for (int row = 0; row < count(); ++row) {
        if (byTag ? TagMatchesQOZ(itemData(row), value) : itemText(row) == value.toString())
            return row;
    }
    return -1;
}

void PopupMenuQOZ::SetPopupSelectionQOZ(const QVariant& value, bool byTag, const QVariant& fallback,
                                        bool fallbackIsValue)
{
    const qint64 row = FindRowQOZ(value, byTag);
    if (row >= 0) {
        setCurrentIndex(static_cast<int>(row));
        return;
    }
    if (!fallbackIsValue) {
        const qint64 index = fallback.toLongLong();
        setCurrentIndex(index == -2 ? -1 : static_cast<int>(index));
        return;
    }
    setCurrentIndex(static_cast<int>(FindRowQOZ(fallback, byTag)));
}
