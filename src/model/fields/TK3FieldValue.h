#pragma once

#include <QString>
#include <QVariant>

// One field of one record (an item or a borrower), prepared for showing and sorting. The record
// builds a new one on every request and hands it over; the caller may change it freely. It is
// never written to the library document.
class TK3FieldValue
{
public:
    // Kind codes of VariantType and of the producers' conversions.
    enum Kind : qint64 {
        KindUndecided = -1,
        KindNone = 0,
        KindInteger = 2,
        KindLong = 3,
        KindSingle = 4,
        KindDouble = 5,
        KindDate = 7,
        KindText = 8,
        KindObject = 9,
        KindBoolean = 11,
        KindDateTime = 38,
    };

    TK3FieldValue();

    // The text shown for the field; never absent, empty at least.
    QString DisplayValue;
    // The value lists order by: a number, a text, or nothing (an invalid QVariant).
    QVariant SortValue;
    // The field's value as the record holds it, before formatting; nothing for an unknown key.
    QVariant RawValue;
    // The key that was asked for, exactly as passed.
    QString DataProvider;
    // The kind code of RawValue (see Kind); the borrower side never sets it.
    qint64 VariantType = KindNone;
};
