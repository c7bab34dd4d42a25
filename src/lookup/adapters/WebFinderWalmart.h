#pragma once

#include "WalmartSearcher.h"

// The Walmart finder adapter: every scope searches the text under "query".
//
// The lookup coordinator sets NextSearchString, NextSearchScope (and NextSearchPage), calls
// BeginNextSearch once and polls CompletedSearch; the search has ended, with its records in
// SearchResults or with WalmartHadErrors and the message set, exactly when CompletedSearch turns true.
class WebFinderWalmart : public WalmartSearcher
{
    Q_OBJECT

public:
    explicit WebFinderWalmart(QObject* parent = nullptr);

    QString NextSearchString;
    qint64 NextSearchPage = 0;
    bool WalmartHadErrors = false;
    QString WalmartErrorName;
    QString WalmartErrorMessage;
    bool CompletedSearch = false;
    QString NextSearchScope;

    virtual void BeginNextSearch();

protected:
    virtual void Event_SearchComplete();
    virtual void Event_WalmartError(const QString& errorName, const QString& message);
    virtual void Event_Error(const RuntimeException& error);
};
