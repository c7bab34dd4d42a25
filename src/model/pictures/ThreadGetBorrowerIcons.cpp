#include "ThreadGetBorrowerIcons.h"

#include "TK3BorrowerAccount.h"

ThreadGetBorrowerIcons::ThreadGetBorrowerIcons(QObject* parent)
    : ThreadQOZ(parent)
{
}

ThreadGetBorrowerIcons::~ThreadGetBorrowerIcons()
{
    StopAndWait();
}

void ThreadGetBorrowerIcons::SetBorrowers(const QList<std::shared_ptr<TK3BorrowerAccount>>& borrowers)
{
    xBorrowerRefs.clear();
    for (const auto& borrower : borrowers) {
        if (borrower)
            xBorrowerRefs.append(std::make_shared<const TK3BorrowerAccount>(*borrower));
    }
}

QHash<QString, PictureQOZ> ThreadGetBorrowerIcons::TakeProcessedIcons()
{
    return std::exchange(ProcessedIcons, {});
}

void ThreadGetBorrowerIcons::Run()
{
    ProcessedIcons.clear();
    const qint64 width = qBound(qint64(0), DestinationWidth, qint64(8192));
    const qint64 height = qBound(qint64(0), DestinationHeight, qint64(8192));
    for (const auto& borrower : std::as_const(xBorrowerRefs)) {
        const auto picture = borrower->GetBorrowerImage(width, height, true);
        if (AskedToStop)
            return;
        ProcessedIcons.insert(borrower->UniqueID, picture ? *picture : PictureQOZ());
        RequestGUIUpdate(false);
        if (AskedToStop)
            return;
    }
    RequestGUIUpdate(true);
}
