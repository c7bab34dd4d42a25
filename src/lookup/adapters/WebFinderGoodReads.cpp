#include "WebFinderGoodReads.h"

WebFinderGoodReads::WebFinderGoodReads(QObject* parent)
    : GoodReadsSearcher(parent)
{
    connect(this, &GoodReadsSearcher::SearchComplete, this, [this] { Event_SearchComplete(); });
    connect(this, &GoodReadsSearcher::GoodReadsError, this,
            [this](const QString& errorName, const QString& message) { Event_GoodReadsError(errorName, message); });
    connect(this, &HTTPSocketQOZ::Error, this, [this](const RuntimeException& error) { Event_Error(error); });
}

void WebFinderGoodReads::BeginNextSearch()
{
    GoodReadsErrorMessage.clear();
    GoodReadsErrorName.clear();
    GoodReadsHadErrors = false;
    CompletedSearch = false;
    if (NextSearchScope.compare(QLatin1String("ISBN"), Qt::CaseInsensitive) == 0)
        Search(QStringLiteral("q"), QStringLiteral("isbn:") + NextSearchString, NextSearchPage);
    else
        Search(QStringLiteral("q"), NextSearchString, NextSearchPage);
}

void WebFinderGoodReads::Event_SearchComplete()
{
    CompletedSearch = true;
}

void WebFinderGoodReads::Event_GoodReadsError(const QString& errorName, const QString& message)
{
    GoodReadsHadErrors = true;
    GoodReadsErrorName = errorName;
    GoodReadsErrorMessage = message;
    CompletedSearch = true;
}

void WebFinderGoodReads::Event_Error(const RuntimeException& error)
{
    GoodReadsHadErrors = true;
    GoodReadsErrorName = QString::number(error.ErrorNumber);
    GoodReadsErrorMessage = error.Message;
    CompletedSearch = true;
}
