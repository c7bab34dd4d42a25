#pragma once

#include "OpenLibrarySearcher.h"

// The Open Library finder adapter: an ISBN is searched under "isbn", anything else under "q".
//
// The lookup coordinator sets NextSearchString, NextSearchScope (and NextSearchPage), calls
// BeginNextSearch once and polls CompletedSearch; the search has ended, with its records in
// SearchResults or with OpenLibraryHadErrors and the message set, exactly when CompletedSearch turns true.
class WebFinderOpenLibrary : public OpenLibrarySearcher
{
    Q_OBJECT

public:
    explicit WebFinderOpenLibrary(QObject* parent = nullptr);

    QString NextSearchString;
    qint64 NextSearchPage = 0;
    bool OpenLibraryHadErrors = false;
    QString OpenLibraryErrorName;
    QString OpenLibraryErrorMessage;
    bool CompletedSearch = false;
    QString NextSearchScope;

    virtual void BeginNextSearch();

protected:
    virtual void Event_SearchComplete();
    virtual void Event_OpenLibraryError(const QString& errorName, const QString& message);
    virtual void Event_Error(const RuntimeException& error);
};
