#pragma once

#include <QDateTime>

class TK3Record;

// TK3RecordNaming::WasRecentlyAdded for many items at one moment: the cutoff is worked out once,
// and a date added in local time, which only a time-zone look-up places in time, is decided by its
// calendar day alone where that day lies clearly before or after the cutoff's; only days near the
// cutoff, where a change of the clocks could matter, take the exact reading. Dates held in UTC or
// at a fixed offset (as a document read gives them) are placed by arithmetic. Answers exactly as
// TK3RecordNaming::WasRecentlyAdded(item, now) does.
class RecentlyAddedTest
{
public:
    explicit RecentlyAddedTest(const QDateTime& now);

    bool Test(const TK3Record& item) const;

private:
    qint64 mCutoff = 0;    // seconds since 1970
    qint64 mCutoffDay = 0; // the cutoff's local calendar day (Julian day)
};
