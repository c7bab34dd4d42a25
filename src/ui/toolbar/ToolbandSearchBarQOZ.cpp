#include "ToolbandSearchBarQOZ.h"

#include "CorePreferences.h"
#include "ToolbandSearchCanvasQOZ.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QTimer>

namespace {

// Positions of the band's design size (450 wide): everything but the plain strip keeps its distance
// from the right edge.
constexpr int designWidth = 450;

void checkProviders(QMenu* menu, const QString& provider, bool descend)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        // An entry that opens a sub-menu is no provider itself: only its entries get a mark.
        if (action->menu()) {
            if (descend)
                checkProviders(action->menu(), provider, false);
            continue;
        }
        action->setCheckable(true);
        action->setChecked(action->data().toString() == provider);
    }
}

} // namespace

ToolbandSearchBarQOZ::ToolbandSearchBarQOZ(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    resize(designWidth, 49);

    auto makePiece = [this](qint64 type) {
        auto* piece = new ToolbandSearchCanvasQOZ(this);
        piece->BlueType = type;
        return piece;
    };
    mCancel = makePiece(4);
    mBoxBottom = makePiece(3);
    // The program's text field, so that it keeps its own undo history and answers the Edit menu;
    // it also takes a pasted search text whole, however long.
    mSearch = new TextFieldUndo(this);
    mSearch->setObjectName(QStringLiteral("txtSearch"));
    mSearch->setFrame(false);
    mSearch->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = mSearch->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, QColor(0x01, 0x01, 0x01));
    mSearch->setPalette(palette);
    // Return and Enter begin the search at once and go no further; every other key, Escape
    // included, is the field's.
    mSearch->CaptureEnterKey = true;
    mBoxTop = makePiece(2);
    mDrop = makePiece(1);
    mDrop->SetHasSearchMenu(true);
    mLeftEmpty = makePiece(0);

    mTimer = new QTimer(this);
    mTimer->setInterval(1000);
    mTimer->setSingleShot(true);

    mSearch->setGeometry(299, 17, 132, 17);
    mBoxTop->setGeometry(299, 0, 132, 17);
    mBoxBottom->setGeometry(299, 33, 132, 16);
    mCancel->setGeometry(431, 0, 19, 49);
    mDrop->setGeometry(276, 0, 23, 49);
    mLeftEmpty->setGeometry(0, 0, 276, 49);
    // The field lies over the lower edge's first row.
    mSearch->raise();

    connect(mCancel, &ToolbandSearchCanvasQOZ::StopSearch, this, &ToolbandSearchBarQOZ::stopSearch);
    connect(mDrop, &ToolbandSearchCanvasQOZ::ShowSearchMenu, this, &ToolbandSearchBarQOZ::showSearchMenu);
    connect(mSearch, &TextFieldUndo::TextChange, this, &ToolbandSearchBarQOZ::textChanged);
    connect(mSearch, &TextFieldUndo::Action, this, &ToolbandSearchBarQOZ::ForcePerformSearch);
    connect(mTimer, &QTimer::timeout, this, &ToolbandSearchBarQOZ::performSearch);

    PopUpMenuQOZ = [](QMenu* menu, const QPoint& position) { return menu->exec(position); };
}

ToolbandSearchBarQOZ::~ToolbandSearchBarQOZ() = default;

void ToolbandSearchBarQOZ::layoutPieces()
{
    const int right = width();
    auto place = [right](QWidget* w, int designLeft) { w->move(right - (designWidth - designLeft), w->y()); };
    place(mCancel, 431);
    place(mBoxBottom, 299);
    place(mSearch, 299);
    place(mBoxTop, 299);
    place(mDrop, 276);
    mLeftEmpty->resize(qMax(0, mDrop->x()), mLeftEmpty->height());
}

void ToolbandSearchBarQOZ::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPieces();
}

void ToolbandSearchBarQOZ::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (mOpened)
        return;
    mOpened = true;
    mDrop->SetHasSearchMenu(HasSearchMenu);
    if (SmallVersion)
        AdjustForSmallVersion();
    emit Open();
}

void ToolbandSearchBarQOZ::AdjustForSmallVersion()
{
    resize(width(), 33);
    for (QWidget* piece : {static_cast<QWidget*>(mLeftEmpty), static_cast<QWidget*>(mDrop),
                           static_cast<QWidget*>(mCancel)})
        piece->resize(piece->width(), height());
    mBoxTop->resize(mBoxTop->width(), 9);
    mBoxBottom->resize(mBoxBottom->width(), 8);
    mSearch->move(mSearch->x(), mBoxTop->height());
    mBoxBottom->move(mBoxBottom->x(), mSearch->y() + mSearch->height());
}

void ToolbandSearchBarQOZ::paintEvent(QPaintEvent*)
{
    // The inside of the box, behind the transparent field, is the band's white background.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xFF, 0xFF, 0xFF));
}

void ToolbandSearchBarQOZ::textChanged()
{
    if (!CorePreferences::GetPrefsBoolValue(QStringLiteral("EnableLiveSearch"), QString(), false))
        return;
    // Each change pushes the search one second further.
    mTimer->stop();
    mTimer->start();
}

void ToolbandSearchBarQOZ::performSearch()
{
    mTimer->stop();
    LastSearchQuery = mSearch->text();
    emit SearchBegin(LastSearchQuery);
    mCancel->SearchActive = !mSearch->text().isEmpty();
    mCancel->repaint();
}

void ToolbandSearchBarQOZ::ForcePerformSearch()
{
    mTimer->stop();
    performSearch();
}

void ToolbandSearchBarQOZ::stopSearch()
{
    mSearch->clear();
    mTimer->stop();
    LastSearchQuery = mSearch->text();
    emit SearchBegin(LastSearchQuery);
}

void ToolbandSearchBarQOZ::showSearchMenu(qint64 x, qint64 y)
{
    QMenu menu(this);
    if (PopulateDropDown && PopulateDropDown(&menu))
        return;
    checkProviders(&menu, CurrentSearchProvider, true);
    const QPoint pointer = QCursor::pos();
    const QPoint position(pointer.x() - int(x), pointer.y() - int(y) + 24);
    QAction* chosen = PopUpMenuQOZ ? PopUpMenuQOZ(&menu, position) : nullptr;
    if (!chosen)
        return;
    CurrentSearchProvider = chosen->data().toString();
    LastSearchQuery = mSearch->text();
    emit SearchBegin(LastSearchQuery);
}
