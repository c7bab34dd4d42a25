#pragma once

#include <QString>

#include <pugixml.hpp>

class RowSet;

// One customer review of an Amazon item. Read from a "Review" element, from the current row of a
// database query, or copied from another review.
class ZAVAmazonReview
{
public:
    ZAVAmazonReview() = default;
    // Copies every field of other; a null other gives an empty review.
    explicit ZAVAmazonReview(const ZAVAmazonReview* other);
    // Reads the eleven columns of the row set's current row (texts through
    // ExtensionDatabase::StringValueQOZ, so NULL reads as ""). The row set is not moved. Throws
    // NilObjectException for a null row set or a column the query lacks.
    explicit ZAVAmazonReview(const RowSet* rows);
    virtual ~ZAVAmazonReview() = default;

    // Single-value reads of the review's children. A null node changes nothing. False when the
    // reading stopped early (it is then reported).
    virtual bool Parse(const pugi::xml_node& node);

    QString Content;
    QString DateString;
    float Rating = 0.0f;
    QString Title;
    qint64 VotesTotal = 0;
    qint64 VotesHelpful = 0;
    QString Reviewer;
    QString Nickname;
    QString Location;
    QString ASIN;
    QString CustomerID;
};
