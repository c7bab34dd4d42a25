#pragma once

#include "GoogleBooksSearcher.h"

// The Google Books finder adapter: an ISBN is searched as "isbn:" and the code, anything else as it is.
//
// The lookup coordinator sets NextSearchString, NextSearchScope (and NextSearchPage), calls
// BeginNextSearch once and polls CompletedSearch; the search has ended, with its records in
// SearchResults or with GoogleBooksHadErrors and the message set, exactly when CompletedSearch turns true.
class WebFinderGoogleBooks : public GoogleBooksSearcher
{
    Q_OBJECT

public:
    explicit WebFinderGoogleBooks(QObject* parent = nullptr);

    QString NextSearchString;
    qint64 NextSearchPage = 0;
    bool GoogleBooksHadErrors = false;
    QString GoogleBooksErrorName;
    QString GoogleBooksErrorMessage;
    bool CompletedSearch = false;
    QString NextSearchScope;

    virtual void BeginNextSearch();

protected:
    virtual void Event_SearchComplete();
    virtual void Event_GoogleBooksError(const QString& errorName, const QString& message);
    virtual void Event_Error(const RuntimeException& error);
};
