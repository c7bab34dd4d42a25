#include "BestBuyRemix.h"

#include "ExtensionGraphics.h"
#include "Logging.h"
#include "XMLExtension.h"

#include <QFile>
#include <QUrl>

BestBuyRemix::BestBuyRemix(QObject* parent)
    : WebSearcherBase(parent)
{
}

void BestBuyRemix::Search(const QString& field, const QString& text, qint64 page)
{
    QString pattern = text;
    pattern.remove(QLatin1Char('\''));
    MakeRequest(0, {field}, {QStringLiteral("'") + pattern + QStringLiteral("*'")}, page);
}

void BestBuyRemix::MakeRequest(qint64 kind, const QStringList& keys, const QStringList& values, qint64 page)
{
    const QString pairs = SearcherHelpers::JoinQueryPairs(keys, values);
    if (kind == 0) {
        SearchResults.clear();
        SearchResultsImageURLs.clear();
    }
    const QString key = ReadKey(QStringLiteral("WebFinderBestBuyKey"));
    const QString address = SearcherHelpers::ServiceAddress(QStringLiteral("WebFinderBestBuyAddress"),
                                                            QStringLiteral("https://api.bestbuy.com"))
                            + QStringLiteral("/v1/products(") + pairs + QStringLiteral(")?apiKey=")
                            + QString::fromLatin1(QUrl::toPercentEncoding(key)) + QStringLiteral("&page=")
                            + QString::number(page);
    LastRequestType = kind;
    SendGet(address);
}

void BestBuyRemix::GetImage(qint64 index)
{
    LastRequestType = 1;
    LastRequestGetImagePos = index;
    const QString address = SearchResultsImageURLs.value(index);
    if (address.isEmpty()) {
        emit BestBuyError(QStringLiteral("errImageUnavailable"), QStringLiteral("There were no valid images for this item."));
        return;
    }
    DownloadPicture(address);
}

void BestBuyRemix::Event_ContentReceived(const QString&, qint64 status, const QString& content)
{
    auto document = std::make_shared<pugi::xml_document>();
    const QByteArray utf8 = content.toUtf8();
    const pugi::xml_parse_result parsed = document->load_buffer(utf8.constData(), size_t(utf8.size()),
                                                                pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        if (!SearcherHelpers::IsSuccessStatus(status))
            emit BestBuyError(StatusErrorName(), SearcherHelpers::StatusErrorMessage(status));
        else
            emit BestBuyError(QStringLiteral("xmlParseFailed"), QStringLiteral("The XML data received from the server was invalid!"));
        return;
    }
    const pugi::xml_node root = document->document_element();
    if (QString::fromUtf8(root.name()).compare(QLatin1String("error"), Qt::CaseInsensitive) == 0) {
        const auto childText = [&root](const char* name) {
            const pugi::xml_node child = XMLExtension::Child(root, QString::fromLatin1(name));
            return QString::fromUtf8(child.first_child().value());
        };
        // The service's own words are shown to the user: never with the key in them.
        const QString key = ReadKey(QStringLiteral("WebFinderBestBuyKey"));
        emit BestBuyError(SearcherHelpers::WithoutSecret(childText("status"), key),
                          SearcherHelpers::WithoutSecret(childText("message"), key));
        return;
    }
    if (!SearcherHelpers::IsSuccessStatus(status)) {
        emit BestBuyError(StatusErrorName(), SearcherHelpers::StatusErrorMessage(status));
        return;
    }
    if (LastRequestType == 0) {
        try {
            ParseProductSearch(document);
        } catch (const std::exception& failure) {
            // The search still ends, with the products read before the failure.
            qCWarning(lcStackhaven) << "A Best Buy answer could not be read to its end:" << failure.what();
        }
        emit SearchComplete();
    } else if (LastRequestType == 1) {
        emit BestBuyError(QStringLiteral("errImgNotFound"), QStringLiteral("The image could not be downloaded from the server."));
    }
}

void BestBuyRemix::Event_FileReceived(const QString&, qint64, const FolderItem& file)
{
    if (LastRequestType == 1) {
        LastDownloadedImage = QImage();
        if (!file.isNull()) {
            QImage picture(file.path());
            if (!picture.isNull() && picture.width() > 1)
                LastDownloadedImage = ExtensionGraphics::CloneQOZ(picture);
            QFile::remove(file.path());
        }
    }
    emit DownloadComplete();
}
