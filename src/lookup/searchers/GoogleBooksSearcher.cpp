#include "GoogleBooksSearcher.h"
#include "WSLglobals.h"

#include <QJsonArray>

namespace {

// The volumes a search asks for, and the most one answer adds.
constexpr int kVolumesAsked = 40;

} // namespace

GoogleBooksSearcher::GoogleBooksSearcher(QObject* parent)
    : WebSearcherBase(parent)
{
}

void GoogleBooksSearcher::Search(const QString& /*key*/, const QString& query, qint64 page)
{
    MakeRequest(0, {QStringLiteral("q"), QStringLiteral("maxResults")}, {query, QString::number(kVolumesAsked)}, page);
}

void GoogleBooksSearcher::MakeRequest(qint64 kind, QStringList keys, QStringList values, qint64 /*page*/)
{
    const QString address = SearcherHelpers::ServiceAddress(QStringLiteral("WebFinderGoogleBooksAddress"),
                                                            QStringLiteral("https://www.googleapis.com"))
                            + QStringLiteral("/books/v1/volumes?") + SearcherHelpers::JoinQueryPairs(keys, values);
    LastRequestType = kind;
    SendGet(address);
}

void GoogleBooksSearcher::GetImage(qint64 index)
{
    LastRequestType = 1;
    LastRequestGetImagePos = index;
    const QString address = SearchResultsImageURLs.value(index);
    if (address.isEmpty()) {
        emit GoogleBooksError(QStringLiteral("errImageUnavailable"), QStringLiteral("There were no valid images for this item."));
        return;
    }
    DownloadPicture(address);
}

void GoogleBooksSearcher::Event_ContentReceived(const QString&, qint64 status, const QString& content)
{
    if (LastRequestType == 1) {
        emit GoogleBooksError(QStringLiteral("errImgNotFound"), QStringLiteral("The image could not be downloaded from the server."));
        return;
    }
    if (LastRequestType != 0)
        return;
    if (!SearcherHelpers::IsSuccessStatus(status)) {
        emit GoogleBooksError(StatusErrorName(), SearcherHelpers::StatusErrorMessage(status));
        return;
    }
    QJsonObject answer;
    if (!ParseJsonObject(content, answer)) {
        emit GoogleBooksError(InvalidAnswerName(), InvalidAnswerMessage());
        return;
    }
    ParseProductSearch(answer);
    emit SearchComplete();
}

void GoogleBooksSearcher::ParseProductSearch(const QJsonObject& answer)
{
    const auto unreadable = [] {
        WSLglobals::DeveloperErrorMsg(
            QStringLiteral("NOE Error in PageReceived"),
            QStringLiteral("The JSON data returned by Google Books could not be properly read.  Please try again."));
    };
    if (!answer.contains(QLatin1String("totalItems"))) {
        unreadable();
        return;
    }
    if (JsonInteger(answer.value(QLatin1String("totalItems"))) <= 0)
        return;
    const QJsonValue items = answer.value(QLatin1String("items"));
    if (!items.isArray()) {
        unreadable();
        return;
    }
    qsizetype added = 0;
    for (const QJsonValue& entry : items.toArray()) {
        if (added == kVolumesAsked)
            break;
        const QJsonObject item = entry.toObject();
        if (!item.value(QLatin1String("volumeInfo")).isObject())
            continue;
        const QJsonObject info = item.value(QLatin1String("volumeInfo")).toObject();
        auto record = std::make_shared<TK3Record>(TK3Record::KindBook);
        if (info.contains(QLatin1String("authors"))) {
            QStringList authors;
            for (const QJsonValue& author : info.value(QLatin1String("authors")).toArray())
                authors << JsonText(author);
            record->EditBook().z_BookAuthor = authors.join(QStringLiteral(", "));
        }
        if (info.contains(QLatin1String("language")))
            record->Languages = JsonText(info.value(QLatin1String("language")));
        if (info.contains(QLatin1String("title")))
            record->Title = JsonText(info.value(QLatin1String("title")));
        if (info.contains(QLatin1String("publisher")))
            record->EditBook().z_BookPublisher = JsonText(info.value(QLatin1String("publisher")));
        if (info.contains(QLatin1String("industryIdentifiers"))) {
            for (const QJsonValue& value : info.value(QLatin1String("industryIdentifiers")).toArray()) {
                const QJsonObject identifier = value.toObject();
                if (!identifier.contains(QLatin1String("type")) || !identifier.contains(QLatin1String("identifier"))) {
                    // The volume being read is dropped; those before it stay.
                    unreadable();
                    return;
                }
                const QString type = JsonText(identifier.value(QLatin1String("type")));
                if (type.compare(QLatin1String("ISBN_10"), Qt::CaseInsensitive) == 0)
                    record->ISBN = JsonText(identifier.value(QLatin1String("identifier")));
                else if (type.compare(QLatin1String("ISBN_13"), Qt::CaseInsensitive) == 0)
                    record->ISBN13 = JsonText(identifier.value(QLatin1String("identifier")));
            }
        }
        const QJsonObject links = info.value(QLatin1String("imageLinks")).toObject();
        if (links.contains(QLatin1String("thumbnail")))
            record->ArtworkURL = JsonText(links.value(QLatin1String("thumbnail")));
        else if (links.contains(QLatin1String("smallThumbnail")))
            record->ArtworkURL = JsonText(links.value(QLatin1String("smallThumbnail")));
        SearchResultsImageURLs << record->ArtworkURL;
        SearchResults << record;
        ++added;
    }
}
