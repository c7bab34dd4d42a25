#pragma once

#include "PictureQOZ.h"
#include "ThreadQOZ.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class TK3BorrowerAccount;

// Makes each borrower's own picture (or the generic borrower picture) at one size in the
// background. The borrowers are copied when given, so the owner's list may change while it runs;
// a copy shares the borrower's picture and the small pictures already made of it, so giving them
// costs no pixels, and a size made once is not made again.
// Results are published only at hand-over pauses (see ThreadGetItemIcons); a stop request ends it
// at its next hand-over point without a later write.
class ThreadGetBorrowerIcons : public ThreadQOZ
{
    Q_OBJECT

public:
    explicit ThreadGetBorrowerIcons(QObject* parent = nullptr);
    ~ThreadGetBorrowerIcons() override;

    // Owner side, before starting.
    void SetBorrowers(const QList<std::shared_ptr<TK3BorrowerAccount>>& borrowers);
    qint64 DestinationWidth = 0;
    qint64 DestinationHeight = 0;

    // Owner side, only inside the ServicePause handler.
    QHash<QString, PictureQOZ> TakeProcessedIcons();

protected:
    void Run() override;

private:
    QList<std::shared_ptr<const TK3BorrowerAccount>> xBorrowerRefs;
    QHash<QString, PictureQOZ> ProcessedIcons;
};
