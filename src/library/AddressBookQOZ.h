#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the family offer reads of the user's address book: the owner's own card and every card,
// in the book's order. Filled by whatever reaches the platform's contacts.
struct AddressBookQOZ
{
    struct Card
    {
        QString UniqueID;
        QString FirstName;
        QString LastName;
        QString Note;
        QStringList PhoneNumbers;
        QStringList EMailAddresses;
        QImage Image; // null when the card has none
    };

    std::optional<Card> Owner;
    QList<Card> Cards;
};
