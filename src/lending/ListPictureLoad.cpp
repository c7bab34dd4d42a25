#include "ListPictureLoad.h"

#include "LendingWindowParts.h"
#include "SidebarListbox.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"
#include "ThreadGetBorrowerIcons.h"
#include "ThreadGetItemIcons.h"

#include <QTimer>

ListPictureLoad::ListPictureLoad(SidebarListbox* list, std::function<QVariant(qint64 row)> tagOfRow,
                                 const QString& timerName, QObject* parent)
    : QObject(parent)
    , mList(list)
    , mTagOfRow(std::move(tagOfRow))
    , mTimer(new QTimer(this))
{
    mTimer->setObjectName(timerName);
    mTimer->setInterval(1);
    connect(mTimer, &QTimer::timeout, this, &ListPictureLoad::Tick);
}

ListPictureLoad::~ListPictureLoad()
{
    Stop();
}

void ListPictureLoad::LoadItemPictures(const QList<LibraryContents::ItemPtr>& items)
{
    auto* loader = new ThreadGetItemIcons(this);
    loader->SetParameters(1, 16, 16.0, false, false, {});
    loader->CreatePendingArrays(items, {});
    start(loader, [loader] { return loader->TakeProcessedIconsItems(); });
}

void ListPictureLoad::LoadBorrowerPictures(const QList<LibraryContents::BorrowerPtr>& borrowers)
{
    auto* loader = new ThreadGetBorrowerIcons(this);
    loader->SetBorrowers(borrowers);
    loader->DestinationWidth = 16;
    loader->DestinationHeight = 16;
    start(loader, [loader] { return loader->TakeProcessedIcons(); });
}

void ListPictureLoad::start(ThreadQOZ* loader, std::function<QHash<QString, PictureQOZ>()> take)
{
    Stop();
    mLoader = loader;
    mTake = std::move(take);
    mLoader->start();
    mTimer->start();
}

void ListPictureLoad::Stop()
{
    mTimer->stop();
    if (!mLoader)
        return;
    ThreadQOZ* thread = mLoader;
    mLoader = nullptr;
    mTake = {};
    // The loader looks at the stop request between pictures, so this waits for one small picture
    // at most. A loader left running could outlive the window, or the program at quit.
    thread->StopAndWait();
    delete thread;
}

void ListPictureLoad::Tick()
{
    ThreadQOZ* loader = mLoader;
    if (!loader) {
        mTimer->stop();
        return;
    }
    const auto result = loader->ServicePause([this](qint64 reason) {
        if (reason != -1)
            return;
        // The pictures finished since the last tick, by record ID, go to their records' rows.
        const QHash<QString, PictureQOZ> icons = mTake();
        if (icons.isEmpty())
            return;
        for (qint64 row = 0; row < mList->ListCount(); ++row) {
            const QVariant tag = mTagOfRow(row);
            QString uid;
            if (const auto item = LendingWindowParts::ItemOf(tag))
                uid = item->UniqueID;
            else if (const auto borrower = LendingWindowParts::BorrowerOf(tag))
                uid = borrower->UniqueID;
            else
                continue;
            const auto found = icons.constFind(uid);
            if (found != icons.constEnd())
                mList->SetRowPictureRetina(row, found.value());
        }
    });
    if (result == ThreadQOZ::ServiceResult::Ended && mLoader == loader) {
        mTimer->stop();
        mLoader = nullptr;
        mTake = {};
        loader->deleteLater();
        emit Ended();
    }
}
