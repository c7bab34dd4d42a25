#include "ImportRecordBrowser.h"

#include "ExtensionGraphicsDraw.h"
#include "SidebarListbox.h"
#include "SidebarListboxGraphics.h"
#include "UtilityButtonBar.h"

#include <QApplication>
#include <QCursor>
#include <QResizeEvent>

namespace {

constexpr int kBarHeight = 23;
constexpr int kArrowWidth = 32;

} // namespace

ImportRecordBrowser::ImportRecordBrowser(const QList<GenericImportRecord>& records, QStringList& destinations,
                                         const QString& contentHeading, QWidget* parent)
    : QWidget(parent)
    , mRecords(records)
    , mDestinations(destinations)
{
    mList = new SidebarListbox(this);
    mList->SetColumnCount(2);
    mList->SetHasHeader(true);
    mList->SetHeaderAt(0, contentHeading);
    mList->SetHeaderAt(1, QStringLiteral("Map To"));
    mList->SetBackgroundStyle(1);
    mList->SetDefaultRowHeight(20);
    mList->SetAllowResizableColumns(false);
    mList->events.CellClick = [this](qint64 row, qint64 column, qint64 x, qint64 y) {
        return cellClick(row, column, x, y);
    };
    mList->events.KeyDown = [this](const QString& key) { return keyDown(key); };
    mList->events.CellTextPaint = [](SidebarListboxGraphics&, qint64 row, qint64 column, qint64, qint64) {
        return column == 1 && row >= 0 && row < kDestinations;
    };
    mList->events.CellBackgroundPaint = [this](SidebarListboxGraphics& g, qint64 row, qint64 column) {
        if (column == 1 && row >= 0 && row < kDestinations && row < mList->ListCount()) {
            const qint64 scale = qMax<qint64>(1, qint64(devicePixelRatioF()));
            ExtensionGraphics::DrawFlatPopupQOZ(g.Painter(), PopupLeft, qint64((mList->DefaultRowHeight() - 18) / 2),
                                                scale, DestinationCaption(row), nullptr, -1, -1, 0, false, true, true);
        }
        return false;
    };
    // A heading neither sorts nor changes anything: the rows stay in field order.
    mList->events.HeaderPressed = [this](qint64) {
        mList->SetSortingColumn(-1);
        return true;
    };

    const QColor border(184, 184, 184);
    mPrevious = new UtilityButtonBar(this);
    mPrevious->IsButton = true;
    mPrevious->HasLeftBorder = true;
    mPrevious->HasBottomBorder = true;
    mPrevious->SetBorderColor(border);
    mPrevious->SetCaption(QStringLiteral("\u25C2"));
    mPrevious->setEnabled(false);
    mCaption = new UtilityButtonBar(this);
    mCaption->HasLeftBorder = true;
    mCaption->HasRightBorder = true;
    mCaption->HasBottomBorder = true;
    mCaption->SetBorderColor(border);
    mCaption->SetCaptionAlignment(1);
    mCaption->SetCaption(QStringLiteral("Record 0 of 0"));
    mNext = new UtilityButtonBar(this);
    mNext->IsButton = true;
    mNext->HasRightBorder = true;
    mNext->HasBottomBorder = true;
    mNext->SetBorderColor(border);
    mNext->SetCaption(QStringLiteral("\u25B8"));
    mNext->setEnabled(false);

    connect(mPrevious, &UtilityButtonBar::Action, this, [this] { ShowRecord(mCurrent - 1); });
    connect(mNext, &UtilityButtonBar::Action, this, [this] { ShowRecord(mCurrent + 1); });
}

void ImportRecordBrowser::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int listHeight = qMax(0, height() - kBarHeight);
    mList->setGeometry(0, 0, w, listHeight);
    mPrevious->setGeometry(0, listHeight, kArrowWidth, kBarHeight);
    mCaption->setGeometry(kArrowWidth, listHeight, qMax(0, w - 2 * kArrowWidth), kBarHeight);
    mNext->setGeometry(w - kArrowWidth, listHeight, kArrowWidth, kBarHeight);
}

void ImportRecordBrowser::ShowRecord(qint64 index)
{
    mCurrent = index;
    mList->RemoveAllRows();
    if (index < 0 || index >= mRecords.size()) {
        mCaption->SetCaption(QStringLiteral("Record 0 of 0"));
        mPrevious->setEnabled(false);
        mNext->setEnabled(false);
        emit RecordShown(false);
        return;
    }
    mCaption->SetCaption(QStringLiteral("Record %1 of %2").arg(index + 1).arg(mRecords.size()));
    mList->BeginBulkLoadQOZ();
    // A row shows the start of a long field (a whole file picked by mistake can be one field);
    // the record itself, which the import reads, stays whole. A record of more fields than rows
    // are listed ends in a row that counts the rest.
    const GenericImportRecord& record = mRecords.at(index);
    const qsizetype shown = std::min(record.Fields.size(), kMostRows);
    for (qsizetype i = 0; i < shown; ++i)
        mList->AddRow(QStringList{SidebarListboxGraphics::ShownPart(record.Fields.at(i)), QString()});
    const qint64 more = qint64(record.Fields.size() - shown) + record.FieldsNotKept;
    if (more > 0)
        mList->AddRow(QStringList{more == 1 ? QStringLiteral("1 more field not shown")
                                            : QStringLiteral("%1 more fields not shown").arg(more),
                                  QString()});
    mList->EndBulkLoadQOZ();
    mPrevious->setEnabled(index != 0);
    mNext->setEnabled(index != mRecords.size() - 1);
    emit RecordShown(true);
}

QString ImportRecordBrowser::DestinationCaption(qint64 row) const
{
    if (row < 0 || row >= kDestinations || row >= mDestinations.size())
        return QString();
    const QString& destination = mDestinations.at(row);
    if (destination.isEmpty())
        return QStringLiteral("Nowhere");
    return DestinationName ? DestinationName(destination) : destination;
}

void ImportRecordBrowser::SetDestination(qint64 row, const QString& destination)
{
    if (row < 0 || row >= kDestinations || row >= mDestinations.size())
        return;
    mDestinations[row] = destination;
    mList->InvalidateCell(row, 0);
    mList->InvalidateCell(row, 1);
}

bool ImportRecordBrowser::cellClick(qint64 row, qint64 column, qint64 x, qint64 y)
{
    if (row != -1 && (QApplication::keyboardModifiers() & Qt::ControlModifier)) {
        mList->SetSelected(row, !mList->Selected(row));
        return true;
    }
    if (row < 0 || row >= kDestinations || column != 1)
        return false;
    mList->SetListIndex(row);
    if (ChooseDestination)
        ChooseDestination(row, QCursor::pos() - QPoint(int(x), int(y)));
    return true;
}

bool ImportRecordBrowser::keyDown(const QString& key)
{
    if (key.size() != 1 || (key.at(0).unicode() != 8 && key.at(0).unicode() != 127))
        return false;
    const qint64 row = mList->ListIndex();
    if (row < 0 || row >= kDestinations)
        return false;
    SetDestination(row, QString());
    return true;
}
