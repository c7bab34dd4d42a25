#pragma once

#include "PictureQOZ.h"
#include "ThreadQOZ.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPainter;
class TK3BorrowerAccount;
class TK3Record;

// Makes the display pictures of queued items and borrowers in the background. Each queued object
// is a snapshot taken when it is queued (the fields its picture needs), held by shared pointer,
// so the owner may change or drop its own records while the loader works. Results are published
// only at hand-over pauses: the owner's timer reads them through ServicePause (take them with
// TakeProcessedIcons*) and resumes the loader. A stop request (AskToStop) ends the loader at its
// next hand-over point; it writes no result after that.

class ThreadGetItemIcons : public ThreadQOZ
{
    Q_OBJECT

public:
    explicit ThreadGetItemIcons(QObject* parent = nullptr);
    ~ThreadGetItemIcons() override;

    // Parameters; set them before queuing. A changed value applies to the objects taken after it.
    void SetParameters(qint64 itemIconMode, qint64 destinationWidth, double destinationHeight, bool forceDimensions,
                       bool useBorrowedFlag, const QStringList& borrowedItemUIDs);
    // The same with the lent IDs already case-folded: the set is shared, not copied, so an owner
    // may set it before every request.
    // twin: make each picture's double-density twin too; an owner that shows them on a
    // single-density screen asks for the picture alone (a fifth of the pair's bytes and work).
    void SetParametersWithKeys(qint64 itemIconMode, qint64 destinationWidth, double destinationHeight,
                               bool forceDimensions, bool useBorrowedFlag, const QSet<QString>& borrowedItemKeys,
                               bool twin = true);

    // Owner side: queue one object (a snapshot of it) unless its ID is pending already; true when
    // queued.
    bool QueueItem(const TK3Record& item);
    bool QueueAccount(const TK3BorrowerAccount& account);
    // Owner side: replace both queues by these objects, in order.
    void CreatePendingArrays(const QList<std::shared_ptr<TK3Record>>& items,
                             const QList<std::shared_ptr<TK3BorrowerAccount>>& accounts);
    bool IsPending(const QString& uniqueID) const;
    qsizetype PendingItemCount() const;
    qsizetype PendingAccountCount() const;

    // Owner side, only inside the ServicePause handler (the loader is paused): the results since
    // the last hand-over, which are then forgotten.
    QHash<QString, PictureQOZ> TakeProcessedIconsItems();
    QHash<QString, PictureQOZ> TakeProcessedIconsAccounts();
    // The results wait for the owner's next poll, or, once they hold this many bytes of pictures,
    // the loader pauses for the owner to take them: what waits stays bounded however fast the
    // pictures come.
    static constexpr qint64 kHandOverBytes = 4LL * 1024 * 1024;

    // p itself when it is exactly w by h, else a new transparent w by h picture with p centred in
    // it at its own size (cut when larger).
    static QImage EnsureCorrectSize(const QImage& p, qint64 w, qint64 h);

    // Draws a front picture whose artwork is of some size onto the painter's origin at size pixels.
    using FrontPainter = std::function<void(QPainter& g, const QSize& size)>;
    // The gallery picture pair, each drawn at its own size: 2w by 2h and w by h, the shelf and the
    // front (artwork frontArtwork) over it, both as wide as the picture; without twin the w by h
    // picture alone (no twin).
    static PictureQOZ MakeGalleryPicture(const QSize& frontArtwork, const FrontPainter& paintFront, qint64 w,
                                         double h, bool twin = true);

protected:
    void Run() override;

private:
    struct Parameters {
        qint64 itemIconMode = 0;
        qint64 destinationWidth = 0;
        double destinationHeight = 0;
        bool forceDimensions = false;
        bool useBorrowedFlag = false;
        QSet<QString> borrowedItemUIDs; // case-folded
        bool twin = true;
    };
    // One pass over both queues; false when a stop was asked for.
    bool DoActions();
    PictureQOZ MakePicture(const TK3Record& item, const Parameters& p) const;
    PictureQOZ MakePicture(const TK3BorrowerAccount& account, const Parameters& p) const;
    static PictureQOZ ForceSize(const PictureQOZ& picture, const Parameters& p);

    mutable QMutex queueMutex;
    Parameters parameters;
    // The queues, and how many times each ID stands in them: a view that scrolls through a large
    // library may queue thousands, and every request asks whether its ID is queued already.
    QList<std::shared_ptr<const TK3Record>> xItemRefs;
    QHash<QString, int> xPendingItems;
    QList<std::shared_ptr<const TK3BorrowerAccount>> xAccountRefs;
    QHash<QString, int> xPendingAccounts;

    // Written by the worker, read by the owner only while the worker is paused.
    QHash<QString, PictureQOZ> ProcessedIconsItems;
    QHash<QString, PictureQOZ> ProcessedIconsAccounts;
    // The bytes of the pictures in the two, since they were last taken.
    qint64 ProcessedBytes = 0;
    // Hands the results over now when they have reached kHandOverBytes, else when the throttle
    // allows.
    void HandOverWhenDue(const PictureQOZ& added);
};
