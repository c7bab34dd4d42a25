#include "RealisticLibrary.h"

#include <QBuffer>
#include <QImage>

namespace RealisticLibrary {

const QStringList& words()
{
    static const QStringList list{
        "night", "garden", "Émile", "über", "König", "Ångström", "Zoë", "François", "naïve", "Straße", "東京",
        "物語", "Москва", "дорога", "the", "of", "and", "return", "shadow", "light", "river", "music", "collected",
        "works", "volume", "complete", "edition", "guide", "quiet", "storm", "café", "señor", "crème", "fjord",
        "Ξένια", "blue", "red", "silent", "electric", "dreams", "paper", "stone", "glass", "winter", "summer",
        "journey", "across", "a", "forgotten", "city", "where", "every", "story", "begins", "with", "letter"};
    return list;
}

const QStringList& names()
{
    static const QStringList list{"Jane Austen", "Gabriel García Márquez", "Haruki Murakami", "Fyodor Dostoevsky",
                                  "Chimamanda Ngozi Adichie", "Björk", "Ennio Morricone", "Hayao Miyazaki",
                                  "Zadie Smith", "Ludwig van Beethoven", "Akira Kurosawa", "Agnès Varda",
                                  "Orhan Pamuk"};
    return list;
}

QString phrase(QRandomGenerator& rng, int count)
{
    QString text;
    for (int w = 0; w < count; ++w) {
        if (w)
            text += QLatin1Char(' ');
        text += words()[rng.bounded(int(words().size()))];
    }
    return text;
}

namespace {

// The date of the i-th item's review, in whole seconds within twelve years before latest: four
// reviews in five carry one, as a user's do. Told from i alone, so the items are made of the same
// random numbers as without it.
QDateTime reviewDate(int i, const QDateTime& latest)
{
    if (i % 5 == 4)
        return {};
    const qint64 back = qint64(i) * 7919 % (12LL * 365 * 24 * 3600);
    return QDateTime::fromSecsSinceEpoch(latest.toSecsSinceEpoch() - back);
}

} // namespace

std::shared_ptr<TK3Record> makeItem(QRandomGenerator& rng, int i)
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
        review.ReviewDate = reviewDate(i, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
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

// ---- The collector's profile ------------------------------------------------------------------

const QStringList& collectorWords()
{
    static const QStringList list = QStringLiteral(
        "the of and a in to is was for on with as by at from his her their this that an which one story "
        "edition collection remastered complete original journey night city world love war house music live "
        "concert sessions volume deluxe anniversary director's cut special features interview commentary "
        "restored soundtrack chapter season series book novel essays history guide river mountain winter "
        "summer garden island kingdom shadow light stone fire water glass "
        "Café Crème Ångström Überraschung Señorita Français Œuvre naïve façade Zürich São Kraków Dvořák "
        "Gödel "
        "Brontë Saint-Saëns Bjørk Þórr Ødegaard İstanbul Łódź Nguyễn "
        "東京 物語 千と千尋の神隠し 音楽 映画 小説 北京 故事 Москва Война мир дорога Ελληνικά Αθήνα Ξένια "
        "서울 한국어 이야기 ภาษาไทย กรุงเทพ عربي القاهرة كتاب עברית ירושלים ספר हिन्दी संगीत कहानी Հայերեն "
        "ქართული")
                                        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return list;
}

const QStringList& collectorNames()
{
    static const QStringList list { "Jane Austen", "Gabriel García Márquez", "村上 春樹", "Фёдор Достоевский",
        "Chimamanda Ngozi Adichie", "Björk Guðmundsdóttir", "Ennio Morricone", "宮崎 駿", "Zadie Smith",
        "Ludwig van Beethoven", "黒澤 明", "Agnès Varda", "Orhan Pamuk", "Νίκος Καζαντζάκης", "نجيب محفوظ",
        "עמוס עוז", "रवीन्द्रनाथ ठाकुर", "봉준호", "王家卫", "Wisława Szymborska", "Halldór Laxness",
        "Søren Kierkegaard", "Antonín Dvořák" };
    return list;
}

QString collectorPhrase(QRandomGenerator& rng, int minChars, int maxChars)
{
    const QStringList& w = collectorWords();
    const int target = minChars + int(rng.bounded(maxChars - minChars + 1));
    QString text;
    text.reserve(target + 16);
    while (text.size() < target) {
        if (!text.isEmpty())
            text += rng.bounded(12) == 0 ? QStringLiteral(". ") : QStringLiteral(" ");
        text += w.at(int(rng.bounded(int(w.size()))));
    }
    text[0] = text.at(0).toUpper();
    return text;
}

EncodedPicture smallCover(int seed)
{
    QImage image(12, 12, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y, (x * 7 + y * 13 + seed) % 11 < 3 ? qRgb(200, 40, seed % 256) : qRgb(20, 90 + y, 140));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return EncodedPicture::fromEncoded(bytes);
}

std::shared_ptr<TK3Record> makeCollectorItem(QRandomGenerator& rng, int i, const QDateTime& now)
{
    static const qint64 kinds[] = { 0, 1, 3, 4, 5, 6, 7 };
    static const char* const roles[]
        = { "Author", "Editor", "Actor", "Illustrator", "Translator", "Performer" };
    static const char* const currencies[] = { "USD", "EUR", "GBP", "JPY" };
    static const char* const conditions[] = { "Mint", "Near mint", "Very good", "Good", "Fair" };
    static const char* const formats[]
        = { "Paperback", "Hardcover", "DVD", "Blu-ray", "CD", "Vinyl", "Cartridge" };
    static const char* const places[]
        = { "Living room", "Study, shelf 3", "Attic box 12", "Bedroom", "Office" };
    static const char* const shops[] = { "Librairie du Marché", "Online", "Flea market", "Gift", "本屋" };
    const QStringList& names = collectorNames();
    auto pick = [&rng](const auto& list) { return list[rng.bounded(int(std::size(list)))]; };
    auto chance = [&rng](int percent) { return int(rng.bounded(100)) < percent; };

    auto item = std::make_shared<TK3Record>(kinds[i % 7]);
    item->UniqueID = QStringLiteral("%1").arg(quint64(i) * 2654435761u + 7, 32, 16, QLatin1Char('0'));
    // Some two hundred items share one title that begins and ends with blanks (a typed-in
    // placeholder), as a real catalogue holds them.
    item->Title = i % 500 == 3 ? QStringLiteral("  Untitled  ") : collectorPhrase(rng, 8, 40);
    if (chance(12))
        item->Title.prepend(QStringLiteral("The "));
    if (chance(50))
        item->Summary = collectorPhrase(rng, 30, 190) + QLatin1Char('.');
    if (chance(8))
        item->AdditionalNotes = QStringLiteral("Bought at the fair\nshelf %1").arg(i % 50);
    static const QStringList genres = collectorWords().mid(40, 40);
    item->Genre = pick(genres);
    item->DateAdded = now.addDays(-int(rng.bounded(4000)));
    if (chance(20))
        item->LastUsed = now.addDays(-int(rng.bounded(900)));
    item->Quantity = 1 + (chance(5) ? 1 : 0);
    if (chance(70))
        item->RatingPersonal = float(1 + rng.bounded(10)) / 2.0f;
    if (chance(80)) {
        item->ListPrice = 1 + rng.bounded(9000) / 100.0;
        item->ListPriceCurrency = QLatin1String(pick(currencies));
    }
    if (chance(55)) {
        item->PurchasePrice = rng.bounded(6000) / 100.0;
        item->PurchasePriceCurrency
            = item->ListPriceCurrency.isEmpty() ? CompactText(QStringLiteral("USD")) : item->ListPriceCurrency;
        item->PurchasedFrom = QString::fromUtf8(pick(shops));
    }
    if (chance(72))
        item->PurchasedDate = QDateTime(QDate(1995, 1, 1).addDays(rng.bounded(11000)), QTime(12, 0));
    if (chance(45)) {
        item->NewValue = rng.bounded(9000) / 100.0;
        item->NewValueCurrency = QStringLiteral("USD");
    }
    if (chance(60))
        item->Location = QString::fromUtf8(pick(places));
    if (chance(45))
        item->Condition = QLatin1String(pick(conditions));
    if (chance(60))
        item->MediaFormat = QLatin1String(pick(formats));
    if (chance(50))
        item->Languages = chance(20) ? QStringLiteral("Français, English") : QStringLiteral("English");
    if (chance(40))
        item->Country = chance(50) ? QStringLiteral("USA") : QStringLiteral("日本");
    if (chance(45))
        item->URL = QStringLiteral("https://www.example-store.com/dp/%1").arg(4000000000LL + i);
    if (chance(15))
        item->ArtworkURL = QStringLiteral("https://images.example-store.com/I/%1.jpg").arg(1000000 + i);
    if (chance(85))
        item->EAN = QString::number(4000000000000LL + rng.bounded(90000000));
    if (chance(25))
        item->UPC = QString::number(100000000000LL + rng.bounded(90000000));
    if (chance(10)) {
        item->Series = collectorPhrase(rng, 6, 20);
        item->NumberInSeries = QString::number(1 + rng.bounded(12));
    }
    if (chance(35))
        item->Collection = chance(50) ? QStringLiteral("Main") : QStringLiteral("Inherited");
    if (chance(30))
        item->MPN = QStringLiteral("M%1").arg(rng.bounded(100000));
    if (chance(20)) {
        item->UsedValue = rng.bounded(5000) / 100.0;
        item->UsedValueCurrency = QStringLiteral("USD");
    }
    if (chance(15))
        item->SKU = QStringLiteral("SKU-%1").arg(i % 9000);
    const QString person = pick(names);
    switch (item->RecordType) {
    case TK3Record::KindBook:
        item->EditBook().z_BookAuthor = person;
        item->EditBook().z_BookPages = 100 + rng.bounded(700);
        item->EditBook().z_BookPublisher = collectorPhrase(rng, 6, 20);
        item->EditBook().z_BookReleasePublication
            = QDateTime(QDate(1950, 1, 1).addDays(rng.bounded(26000)), QTime(0, 0));
        if (chance(40))
            item->EditBook().z_BookEdition = QStringLiteral("First edition");
        item->ISBN13 = QString::number(9780000000000LL + rng.bounded(50000000));
        break;
    case TK3Record::KindMovie:
        item->EditMovie().z_MovieDirector = person;
        item->EditMovie().z_MovieStudio = collectorPhrase(rng, 6, 20);
        item->EditMovie().z_MovieDuration = 80 + rng.bounded(90);
        item->EditMovie().z_MovieReleaseTheatre
            = QDateTime(QDate(1930, 1, 1).addDays(rng.bounded(33000)), QTime(0, 0));
        item->EditMovie().z_MovieContentRating = QStringLiteral("PG-13");
        break;
    case TK3Record::KindMusic: {
        item->EditMusic().z_MusicArtist = person;
        item->EditMusic().z_MusicLabel = collectorPhrase(rng, 5, 16);
        item->EditMusic().z_MusicReleaseOriginal
            = QDateTime(QDate(1950, 1, 1).addDays(rng.bounded(26000)), QTime(0, 0));
        item->EditMusic().z_MusicDiscCount = 1;
        const int tracks = 7 + int(rng.bounded(12));
        for (int t = 0; t < tracks; ++t) {
            TK3RecordMusicTrack track;
            track.Name = collectorPhrase(rng, 4, 24);
            track.Artist = person;
            track.Number = t + 1;
            track.Duration = 2 + rng.bounded(300) / 60.0;
            item->z_MusicTracks.append(track);
        }
        break;
    }
    case TK3Record::KindSoftware:
        item->EditSoftware().z_SoftwarePublisher = collectorPhrase(rng, 6, 16);
        item->EditSoftware().z_SoftwarePlatform = QStringLiteral("Windows");
        item->EditSoftware().z_SoftwareVersion = QStringLiteral("%1.%2").arg(i % 9).arg(i % 13);
        break;
    case TK3Record::KindVideoGame:
        item->EditVideoGame().z_VideoGamePlatform = QStringLiteral("PlayStation 2");
        item->EditVideoGame().z_VideoGamePublisher = collectorPhrase(rng, 6, 16);
        item->EditVideoGame().z_VideoGameESRB = QStringLiteral("T");
        break;
    case TK3Record::KindElectronics:
        item->EditElectronics().z_HardwareBrand = collectorPhrase(rng, 4, 12);
        item->EditElectronics().z_HardwareMainColor = QStringLiteral("Black");
        item->EditElectronics().z_HardwareManufacturer = collectorPhrase(rng, 4, 12);
        break;
    default:
        item->EditMiscellaneous().z_MiscellaneousItemsReleased = now.addDays(-int(rng.bounded(9000)));
        item->z_MiscellaneousItemsCustomFields
            = { TK3RecordAdditionalValue(QStringLiteral("Material"), collectorPhrase(rng, 4, 16)) };
        break;
    }
    if (chance(19)) {
        const int credits = 1 + int(rng.bounded(3));
        for (int c = 0; c < credits; ++c)
            item->Credits.append(TK3RecordCredits(pick(names), QLatin1String(roles[(i + c) % 6])));
    }
    if (chance(27)) {
        TK3RecordReview review;
        review.Title = collectorPhrase(rng, 8, 30);
        review.Content = collectorPhrase(rng, 40, 300);
        review.Reviewer = pick(names);
        review.Rating = rng.bounded(5);
        review.ReviewDate = reviewDate(i, now);
        item->ProductReviews.append(review);
    }
    if (chance(2))
        item->AdditionalValues = { TK3RecordAdditionalValue(QStringLiteral("Box"), QString::number(i % 30)) };
    if (i % 10 == 0)
        item->ProductImage = smallCover(i / 10);
    return item;
}

Profile profileFromEnvironment()
{
    return qEnvironmentVariable("STACKHAVEN_BENCH_PROFILE")
                .compare(QLatin1String("collector"), Qt::CaseInsensitive)
            == 0
        ? Profile::Collector
        : Profile::Bench;
}

const char* profileName(Profile profile)
{
    return profile == Profile::Collector ? "collector" : "bench";
}

QList<std::shared_ptr<TK3Record>> make(int count, quint32 seed, Profile profile)
{
    QRandomGenerator rng(seed);
    QList<std::shared_ptr<TK3Record>> items;
    items.reserve(count);
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i)
        items.append(profile == Profile::Collector ? makeCollectorItem(rng, i, now) : makeItem(rng, i));
    return items;
}

QList<std::shared_ptr<TK3Record>> make(int count, Profile profile)
{
    return make(count, 17, profile);
}

void lendSome(LibraryDocument& doc, const QList<std::shared_ptr<TK3Record>>& items)
{
    QList<LibraryContents::BorrowerPtr> borrowers;
    for (int b = 0; b < 40; ++b) {
        auto borrower = std::make_shared<TK3BorrowerAccount>();
        borrower->UniqueID = doc.GenerateNewUIDBorrowerAccount();
        borrower->FirstName = names().at(b % names().size()).section(' ', 0, 0);
        borrower->LastName = QStringLiteral("Borrower %1").arg(b);
        borrowers.append(borrower);
    }
    doc.SetBorrowers(borrowers);
    QList<LibraryContents::LoanPtr> loans;
    const QDateTime now = QDateTime::currentDateTime();
    for (int l = 0; l < 1500 && l * 61 < items.size(); ++l) {
        auto loan = std::make_shared<TK3BorrowRecord>();
        loan->UniqueID = doc.GenerateNewUIDBorrowRecord();
        loan->ParentItemUID = items.at(l * 61)->UniqueID;
        loan->ParentBorrowerUID = borrowers.at(l % borrowers.size())->UniqueID;
        loan->DateBorrowed = now.addDays(-(l % 90));
        loan->DateDue = loan->DateBorrowed.addDays(30);
        if (l % 3 == 0)
            loan->DateReturned = loan->DateBorrowed.addDays(10);
        loans.append(loan);
    }
    doc.SetBorrowRecords(loans);
}

} // namespace RealisticLibrary
