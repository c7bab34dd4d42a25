#include "WebFinderOMDB.h"

WebFinderOMDB::WebFinderOMDB(QObject* parent)
    : OMDBSearcher(parent)
{
    connect(this, &OMDBSearcher::SearchComplete, this, [this] { Event_SearchComplete(); });
    connect(this, &OMDBSearcher::OMDBError, this,
            [this](const QString& errorName, const QString& message) { Event_OMDBError(errorName, message); });
    connect(this, &HTTPSocketQOZ::Error, this, [this](const RuntimeException& error) { Event_Error(error); });
}

void WebFinderOMDB::BeginNextSearch()
{
    OMDBErrorMessage.clear();
    OMDBErrorName.clear();
    OMDBHadErrors = false;
    CompletedSearch = false;
    Search(QStringLiteral("s"), NextSearchString, NextSearchPage);
}

void WebFinderOMDB::Event_SearchComplete()
{
    CompletedSearch = true;
}

void WebFinderOMDB::Event_OMDBError(const QString& errorName, const QString& message)
{
    OMDBHadErrors = true;
    OMDBErrorName = errorName;
    OMDBErrorMessage = message;
    CompletedSearch = true;
}

void WebFinderOMDB::Event_Error(const RuntimeException& error)
{
    OMDBHadErrors = true;
    OMDBErrorName = QString::number(error.ErrorNumber);
    OMDBErrorMessage = error.Message;
    CompletedSearch = true;
}
