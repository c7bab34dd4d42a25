#include "ListPictureLoad.h"

#include "LendingWindowParts.h"
#include "ThreadGetBorrowerIcons.h"
#include "ThreadGetItemIcons.h"

#include <QTimer>

ListPictureLoad::ListPictureLoad(SidebarListbox* list, std::function<std::optional<QString>(qint64 row)> uidOfRow,
                                 const QString& timerName, QObject* parent)
    : QObject(parent)
    , mList(list)
    , mUidOfRow(std::move(uidOfRow))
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
    thread->setParent(nullptr);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->AskToStop();
    if (thread->isFinished())
        thread->deleteLater();
}

void ListPictureLoad::Tick()
{
    ThreadQOZ* loader = mLoader;
    if (!loader) {
        mTimer->stop();
        return;
    }
    const bool ended = LendingWindowParts::ServicePictureLoader(loader, mTake, mList, mUidOfRow);
    if (ended && mLoader == loader) {
        mTimer->stop();
        mLoader = nullptr;
        mTake = {};
        loader->deleteLater();
        emit Ended();
    }
}
