#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The user's address book as the program reads it: the owner's own card, every card in the book's
// order, and the groups. Filled by whatever reaches the platform's contacts; where there is none,
// Open() answers nothing and every caller behaves as without an address book.
struct AddressBookQOZ
{
    struct Address
    {
        QString Street;
        QString City;
        QString State;
        QString ZIP;
        QString Country;
    };

    struct Card
    {
        QString UniqueID;
        QString FirstName;
        QString LastName;
        QString Organization;
        QString Note;
        // The card's flags; exactly 1 marks a company, any other value a person.
        qint64 PersonFlags = 0;
        QStringList PhoneNumbers;
        QStringList EMailAddresses;
        QList<Address> Addresses;
        // Index into Addresses of the primary address; -1 when none is marked.
        qint64 PrimaryAddress = -1;
        QImage Image; // null when the card has none, or when it could not be read
        // The card has a picture, but it could not be read or converted.
        bool ImageUnreadable = false;

        bool IsCompany() const { return PersonFlags == 1; }
    };

    struct Group
    {
        QString UniqueID;
        QString Name;
        QStringList MemberIDs; // UniqueIDs of the member cards, in the group's order
    };

    std::optional<Card> Owner;
    QList<Card> Cards;
    QList<Group> Groups;

    // The cards of a group, in the group's order; IDs that name no card are skipped.
    QList<Card> MembersOf(const Group& group) const
    {
        QList<Card> members;
        for (const QString& id : group.MemberIDs) {
            for (const Card& card : Cards) {
                if (card.UniqueID == id) {
                    members.append(card);
                    break;
                }
            }
        }
        return members;
    }

    // What reaches the platform's address book; unset (no address book here) unless the
    // application or a test fills it.
    static inline std::function<std::optional<AddressBookQOZ>()> OpenHook;
    // The address book as it is now; nothing when there is none.
    static std::optional<AddressBookQOZ> Open() { return OpenHook ? OpenHook() : std::nullopt; }
};
