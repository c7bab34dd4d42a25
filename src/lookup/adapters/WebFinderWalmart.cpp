#include "WebFinderWalmart.h"

WebFinderWalmart::WebFinderWalmart(QObject* parent)
    : WalmartSearcher(parent)
{
    connect(this, &WalmartSearcher::SearchComplete, this, [this] { Event_SearchComplete(); });
    connect(this, &WalmartSearcher::WalmartError, this,
            [this](const QString& errorName, const QString& message) { Event_WalmartError(errorName, message); });
    connect(this, &HTTPSocketQOZ::Error, this, [this](const RuntimeException& error) { Event_Error(error); });
}

void WebFinderWalmart::BeginNextSearch()
{
    WalmartErrorMessage.clear();
    WalmartErrorName.clear();
    WalmartHadErrors = false;
    CompletedSearch = false;
    Search(QStringLiteral("query"), NextSearchString, NextSearchPage);
}

void WebFinderWalmart::Event_SearchComplete()
{
    CompletedSearch = true;
}

void WebFinderWalmart::Event_WalmartError(const QString& errorName, const QString& message)
{
    WalmartHadErrors = true;
    WalmartErrorName = errorName;
    WalmartErrorMessage = message;
    CompletedSearch = true;
}

void WebFinderWalmart::Event_Error(const RuntimeException& error)
{
    WalmartHadErrors = true;
    WalmartErrorName = QString::number(error.ErrorNumber);
    WalmartErrorMessage = error.Message;
    CompletedSearch = true;
}
