#pragma once

#include "LibraryContents.h"
#include "PictureQOZ.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QTimer;
class SidebarListbox;
class ThreadQOZ;

// The 16-point pictures of one lending list, loaded on a worker thread: the loader, and the
// timer that hands each picture the loader has finished to the rows of its record. A new load
// stops the one before; Stop ends the loader and waits for its thread, which ends after the
// picture it is making.
class ListPictureLoad : public QObject
{
    Q_OBJECT

public:
    // tagOfRow: the tag that carries a row's borrower or item record (a row whose tag carries
    // neither gets no picture). The timer takes timerName as its object name.
    ListPictureLoad(SidebarListbox* list, std::function<QVariant(qint64 row)> tagOfRow, const QString& timerName,
                    QObject* parent);
    ~ListPictureLoad() override;

    void LoadItemPictures(const QList<LibraryContents::ItemPtr>& items);
    void LoadBorrowerPictures(const QList<LibraryContents::BorrowerPtr>& borrowers);
    void Stop();
    bool Loading() const { return mLoader != nullptr; }
    QTimer* Timer() const { return mTimer; }
    // One tick of the timer.
    void Tick();

signals:
    // The loader ended by itself, every picture handed out.
    void Ended();

private:
    void start(ThreadQOZ* loader, std::function<QHash<QString, PictureQOZ>()> take);

    SidebarListbox* mList;
    std::function<QVariant(qint64 row)> mTagOfRow;
    QTimer* mTimer;
    ThreadQOZ* mLoader = nullptr;
    std::function<QHash<QString, PictureQOZ>()> mTake;
};
