#pragma once

#include "HTTPSocketQOZ.h"

// The finder adapter of the maker's own lookup source: it sends nothing, and its search is
// complete as soon as it begins.
class WebFinderQuorvel : public HTTPSocketQOZ
{
    Q_OBJECT

public:
    explicit WebFinderQuorvel(QObject* parent = nullptr);

    QString NextSearchString;
    QString NextSearchScope;
    qint64 NextSearchPage = 0;
    bool CompletedSearch = false;

    virtual void BeginNextSearch();
};
