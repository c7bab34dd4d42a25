#include "WebFinderBestBuy.h"

WebFinderBestBuy::WebFinderBestBuy(QObject* parent)
    : BestBuyRemix(parent)
{
    connect(this, &BestBuyRemix::SearchComplete, this, [this] { Event_SearchComplete(); });
    connect(this, &BestBuyRemix::BestBuyError, this,
            [this](const QString& errorName, const QString& message) { Event_BestBuyError(errorName, message); });
    connect(this, &HTTPSocketQOZ::Error, this, [this](const RuntimeException& error) { Event_Error(error); });
}

void WebFinderBestBuy::BeginNextSearch()
{
    BestBuyErrorMessage.clear();
    BestBuyErrorName.clear();
    BestBuyHadErrors = false;
    CompletedSearch = false;
    const bool code = NextSearchScope.compare(QLatin1String("ISBN"), Qt::CaseInsensitive) == 0
                      || NextSearchScope.compare(QLatin1String("UPC"), Qt::CaseInsensitive) == 0
                      || NextSearchScope.compare(QLatin1String("EAN"), Qt::CaseInsensitive) == 0;
    Search(code ? QStringLiteral("upc") : QStringLiteral("name"), NextSearchString, NextSearchPage);
}

void WebFinderBestBuy::Event_SearchComplete()
{
    CompletedSearch = true;
}

void WebFinderBestBuy::Event_BestBuyError(const QString& errorName, const QString& message)
{
    BestBuyHadErrors = true;
    BestBuyErrorName = errorName;
    BestBuyErrorMessage = message;
    CompletedSearch = true;
}

void WebFinderBestBuy::Event_Error(const RuntimeException& error)
{
    BestBuyHadErrors = true;
    BestBuyErrorName = QString::number(error.ErrorNumber);
    BestBuyErrorMessage = error.Message;
    CompletedSearch = true;
}
