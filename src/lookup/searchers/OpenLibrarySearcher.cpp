#include "OpenLibrarySearcher.h"
#include "WSLglobals.h"

#include <QJsonArray>

OpenLibrarySearcher::OpenLibrarySearcher(QObject* parent)
    : WebSearcherBase(parent)
{
}

void OpenLibrarySearcher::Search(const QString& key, const QString& query, qint64 page)
{
    MakeRequest(0, {key}, {SearcherHelpers::MakeQueryStringIntoQuotedString(query)}, page);
}

void OpenLibrarySearcher::MakeRequest(qint64 kind, QStringList keys, QStringList values, qint64 /*page*/)
{
    const QString address = SearcherHelpers::ServiceAddress(QStringLiteral("WebFinderOpenLibraryAddress"),
                                                            QStringLiteral("https://openlibrary.org"))
                            + QStringLiteral("/search.json?") + SearcherHelpers::JoinQueryPairs(keys, values);
    LastRequestType = kind;
    SendGet(address);
}

void OpenLibrarySearcher::GetImage(qint64 index)
{
    LastRequestType = 1;
    LastRequestGetImagePos = index;
    const QString address = SearchResultsImageURLs.value(index);
    if (address.isEmpty()) {
        emit OpenLibraryError(QStringLiteral("errImageUnavailable"), QStringLiteral("There were no valid images for this item."));
        return;
    }
    DownloadPicture(address);
}

void OpenLibrarySearcher::Event_ContentReceived(const QString&, qint64 status, const QString& content)
{
    if (LastRequestType == 1) {
        emit OpenLibraryError(QStringLiteral("errImgNotFound"), QStringLiteral("The image could not be downloaded from the server."));
        return;
    }
    if (LastRequestType != 0)
        return;
    if (!SearcherHelpers::IsSuccessStatus(status)) {
        emit OpenLibraryError(StatusErrorName(), SearcherHelpers::StatusErrorMessage(status));
        return;
    }
    QJsonObject answer;
    if (!ParseJsonObject(content, answer)) {
        emit OpenLibraryError(InvalidAnswerName(), InvalidAnswerMessage());
        return;
    }
    ParseProductSearch(answer);
    emit SearchComplete();
}

void OpenLibrarySearcher::ParseProductSearch(const QJsonObject& answer)
{
    const QJsonValue docs = answer.value(QLatin1String("docs"));
    if (!docs.isArray()) {
        WSLglobals::DeveloperErrorMsg(
            QStringLiteral("NOE Error in PageReceived"),
            QStringLiteral("The JSON data returned by Open LIbrary could not be properly read.  Please try again."));
        return;
    }
    const QString coverBase = SearcherHelpers::ServiceAddress(QStringLiteral("WebFinderOpenLibraryCoverAddress"),
                                                              QStringLiteral("https://covers.openlibrary.org"));
    const auto firstOf = [](const QJsonObject& hit, const char* name, CompactText& field) {
        const QJsonArray list = hit.value(QLatin1String(name)).toArray();
        if (!list.isEmpty())
            field = JsonText(list.first());
    };
    // The request asks for no count; the service's own pages are a hundred.
    const QJsonArray entries = docs.toArray();
    for (qsizetype i = 0; i < std::min(entries.size(), SearcherHelpers::kMostHitsPerAnswer); ++i) {
        const QJsonObject hit = entries.at(i).toObject();
        auto record = std::make_shared<TK3Record>(TK3Record::KindBook);
        QString coverID;
        if (hit.contains(QLatin1String("cover_i")))
            coverID = JsonText(hit.value(QLatin1String("cover_i")));
        if (hit.contains(QLatin1String("title")))
            record->Title = JsonText(hit.value(QLatin1String("title")));
        if (hit.contains(QLatin1String("author_name")))
            record->EditBook().z_BookAuthor = JsonText(hit.value(QLatin1String("author_name")));
        firstOf(hit, "lccn", record->EditBook().z_BookLCCN);
        firstOf(hit, "isbn", record->ISBN);
        firstOf(hit, "publisher", record->EditBook().z_BookPublisher);
        firstOf(hit, "publish_place", record->EditBook().z_BookPlacePublished);
        if (hit.contains(QLatin1String("language"))) {
            QStringList languages;
            for (const QJsonValue& language : hit.value(QLatin1String("language")).toArray())
                languages << JsonText(language);
            record->Languages = languages.join(QStringLiteral(", "));
        }
        if (!coverID.isEmpty())
            record->ArtworkURL = coverBase + QStringLiteral("/b/id/") + coverID + QStringLiteral("-M.jpg");
        SearchResultsImageURLs << record->ArtworkURL;
        SearchResults << record;
    }
}
