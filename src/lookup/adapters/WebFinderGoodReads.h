#pragma once

#include "GoodReadsSearcher.h"

// The Goodreads finder adapter: an ISBN is searched as "isbn:" and the code, anything else as it is.
//
// The lookup coordinator sets NextSearchString, NextSearchScope (and NextSearchPage), calls
// BeginNextSearch once and polls CompletedSearch; the search has ended, with its records in
// SearchResults or with GoodReadsHadErrors and the message set, exactly when CompletedSearch turns true.
class WebFinderGoodReads : public GoodReadsSearcher
{
    Q_OBJECT

public:
    explicit WebFinderGoodReads(QObject* parent = nullptr);

    QString NextSearchString;
    qint64 NextSearchPage = 0;
    bool GoodReadsHadErrors = false;
    QString GoodReadsErrorName;
    QString GoodReadsErrorMessage;
    bool CompletedSearch = false;
    QString NextSearchScope;

    virtual void BeginNextSearch();

protected:
    virtual void Event_SearchComplete();
    virtual void Event_GoodReadsError(const QString& errorName, const QString& message);
    virtual void Event_Error(const RuntimeException& error);
};
