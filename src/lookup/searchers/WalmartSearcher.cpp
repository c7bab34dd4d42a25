#include "WalmartSearcher.h"
#include "WSLglobals.h"

#include "GlobalMethods.h"

#include "UniversalExtension.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

// The items one request asks for, and the most one answer adds.
constexpr int kItemsPerAnswer = 25;

} // namespace

WalmartSearcher::WalmartSearcher(QObject* parent)
    : WebSearcherBase(parent)
{
}

void WalmartSearcher::Search(const QString& key, const QString& query, qint64 page)
{
    mTotalResults = -1;
    mOriginalQuery = query;
    m_pagesSent = 0;
    m_lastStart = 0;
    m_searching = true;
    MakeRequest(0, {key}, {SearcherHelpers::MakeQueryStringIntoQuotedString(query)}, page);
}

void WalmartSearcher::MakeRequest(qint64 kind, QStringList keys, QStringList values, qint64 /*page*/)
{
    keys << QStringLiteral("apiKey") << QStringLiteral("format") << QStringLiteral("numItems");
    values << ReadKey(QStringLiteral("WebFinderWalmartKey")) << QStringLiteral("json") << QString::number(kItemsPerAnswer);
    const QString address = SearcherHelpers::ServiceAddress(QStringLiteral("WebFinderWalmartAddress"),
                                                            QStringLiteral("https://api.walmartlabs.com"))
                            + QStringLiteral("/v1/search?") + SearcherHelpers::JoinQueryPairs(keys, values);
    LastRequestType = kind;
    ++m_pagesSent;
    if (!mAutoTimeOutTimer) {
        mAutoTimeOutTimer = new QTimer(this);
        mAutoTimeOutTimer->setSingleShot(true);
        connect(mAutoTimeOutTimer, &QTimer::timeout, this, &WalmartSearcher::TimeOutHandler);
    }
    // Armed before sending: a send refused at once must find the timer to switch off.
    mAutoTimeOutTimer->start(m_autoTimeOutMs);
    SendGet(address);
}

void WalmartSearcher::GetImage(qint64 index)
{
    LastRequestType = 1;
    LastRequestGetImagePos = index;
    const QString address = SearchResultsImageURLs.value(index);
    if (address.isEmpty()) {
        emit WalmartError(QStringLiteral("errImageUnavailable"), QStringLiteral("There were no valid images for this item."));
        return;
    }
    DownloadPicture(address);
}

void WalmartSearcher::stopTimer()
{
    if (mAutoTimeOutTimer)
        mAutoTimeOutTimer->stop();
}

void WalmartSearcher::Event_FileReceived(const QString&, qint64, const FolderItem&)
{
    stopTimer();
}

void WalmartSearcher::ConnectionError(const RuntimeException& error)
{
    // The failure ends the search: the timer must not end it a second time later.
    dropTimer();
    m_searching = false;
    WebSearcherBase::ConnectionError(error);
}

void WalmartSearcher::Event_ContentReceived(const QString&, qint64 status, const QString& content)
{
    stopTimer();
    if (LastRequestType == 1) {
        emit WalmartError(QStringLiteral("errImgNotFound"), QStringLiteral("The image could not be downloaded from the server."));
        return;
    }
    if (LastRequestType != 0 || !m_searching)
        return;
    if (!SearcherHelpers::IsSuccessStatus(status)) {
        // A refused later page (a throttle, an outage) must not cost the pages already read: the
        // search ends with them. Only a refused first page is the search's failure.
        if (m_pagesSent > 1)
            DoSearchCompletion();
        else
            failSearch(StatusErrorName(), SearcherHelpers::StatusErrorMessage(status));
        return;
    }
    QJsonObject answer;
    if (!ParseJsonObject(content, answer)) {
        failSearch(InvalidAnswerName(), InvalidAnswerMessage());
        return;
    }
    ParseProductSearch(answer);
}

void WalmartSearcher::ParseProductSearch(const QJsonObject& answer)
{
    stopTimer();
    for (const char* required : {"totalResults", "numItems", "start", "items"}) {
        if (!answer.contains(QLatin1String(required))) {
            DoSearchCompletion();
            return;
        }
    }
    if (mTotalResults < 0)
        mTotalResults = JsonInteger(answer.value(QLatin1String("totalResults")));
    const qint64 numItems = JsonInteger(answer.value(QLatin1String("numItems")));
    const qint64 start = JsonInteger(answer.value(QLatin1String("start")));
    const QJsonValue items = answer.value(QLatin1String("items"));
    if (!items.isArray()) {
        WSLglobals::DeveloperErrorMsg(
            QStringLiteral("NOE Error in PageReceived"),
            QStringLiteral("The JSON data returned by Walmart could not be properly read.  Please try again."));
        DoSearchCompletion();
        return;
    }
    const QJsonArray entries = items.toArray();
    for (qsizetype i = 0; i < std::min<qsizetype>(entries.size(), kItemsPerAnswer); ++i) {
        const QJsonObject item = entries.at(i).toObject();
        auto record = std::make_shared<TK3Record>(TK3Record::KindMiscellaneous);
        if (item.contains(QLatin1String("largeImage")))
            record->ArtworkURL = JsonText(item.value(QLatin1String("largeImage")));
        else if (item.contains(QLatin1String("mediumImage")))
            record->ArtworkURL = JsonText(item.value(QLatin1String("mediumImage")));
        else if (item.contains(QLatin1String("thumbnailImage")))
            record->ArtworkURL = JsonText(item.value(QLatin1String("thumbnailImage")));
        if (item.contains(QLatin1String("name"))) {
            record->Title = JsonText(item.value(QLatin1String("name")));
            record->RecordType = TranslateWalmartType(record->Title);
        }
        if (item.contains(QLatin1String("upc")))
            record->UPC = JsonText(item.value(QLatin1String("upc")));
        if (item.contains(QLatin1String("longDescription")))
            record->Summary = DescriptionToText(JsonText(item.value(QLatin1String("longDescription"))));
        if (record->Summary.isEmpty() && item.contains(QLatin1String("shortDescription")))
            record->Summary = DescriptionToText(JsonText(item.value(QLatin1String("shortDescription"))));
        if (item.contains(QLatin1String("categoryPath")) && record->RecordType == TK3Record::KindMiscellaneous)
            record->RecordType = GuessTypeBasedOnCategoryPath(JsonText(item.value(QLatin1String("categoryPath"))));
        SearchResultsImageURLs << record->ArtworkURL;
        SearchResults << record;
    }
    // Page on only while the position moves forward: an answer of no items (or a position that
    // goes back) would otherwise ask for the same page without end.
    const qint64 next = start + numItems;
    if (numItems > 0 && next > start && next > m_lastStart && next < mTotalResults && next < 60
        && m_pagesSent < MaxPages) {
        m_lastStart = next;
        MakeRequest(0, {QStringLiteral("query"), QStringLiteral("start")}, {mOriginalQuery, QString::number(next)}, 0);
        return;
    }
    DoSearchCompletion();
}

void WalmartSearcher::dropTimer()
{
    if (mAutoTimeOutTimer) {
        mAutoTimeOutTimer->stop();
        mAutoTimeOutTimer->deleteLater();
        mAutoTimeOutTimer = nullptr;
    }
}

void WalmartSearcher::failSearch(const QString& errorName, const QString& message)
{
    dropTimer();
    m_searching = false;
    emit WalmartError(errorName, message);
}

void WalmartSearcher::DoSearchCompletion()
{
    dropTimer();
    if (!m_searching)
        return;
    m_searching = false;
    emit SearchComplete();
}

void WalmartSearcher::TimeOutHandler()
{
    if (!m_searching)
        return;
    Disconnect();
    // A later page that does not come ends the search with the pages read; a first page that does
    // not come is the search's failure, as a refused one is.
    if (m_pagesSent > 1) {
        DoSearchCompletion();
        return;
    }
    const int seconds = (m_autoTimeOutMs + 999) / 1000;
    failSearch(QStringLiteral("errTimedOut"), HTTPSocketQOZ::TookTooLongText(seconds));
}

QString WalmartSearcher::DescriptionToText(const QString& description)
{
    // The service sends many descriptions with their markup escaped ("&lt;ul&gt;&lt;li&gt;..."):
    // stripping tags before decoding would leave those tags in the summary as text. Such a text is
    // decoded once first, which makes it ordinary HTML (its own entities were escaped twice).
    static const QRegularExpression escapedTag(QStringLiteral("&lt;/?[A-Za-z][A-Za-z0-9]*(\\s[^&]*)?/?&gt;"));
    QString html = description.contains(escapedTag) ? GlobalMethods::DecodeHTMLEntities(description) : description;
    // List items and paragraphs end a line, so a bullet list reads as one line per bullet.
    static const QRegularExpression blockEnd(QStringLiteral("\\s*</(li|p|div)\\s*>\\s*"),
                                             QRegularExpression::CaseInsensitiveOption);
    const bool hadBlocks = html.contains(blockEnd);
    html.replace(blockEnd, QStringLiteral("<br>"));
    QString text = GlobalMethods::HTMLToTextQOZ(html);
    if (hadBlocks) {
        const QString lineEnd = UniversalExtension::EndOfLineQOZ();
        while (text.endsWith(lineEnd))
            text.chop(lineEnd.size());
    }
    return text;
}

qint64 WalmartSearcher::TranslateWalmartType(const QString& name)
{
    if (name.contains(QLatin1String(" eBook"), Qt::CaseInsensitive))
        return TK3Record::KindBook;
    if (name.contains(QLatin1String(" DVD"), Qt::CaseInsensitive) || name.contains(QLatin1String("(DVD)"), Qt::CaseInsensitive))
        return TK3Record::KindMusic;
    if (name.contains(QLatin1String("(Vudu Digital Video on Demand)"), Qt::CaseInsensitive))
        return TK3Record::KindMovie;
    return TK3Record::KindMiscellaneous;
}

qint64 WalmartSearcher::GuessTypeBasedOnCategoryPath(const QString& path)
{
    const QString first = path.section(QLatin1Char('/'), 0, 0);
    if (first.compare(QLatin1String("Books"), Qt::CaseInsensitive) == 0)
        return TK3Record::KindBook;
    if (first.compare(QLatin1String("Movies & TV Shows"), Qt::CaseInsensitive) == 0)
        return TK3Record::KindMovie;
    if (first.compare(QLatin1String("Music"), Qt::CaseInsensitive) == 0)
        return TK3Record::KindMusic;
    return TK3Record::KindMiscellaneous;
}
