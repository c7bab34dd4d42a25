#include "WebFinderGoogleBooks.h"

WebFinderGoogleBooks::WebFinderGoogleBooks(QObject* parent)
    : GoogleBooksSearcher(parent)
{
    connect(this, &GoogleBooksSearcher::SearchComplete, this, [this] { Event_SearchComplete(); });
    connect(this, &GoogleBooksSearcher::GoogleBooksError, this,
            [this](const QString& errorName, const QString& message) { Event_GoogleBooksError(errorName, message); });
    connect(this, &HTTPSocketQOZ::Error, this, [this](const RuntimeException& error) { Event_Error(error); });
}

void WebFinderGoogleBooks::BeginNextSearch()
{
    GoogleBooksErrorMessage.clear();
    GoogleBooksErrorName.clear();
    GoogleBooksHadErrors = false;
    CompletedSearch = false;
    if (NextSearchScope.compare(QLatin1String("ISBN"), Qt::CaseInsensitive) == 0)
        Search(QStringLiteral("q"), QStringLiteral("isbn:") + NextSearchString, NextSearchPage);
    else
        Search(QStringLiteral("q"), NextSearchString, NextSearchPage);
}

void WebFinderGoogleBooks::Event_SearchComplete()
{
    CompletedSearch = true;
}

void WebFinderGoogleBooks::Event_GoogleBooksError(const QString& errorName, const QString& message)
{
    GoogleBooksHadErrors = true;
    GoogleBooksErrorName = errorName;
    GoogleBooksErrorMessage = message;
    CompletedSearch = true;
}

void WebFinderGoogleBooks::Event_Error(const RuntimeException& error)
{
    GoogleBooksHadErrors = true;
    GoogleBooksErrorName = QString::number(error.ErrorNumber);
    GoogleBooksErrorMessage = error.Message;
    CompletedSearch = true;
}
