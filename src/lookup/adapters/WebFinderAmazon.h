#pragma once

#include "WSLamazon.h"

#include <QString>

#include <memory>

class TK3Record;
class WSLamazonItem;

// The Amazon finder adapter: one keyword search of the online lookup in one Amazon region, and the
// conversion of the items found into catalogue records.
//
// The lookup coordinator sets the search fields, calls BeginNextSearch once and polls
// CompletedSearch (the client already has a signal named SearchComplete, so the flag takes the name
// the other adapters use). A connection failure leaves ErrorCodeString "errConnection" and the
// reason in ErrorMessage before the flag turns true; an error answer of the service is shown in a
// message box first.
class WebFinderAmazon : public WSLamazon
{
    Q_OBJECT

public:
    explicit WebFinderAmazon(QObject* parent = nullptr);

    QString NextSearchString;
    qint64 NextSearchCategory = 0;
    QString NextSearchSite;
    qint64 NextSearchPageNum = 0;
    bool CompletedSearch = false;
    QString NextSearchScope;

    // Sends the keyword search; codes (scope EAN, ISBN or UPC) lose their blanks and hyphens first.
    virtual void BeginNextSearch();
    // A new record for one parsed item, of the kind its product group, binding or category names.
    virtual std::shared_ptr<TK3Record> ConvertResult(const WSLamazonItem& item);
    // The record kind of an Amazon product group (letter case ignored); 7 for any other text.
    virtual qint64 AmazonProductGroup2TK3ItemType(const QString& group);

    // The largest disc and track number a converted track keeps: the music pane makes one row per
    // disc up to the largest, so an absurd number from an answer must not reach it.
    static constexpr qint64 kMaximumTrackNumber = 999;

protected:
    void Event_Error(const RuntimeException& failure) override;
    virtual void Event_SearchComplete();
    virtual void Event_AmazonErrorMsg(const QString& code, const QString& message);
};
