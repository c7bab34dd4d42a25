#include "SegmentedFieldQOZ.h"

#include <QDropEvent>
#include <QMouseEvent>

namespace {

constexpr qsizetype kMaxValueHistory = 21;

} // namespace

SegmentedFieldQOZ::SegmentedFieldQOZ(QWidget* parent)
    : TextFieldUndo(parent)
{
    setAlignment(Qt::AlignRight);
    AcceptTabQOZ = true;
    connect(this, &QLineEdit::selectionChanged, this, [this] { Event_SelChange(); });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { Event_SelChange(); });
}

SegmentedFieldQOZ::~SegmentedFieldQOZ() = default;

void SegmentedFieldQOZ::SetLocaleQOZ(const QLocale& l)
{
    locale = l;
    RedisplayQOZ(iLastFrame);
}

bool SegmentedFieldQOZ::IsDigitKeyQOZ(const QString& key)
{
    return key.size() == 1 && key.at(0) >= QLatin1Char('0') && key.at(0) <= QLatin1Char('9');
}

ushort SegmentedFieldQOZ::NavigationCodeQOZ(const QString& key, bool* wasTab) const
{
    ushort code = key.isEmpty() ? 0 : key.at(0).unicode();
    *wasTab = code == 9;
    if (*wasTab)
        code = ShiftHeldQOZ() ? 28 : 29;
    return code;
}

// ---- value history ----

void SegmentedFieldQOZ::ResetHistory()
{
    TextFieldUndo::ResetHistory();
    valueHistory = {SegmentValueQOZ()};
}

void SegmentedFieldQOZ::RecordValueQOZ()
{
    if (restoring)
        return;
    const QDateTime value = SegmentValueQOZ();
    if (!valueHistory.isEmpty() && valueHistory.last() == value)
        return;
    valueHistory.append(value);
    while (valueHistory.size() > kMaxValueHistory)
        valueHistory.removeFirst();
}

bool SegmentedFieldQOZ::CanUndoQOZ() const
{
    return !isReadOnly() && valueHistory.size() >= 2;
}

void SegmentedFieldQOZ::UndoAction()
{
    if (!CanUndoQOZ())
        return;
    valueHistory.removeLast();
    restoring = true;
    RestoreSegmentValueQOZ(valueHistory.last());
    restoring = false;
}

bool SegmentedFieldQOZ::HandleMenuItemQOZ(const QString& itemName)
{
    if (itemName == QLatin1String("EditCut") || itemName == QLatin1String("EditPaste")
        || itemName == QLatin1String("EditClear") || itemName == QLatin1String("EditSelectAll"))
        return true;
    return TextFieldUndo::HandleMenuItemQOZ(itemName);
}

// ---- segments ----

QPair<qint64, qint64> SegmentedFieldQOZ::SegmentRangeQOZ(qint64 segment) const
{
    return segment >= 1 && segment <= 3 ? segmentRanges[segment] : QPair<qint64, qint64>(0, 0);
}

void SegmentedFieldQOZ::SetSegmentRangeQOZ(qint64 segment, qint64 start, qint64 length)
{
    if (segment >= 1 && segment <= 3)
        segmentRanges[segment] = {start, length};
}

qint64 SegmentedFieldQOZ::HitTestQOZ(qint64 position) const
{
    for (qint64 segment : SegmentsQOZ()) {
        const auto [start, length] = SegmentRangeQOZ(segment);
        if (start >= 0 && position >= start && position <= start + length)
            return segment;
    }
    return 0;
}

void SegmentedFieldQOZ::Event_SelChange()
{
    if (assigningSelection)
        return;
    assigningSelection = true;
    if (HasFocus) {
        const qint64 start = hasSelectedText() ? selectionStart() : cursorPosition();
        const qint64 length = selectedText().size();
        const qint64 segment = HitTestQOZ(start);
        if (segment != iLastFrame)
            SegmentLeftQOZ();
        iLastFrame = segment;
        const auto [segStart, segLength] = segment == 0 ? QPair<qint64, qint64>(0, 0) : SegmentRangeQOZ(segment);
        if (start != segStart || length != segLength) {
            if (segLength > 0)
                setSelection(static_cast<int>(segStart), static_cast<int>(segLength));
            else
                setCursorPosition(static_cast<int>(segStart));
        }
    } else {
        setCursorPosition(0);
        iLastFrame = 0;
    }
    assigningSelection = false;
}

bool SegmentedFieldQOZ::RaiseMouseDown(qint64 x, qint64 y)
{
    if (!HasFocus)
        setFocus(Qt::MouseFocusReason);
    SegmentPressedQOZ();
    const qint64 position = cursorPositionAt(QPoint(static_cast<int>(x), static_cast<int>(y)));
    RedisplayQOZ(HitTestQOZ(position));
    return true;
}

void SegmentedFieldQOZ::RaiseOpen()
{
    setReadOnly(false);
    AcceptTabQOZ = true;
    setAlignment(Qt::AlignRight);
    RedisplayQOZ(0);
    emit Open();
}

// ---- text from outside ----

void SegmentedFieldQOZ::mouseReleaseEvent(QMouseEvent* e)
{
    // The line edit's middle click would put the X11 selection into the text, which the value
    // would not follow.
    if (e->button() == Qt::MiddleButton) {
        e->accept();
        return;
    }
    TextFieldUndo::mouseReleaseEvent(e);
}

// A drop of text is refused from the start, so that the drag shows it is not taken and a source
// that moves its text keeps it.
void SegmentedFieldQOZ::dragEnterEvent(QDragEnterEvent* e)
{
    e->ignore();
}

void SegmentedFieldQOZ::dragMoveEvent(QDragMoveEvent* e)
{
    e->ignore();
}

void SegmentedFieldQOZ::dropEvent(QDropEvent* e)
{
    e->ignore();
}
