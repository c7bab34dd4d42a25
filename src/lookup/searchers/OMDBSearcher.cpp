#include "OMDBSearcher.h"
#include "WSLglobals.h"

#include <QJsonArray>

OMDBSearcher::OMDBSearcher(QObject* parent)
    : WebSearcherBase(parent)
{
}

void OMDBSearcher::Search(const QString& key, const QString& query, qint64 page)
{
    MakeRequest(0, {key}, {query}, page);
}

void OMDBSearcher::MakeRequest(qint64 kind, QStringList keys, QStringList values, qint64 /*page*/)
{
    keys << QStringLiteral("apiKey") << QStringLiteral("r");
    values << ReadKey(QStringLiteral("WebFinderOMDBKey")) << QStringLiteral("json");
    const QString address = SearcherHelpers::ServiceAddress(QStringLiteral("WebFinderOMDBAddress"),
                                                            QStringLiteral("https://www.omdbapi.com"))
                            + QStringLiteral("/?") + SearcherHelpers::JoinQueryPairs(keys, values);
    LastRequestType = kind;
    SendGet(address);
}

void OMDBSearcher::GetImage(qint64 index)
{
    LastRequestType = 1;
    LastRequestGetImagePos = index;
    const QString address = SearchResultsImageURLs.value(index);
    if (address.isEmpty()) {
        emit OMDBError(QStringLiteral("errImageUnavailable"), QStringLiteral("There were no valid images for this item."));
        return;
    }
    DownloadPicture(address);
}

void OMDBSearcher::Event_ContentReceived(const QString&, qint64 status, const QString& content)
{
    if (LastRequestType == 1) {
        emit OMDBError(QStringLiteral("errImgNotFound"), QStringLiteral("The image could not be downloaded from the server."));
        return;
    }
    if (LastRequestType != 0)
        return;
    // A refused key or an outage must not read as "nothing found".
    if (!SearcherHelpers::IsSuccessStatus(status)) {
        emit OMDBError(StatusErrorName(), SearcherHelpers::StatusErrorMessage(status));
        return;
    }
    QJsonObject answer;
    if (!ParseJsonObject(content, answer)) {
        emit OMDBError(InvalidAnswerName(), InvalidAnswerMessage());
        return;
    }
    ParseProductSearch(answer);
}

void OMDBSearcher::ParseProductSearch(const QJsonObject& answer)
{
    const QJsonValue response = answer.value(QLatin1String("Response"));
    if (response.isUndefined()
        || JsonText(response).compare(QLatin1String("False"), Qt::CaseInsensitive) == 0
        || !answer.contains(QLatin1String("totalResults")) || !answer.contains(QLatin1String("Search"))) {
        emit SearchComplete();
        return;
    }
    const QJsonValue search = answer.value(QLatin1String("Search"));
    if (!search.isArray()) {
        WSLglobals::DeveloperErrorMsg(
            QStringLiteral("NOE Error in PageReceived"),
            QStringLiteral("The JSON data returned by OMDB could not be properly read.  Please try again."));
        emit SearchComplete();
        return;
    }
    static const struct {
        const char* element;
        void (*set)(TK3Record&, const QString&);
    } fields[] = {
        {"Title", [](TK3Record& r, const QString& v) { r.Title = v; }},
        {"Poster", [](TK3Record& r, const QString& v) { r.ArtworkURL = v; }},
        {"Director", [](TK3Record& r, const QString& v) { r.EditMovie().z_MovieDirector = v; }},
        {"Production", [](TK3Record& r, const QString& v) { r.EditMovie().z_MovieStudio = v; }},
        {"Actors", [](TK3Record& r, const QString& v) { r.EditMovie().z_MovieStars = v; }},
        {"Rated", [](TK3Record& r, const QString& v) { r.EditMovie().z_MovieContentRating = v; }},
        {"Language", [](TK3Record& r, const QString& v) { r.Languages = v; }},
        {"Awards", [](TK3Record& r, const QString& v) { r.Awards = v; }},
    };
    const QJsonArray entries = search.toArray();
    for (qsizetype i = 0; i < std::min(entries.size(), SearcherHelpers::kMostHitsPerAnswer); ++i) {
        const QJsonObject match = entries.at(i).toObject();
        const bool movie = match.contains(QLatin1String("Type"))
                           && JsonText(match.value(QLatin1String("Type"))).compare(QLatin1String("movie"), Qt::CaseInsensitive) == 0;
        auto record = std::make_shared<TK3Record>(movie ? TK3Record::KindMovie : TK3Record::KindMiscellaneous);
        for (const auto& field : fields) {
            const QLatin1String name(field.element);
            if (match.contains(name))
                field.set(*record, JsonText(match.value(name)));
        }
        SearchResultsImageURLs << record->ArtworkURL;
        SearchResults << record;
    }
    emit SearchComplete();
}
