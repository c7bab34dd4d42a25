#include "GoodReadsSearcher.h"

#include "XMLExtension.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// The value of an element that counts: present with at least one child node, its first child's
// value trimmed. found tells whether it counted.
QString elementText(const pugi::xml_node& parent, const char* name, bool& found)
{
    const pugi::xml_node element = parent ? XMLExtension::Child(parent, QString::fromLatin1(name)) : pugi::xml_node();
    found = element && element.first_child();
    return found ? QString::fromUtf8(element.first_child().value()).trimmed() : QString();
}

// field: the title (a QString) or a compactly held text.
template <typename Field>
void copyElement(const pugi::xml_node& parent, const char* name, Field& field)
{
    bool found = false;
    const QString text = elementText(parent, name, found);
    if (found)
        field = text;
}

bool isDigitsOnly(const QString& id)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,19}$"));
    return digits.match(id).hasMatch();
}

} // namespace

GoodReadsSearcher::GoodReadsSearcher(QObject* parent)
    : WebSearcherBase(parent)
{
}

QString GoodReadsSearcher::baseAddress() const
{
    return SearcherHelpers::ServiceAddress(QStringLiteral("WebFinderGoodReadsAddress"),
                                           QStringLiteral("https://www.goodreads.com"));
}

void GoodReadsSearcher::Search(const QString& /*key*/, const QString& query, qint64 page)
{
    MakeRequest(0, {QStringLiteral("q")}, {query}, page);
}

void GoodReadsSearcher::MakeRequest(qint64 kind, QStringList keys, QStringList values, qint64 /*page*/)
{
    keys << QStringLiteral("key");
    values << ReadKey(QStringLiteral("WebFinderGoodReadsKey"));
    const QString address = baseAddress() + QStringLiteral("/search/index.xml?")
                            + SearcherHelpers::JoinQueryPairs(keys, values);
    LastRequestType = kind;
    SendGet(address);
}

void GoodReadsSearcher::MakeBookRequest(qint64 kind)
{
    // The id comes from the service's answer: only digits are ever put into the path, encoded.
    const QString id = goodreadsIDs.value(goodReadsIndex);
    const QString address = baseAddress() + QStringLiteral("/book/show/")
                            + QString::fromLatin1(QUrl::toPercentEncoding(id)) + QStringLiteral(".xml?")
                            + SearcherHelpers::JoinQueryPairs({QStringLiteral("key")},
                                                              {ReadKey(QStringLiteral("WebFinderGoodReadsKey"))});
    LastRequestType = kind;
    ++m_detailsSent;
    SendGet(address);
}

void GoodReadsSearcher::GetImage(qint64 index)
{
    LastRequestType = 1;
    LastRequestGetImagePos = index;
    const QString address = SearchResultsImageURLs.value(index);
    if (address.isEmpty()) {
        emit GoodReadsError(QStringLiteral("errImageUnavailable"), QStringLiteral("There were no valid images for this item."));
        return;
    }
    DownloadPicture(address);
}

void GoodReadsSearcher::Event_ContentReceived(const QString&, qint64 status, const QString& content)
{
    if (LastRequestType == 1) {
        emit GoodReadsError(QStringLiteral("errImgNotFound"), QStringLiteral("The image could not be downloaded from the server."));
        return;
    }
    if (LastRequestType == 0) {
        if (!SearcherHelpers::IsSuccessStatus(status)) {
            emit GoodReadsError(StatusErrorName(), SearcherHelpers::StatusErrorMessage(status));
            return;
        }
        if (!ParseProductSearch(XMLData::CreateFromString(content, false))) {
            emit GoodReadsError(InvalidAnswerName(), InvalidAnswerMessage());
            return;
        }
        m_firstOfSearch = std::min(m_firstOfSearch, goodreadsIDs.size());
        m_detailsSent = 0;
        goodReadsIndex = m_firstOfSearch - 1;
        requestNextDetails();
        return;
    }
    if (LastRequestType == 2) {
        // A detail the service does not give (a missing book, a passing outage) leaves that book as
        // the listing gave it and the chain goes on: the listed books are found results already.
        if (SearcherHelpers::IsSuccessStatus(status))
            ParseBook(XMLData::CreateFromString(content, false));
        requestNextDetails();
    }
}

bool GoodReadsSearcher::ParseProductSearch(const XMLData& document)
{
    const XMLNodeRef search = document.GetNode(QStringLiteral("/*/search"));
    const pugi::xml_node results = search.node() ? XMLExtension::Child(search.node(), QStringLiteral("results"))
                                                 : pugi::xml_node();
    if (!results)
        return false;
    m_firstOfSearch = goodreadsIDs.size();
    // Each hit is asked for its details in turn: a bound on the hits is one on the requests too.
    qsizetype added = 0;
    for (pugi::xml_node hit = results.first_child(); hit && added < SearcherHelpers::kMostHitsPerAnswer;
         hit = hit.next_sibling()) {
        const pugi::xml_node book = XMLExtension::Child(hit, QStringLiteral("best_book"));
        if (!book)
            continue;
        auto record = std::make_shared<TK3Record>(TK3Record::KindBook);
        copyElement(book, "title", record->Title);
        copyElement(XMLExtension::Child(book, QStringLiteral("author")), "name", record->EditBook().z_BookAuthor);
        bool found = false;
        const QString id = elementText(book, "id", found);
        QString picture = elementText(book, "image_url", found);
        if (!found)
            picture = elementText(book, "small_image_url", found);
        record->ArtworkURL = picture;
        goodreadsIDs << id;
        SearchResultsImageURLs << picture;
        SearchResults << record;
        ++added;
    }
    return true;
}

void GoodReadsSearcher::ParseBook(const XMLData& document)
{
    const XMLNodeRef book = document.GetNode(QStringLiteral("/*/book"));
    if (!book.node() || goodReadsIndex < 0 || goodReadsIndex >= SearchResults.size())
        return;
    TK3Record& record = *SearchResults[goodReadsIndex];
    copyElement(book.node(), "isbn", record.ISBN);
    copyElement(book.node(), "isbn13", record.ISBN13);
    copyElement(book.node(), "publisher", record.EditBook().z_BookPublisher);
    copyElement(book.node(), "language_code", record.Languages);
    copyElement(book.node(), "country_code", record.Country);
}

void GoodReadsSearcher::requestNextDetails()
{
    ++goodReadsIndex;
    while (goodReadsIndex < goodreadsIDs.size() && !isDigitsOnly(goodreadsIDs.at(goodReadsIndex)))
        ++goodReadsIndex;
    if (goodReadsIndex >= goodreadsIDs.size() || m_detailsSent >= MaxDetailRequests) {
        emit SearchComplete();
        return;
    }
    MakeBookRequest(2);
}
