#pragma once

#include "BestBuyRemix.h"

// The Best Buy finder adapter: barcodes (ISBN, UPC, EAN) are searched in the field "upc",
// anything else in "name".
//
// The lookup coordinator sets NextSearchString, NextSearchScope (and NextSearchPage), calls
// BeginNextSearch once and polls CompletedSearch; the search has ended, with its records in
// SearchResults or with BestBuyHadErrors and the message set, exactly when CompletedSearch turns true.
class WebFinderBestBuy : public BestBuyRemix
{
    Q_OBJECT

public:
    explicit WebFinderBestBuy(QObject* parent = nullptr);

    QString NextSearchString;
    qint64 NextSearchPage = 0;
    bool BestBuyHadErrors = false;
    QString BestBuyErrorName;
    QString BestBuyErrorMessage;
    bool CompletedSearch = false;
    QString NextSearchScope;

    virtual void BeginNextSearch();

protected:
    virtual void Event_SearchComplete();
    virtual void Event_BestBuyError(const QString& errorName, const QString& message);
    virtual void Event_Error(const RuntimeException& error);
};
