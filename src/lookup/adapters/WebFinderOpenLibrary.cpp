#include "WebFinderOpenLibrary.h"

WebFinderOpenLibrary::WebFinderOpenLibrary(QObject* parent)
    : OpenLibrarySearcher(parent)
{
    connect(this, &OpenLibrarySearcher::SearchComplete, this, [this] { Event_SearchComplete(); });
    connect(this, &OpenLibrarySearcher::OpenLibraryError, this,
            [this](const QString& errorName, const QString& message) { Event_OpenLibraryError(errorName, message); });
    connect(this, &HTTPSocketQOZ::Error, this, [this](const RuntimeException& error) { Event_Error(error); });
}

void WebFinderOpenLibrary::BeginNextSearch()
{
    OpenLibraryErrorMessage.clear();
    OpenLibraryErrorName.clear();
    OpenLibraryHadErrors = false;
    CompletedSearch = false;
    if (NextSearchScope.compare(QLatin1String("ISBN"), Qt::CaseInsensitive) == 0)
        Search(QStringLiteral("isbn"), NextSearchString, NextSearchPage);
    else
        Search(QStringLiteral("q"), NextSearchString, NextSearchPage);
}

void WebFinderOpenLibrary::Event_SearchComplete()
{
    CompletedSearch = true;
}

void WebFinderOpenLibrary::Event_OpenLibraryError(const QString& errorName, const QString& message)
{
    OpenLibraryHadErrors = true;
    OpenLibraryErrorName = errorName;
    OpenLibraryErrorMessage = message;
    CompletedSearch = true;
}

void WebFinderOpenLibrary::Event_Error(const RuntimeException& error)
{
    OpenLibraryHadErrors = true;
    OpenLibraryErrorName = QString::number(error.ErrorNumber);
    OpenLibraryErrorMessage = error.Message;
    CompletedSearch = true;
}
