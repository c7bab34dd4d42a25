#include "ZAVAmazonReview.h"

#include "ExtensionDatabase.h"
#include "RowSet.h"
#include "RuntimeException.h"
#include "WSLamazonXML.h"
#include "WSLglobals.h"

#include <cmath>
#include <limits>

ZAVAmazonReview::ZAVAmazonReview(const ZAVAmazonReview* other)
{
    if (other)
        *this = *other;
}

namespace {

int requireColumn(const RowSet& rows, const QString& name)
{
    const int index = rows.columnIndex(name);
    if (index < 0)
        throw NilObjectException(QStringLiteral("The review row has no column ") + name + QLatin1Char('.'));
    return index;
}

float clampedFloat(double value)
{
    constexpr double limit = double(std::numeric_limits<float>::max());
    if (std::isnan(value))
        return 0.0f;
    return float(qBound(-limit, value, limit));
}

} // namespace

ZAVAmazonReview::ZAVAmazonReview(const RowSet* rows)
{
    if (!rows)
        throw NilObjectException(QStringLiteral("No row set was given for the review."));
    auto text = [&](const char* column) {
        return ExtensionDatabase::StringValueQOZ(*rows, requireColumn(*rows, QString::fromLatin1(column)));
    };
    ASIN = text("ASIN");
    Content = text("Content");
    DateString = text("Date");
    CustomerID = text("CustomerID");
    Location = text("Location");
    Nickname = text("Nickname");
    Rating = clampedFloat(rows->real(requireColumn(*rows, QStringLiteral("Rating"))));
    Reviewer = text("Reviewer");
    Title = text("Title");
    VotesHelpful = rows->integer(requireColumn(*rows, QStringLiteral("VotesHelpful")));
    VotesTotal = rows->integer(requireColumn(*rows, QStringLiteral("VotesTotal")));
}

bool ZAVAmazonReview::Parse(const pugi::xml_node& node)
{
    if (!node)
        return true;
    return WSLglobals::ReadStep("Item.Review.Parse", [&] {
        using namespace WSLamazonXML;
        auto text = [&](const char* path, QString& field) {
            if (auto value = Read(node, path))
                field = *value;
        };
        text("ASIN", ASIN);
        if (auto value = Read(node, "Rating"))
            Rating = ToFloat(*value);
        if (auto value = Read(node, "HelpfulVotes"))
            VotesHelpful = ToInt64(*value);
        text("CustomerId", CustomerID);
        text("Reviewer/Name", Reviewer);
        text("Reviewer/Nickname", Nickname);
        text("Reviewer/Location", Location);
        if (auto value = Read(node, "TotalVotes"))
            VotesTotal = ToInt64(*value);
        text("Date", DateString);
        text("Summary", Title);
        text("Content", Content);
    });
}
