#pragma once

#include "OMDBSearcher.h"

// The OMDb finder adapter: every scope searches the text under "s".
//
// The lookup coordinator sets NextSearchString, NextSearchScope (and NextSearchPage), calls
// BeginNextSearch once and polls CompletedSearch; the search has ended, with its records in
// SearchResults or with OMDBHadErrors and the message set, exactly when CompletedSearch turns true.
class WebFinderOMDB : public OMDBSearcher
{
    Q_OBJECT

public:
    explicit WebFinderOMDB(QObject* parent = nullptr);

    QString NextSearchString;
    qint64 NextSearchPage = 0;
    bool OMDBHadErrors = false;
    QString OMDBErrorName;
    QString OMDBErrorMessage;
    bool CompletedSearch = false;
    QString NextSearchScope;

    virtual void BeginNextSearch();

protected:
    virtual void Event_SearchComplete();
    virtual void Event_OMDBError(const QString& errorName, const QString& message);
    virtual void Event_Error(const RuntimeException& error);
};
