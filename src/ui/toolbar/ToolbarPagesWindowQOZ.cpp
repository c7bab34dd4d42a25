#include "ToolbarPagesWindowQOZ.h"

#include "CrossToolbarItemQOZ.h"
#include "CrossToolbarQOZ.h"
#include "PictureQOZ.h"
#include "PlToolbarQOZ.h"

#include <QApplication>
#include <QStackedWidget>

ToolbarPagesWindowQOZ::ToolbarPagesWindowQOZ(QWidget* parent, const QString& title, QList<PageButton> pages)
    : WindowQOZ(parent, FrameDocument)
    , mPages(std::move(pages))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    SetHasMaximizeBoxQOZ(false);
    SetHasMinimizeBoxQOZ(true);
    // The library window stays open while this window refuses to close.
    setProperty("GuardedCloseQOZ", true);

    panMain = new QStackedWidget(this);
    panMain->setFixedSize(550, 500);
    setCentralWidget(panMain);

    xToolbar = new CrossToolbarQOZ(this);
    xToolbar->setVisible(false);
    xToolbar->Scaling = 0;
    xWinToolbar = PlToolbarQOZ::AddToWindowQOZ(this);
    connect(xToolbar, &CrossToolbarQOZ::Action, this,
            [this](const std::shared_ptr<CrossToolbarItemQOZ>& item) { xToolbar_Action(item); });
}

ToolbarPagesWindowQOZ::~ToolbarPagesWindowQOZ() = default;

void ToolbarPagesWindowQOZ::BuildPageToolbar(const QString& identifier, qint64 viewMode, qint64 viewSize)
{
    const auto flexibleSpace = [] {
        return std::make_shared<CrossToolbarItemQOZ>(QString(), QString(), QVariant(), PictureQOZ(),
                                                     CrossToolbarItemQOZ::FlexibleSpace, true, false);
    };
    QList<std::shared_ptr<CrossToolbarItemQOZ>> items;
    items.append(flexibleSpace());
    for (const PageButton& page : mPages)
        items.append(std::make_shared<CrossToolbarItemQOZ>(
            QString::fromLatin1(page.identifier), QString::fromLatin1(page.caption), QVariant(),
            ProjectImages::ToolbarPairQOZ(page.picture, false), ProjectImages::ToolbarPairQOZ(page.picture, true),
            CrossToolbarItemQOZ::PushButton, true, false));
    items.append(flexibleSpace());
    xToolbar->CreateToolbar(xWinToolbar, identifier, false, false, viewMode, viewSize, true, items);
    setFixedSize(sizeHint());
}

qint64 ToolbarPagesWindowQOZ::PageIndexOf(const std::shared_ptr<CrossToolbarItemQOZ>& item) const
{
    if (item) {
        for (qsizetype i = 0; i < mPages.size(); ++i) {
            if (item->Identifier == QLatin1String(mPages.at(i).identifier))
                return i;
        }
    }
    return -1;
}

void ToolbarPagesWindowQOZ::HighlightPageButton(qint64 index)
{
    if (index >= 0 && index < mPages.size())
        xToolbar->SetButtonHighlighted(QString::fromLatin1(mPages.at(index).identifier), true);
}

void ToolbarPagesWindowQOZ::SetHostWindowQOZ(QWidget* window)
{
    mHostWindow = window;
    setProperty("wParentLibraryQOZ", QVariant::fromValue<QObject*>(window));
}

bool ToolbarPagesWindowQOZ::PageRuns(int index) const
{
    Q_UNUSED(index)
    return false;
}

bool ToolbarPagesWindowQOZ::RunGoingQOZ() const
{
    for (int page = 0; page < panMain->count(); ++page) {
        if (PageRuns(page))
            return true;
    }
    return false;
}

bool ToolbarPagesWindowQOZ::KeptOpenByItsRun(QWidget* window)
{
    auto* tool = qobject_cast<ToolbarPagesWindowQOZ*>(window);
    if (!tool || !tool->RunGoingQOZ())
        return false;
    QApplication::beep();
    tool->Win32BringSelfForemostQOZ();
    return true;
}

void ToolbarPagesWindowQOZ::RunEndedOnPage(QWidget* page, const RunEnd& end)
{
    QWidget* w = page ? page->window() : nullptr;
    if (!w || w == page)
        return;
    if (!end.wantsClose && (end.stopped || end.hadErrors))
        return;
    auto* pages = qobject_cast<ToolbarPagesWindowQOZ*>(w);
    if (pages && !end.wantsClose)
        pages->CloseAfterFinishedRun();
    else
        w->close();
}

void ToolbarPagesWindowQOZ::CloseAfterFinishedRun()
{
    for (int page = 0; page < panMain->count(); ++page) {
        if (PageRuns(page)) {
            HighlightPageButton(page);
            panMain->setCurrentIndex(page);
            return;
        }
    }
    close();
}
