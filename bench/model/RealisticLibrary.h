#pragma once

// A generated library that looks like a real one, for the benchmarks: mixed kinds, about 300
// characters of field text per item (summaries of several hundred characters, web addresses, two
// or three credits, a review on some, a dozen tracks on music items, a picture on a tenth),
// accented and non-Latin text. Short uniform texts flatter a search or a fill by several times.
#include "TK3Record.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <memory>

namespace RealisticLibrary {

inline const QStringList& words()
{
    static const QStringList list{
        "night", "garden", "Émile", "über", "König", "Ångström", "Zoë", "François", "naïve", "Straße", "東京",
        "物語", "Москва", "дорога", "the", "of", "and", "return", "shadow", "light", "river", "music", "collected",
        "works", "volume", "complete", "edition", "guide", "quiet", "storm", "café", "señor", "crème", "fjord",
        "Ξένια", "blue", "red", "silent", "electric", "dreams", "paper", "stone", "glass", "winter", "summer",
        "journey", "across", "a", "forgotten", "city", "where", "every", "story", "begins", "with", "letter"};
    return list;
}

inline const QStringList& names()
{
    static const QStringList list{"Jane Austen", "Gabriel García Márquez", "Haruki Murakami", "Fyodor Dostoevsky",
                                  "Chimamanda Ngozi Adichie", "Björk", "Ennio Morricone", "Hayao Miyazaki",
                                  "Zadie Smith", "Ludwig van Beethoven", "Akira Kurosawa", "Agnès Varda",
                                  "Orhan Pamuk"};
    return list;
}

inline QString phrase(QRandomGenerator& rng, int count)
{
    QString text;
    for (int w = 0; w < count; ++w) {
        if (w)
            text += QLatin1Char(' ');
        text += words()[rng.bounded(int(words().size()))];
    }
    return text;
}

inline std::shared_ptr<TK3Record> makeItem(QRandomGenerator& rng, int i)
{
    static const qint64 kinds[] = {0, 1, 3, 4, 5, 6, 7};
    auto item = std::make_shared<TK3Record>(kinds[i % 7]);
    item->UniqueID = QStringLiteral("%1").arg(quint64(i) * 2654435761u, 32, 16, QLatin1Char('0'));
    QString title = phrase(rng, 2 + rng.bounded(5));
    title[0] = title[0].toUpper();
    if (rng.bounded(8) == 0)
        title.prepend(QStringLiteral("The "));
    item->Title = title;
    item->Summary = phrase(rng, 45 + rng.bounded(50)) + QLatin1Char('.');
    item->Genre = words()[rng.bounded(int(words().size()))];
    item->URL = QStringLiteral("https://www.example.com/items/%1?ref=catalogue").arg(i);
    item->AdditionalNotes = rng.bounded(3) == 0 ? QStringLiteral("Bought at the fair\nshelf %1").arg(i % 50) : QString();
    item->ListPrice = rng.bounded(10000) / 100.0;
    item->ListPriceCurrency = QStringLiteral("USD");
    item->PurchasedDate = QDateTime(QDate(2000, 1, 1).addDays(rng.bounded(8000)), QTime(12, 0));
    item->DateAdded = QDateTime::currentDateTime().addDays(-rng.bounded(400));
    item->RatingPersonal = float(rng.bounded(11)) / 2.0f;
    item->ISBN = QString::number(9780000000000LL + rng.bounded(50000000));
    item->UPC = QString::number(100000000000LL + rng.bounded(90000000));
    const QString person = names()[rng.bounded(int(names().size()))];
    const qint64 pages = 100 + rng.bounded(700);
    // Only the fields of the item's own kind, as a saved and reopened library holds them.
    switch (item->RecordType) {
    case TK3Record::KindBook:
        item->EditBook().z_BookAuthor = person;
        item->EditBook().z_BookPages = pages;
        break;
    case TK3Record::KindMovie:
        item->EditMovie().z_MovieDirector = person;
        break;
    case TK3Record::KindMusic:
        item->EditMusic().z_MusicArtist = person;
        break;
    default:
        break;
    }
    const int credits = 2 + rng.bounded(2);
    for (int c = 0; c < credits; ++c) {
        TK3RecordCredits credit;
        credit.Name = names()[rng.bounded(int(names().size()))];
        credit.Role = c == 0 ? QStringLiteral("Author") : QStringLiteral("Performer");
        item->Credits.append(credit);
    }
    if (rng.bounded(5) == 0) {
        TK3RecordReview review;
        review.Title = phrase(rng, 4);
        review.Content = phrase(rng, 40);
        review.Reviewer = names()[rng.bounded(int(names().size()))];
        item->ProductReviews.append(review);
    }
    if (item->RecordType == TK3Record::KindMusic) {
        for (int t = 0; t < 12; ++t) {
            TK3RecordMusicTrack track;
            track.Name = phrase(rng, 2 + rng.bounded(3));
            track.Artist = person;
            item->z_MusicTracks.append(track);
        }
    }
    if (i % 10 == 0) {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        item->ProductImage = image;
    }
    return item;
}

inline QList<std::shared_ptr<TK3Record>> make(int count, quint32 seed = 17)
{
    QRandomGenerator rng(seed);
    QList<std::shared_ptr<TK3Record>> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.append(makeItem(rng, i));
    return items;
}

} // namespace RealisticLibrary
