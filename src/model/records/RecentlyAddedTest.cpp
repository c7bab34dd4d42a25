#include "RecentlyAddedTest.h"

#include "TK3Record.h"
#include "TK3RecordNaming.h"

RecentlyAddedTest::RecentlyAddedTest(const QDateTime& now)
    : mCutoff(TK3RecordNaming::RecentlyAddedCutoff(now))
    , mCutoffDay(QDateTime::fromSecsSinceEpoch(mCutoff).date().toJulianDay())
{
}

bool RecentlyAddedTest::Test(const TK3Record& item) const
{
    const QDateTime& added = item.DateAdded;
    if (!added.isValid())
        return false;
    // No local offset from UTC has ever been a day or more away from another, so two days apart
    // are in the same order as their moments.
    if (added.timeSpec() == Qt::LocalTime) {
        const qint64 day = added.date().toJulianDay();
        if (day > mCutoffDay + 2)
            return true;
        if (day < mCutoffDay - 2)
            return false;
    }
    return TK3RecordNaming::WasRecentlyAdded(item, mCutoff);
}
