#pragma once

// A generated library that looks like a real one, for the benchmarks: mixed kinds, about 300
// characters of field text per item (summaries of several hundred characters, web addresses, two
// or three credits, a review on some, a dozen tracks on music items, a picture on a tenth),
// accented and non-Latin text. Short uniform texts flatter a search or a fill by several times.
//
// Two profiles. Bench: the shape above, the same items for a seed as ever. Collector: the shape of
// a library as collectors keep it, per 100,000 items about 1.96 million field rows, 178,000 music
// tracks, 39,000 credits, 27,000 reviews, 16,000 additional values and 10,000 small pictures of
// about 220 bytes, 27.6 MB of field text; many short fields (codes, prices, dates, places) and a
// summary on most items; some 200 items share one title that begins and ends with blanks; titles,
// summaries and credits in many scripts. STACKHAVEN_BENCH_PROFILE=collector picks the second.
//
// The generator is compiled once (RealisticLibrary.cpp, in the benches' support library), not in
// every bench that includes it.
#include "LibraryDocument.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"

#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <memory>

namespace RealisticLibrary {

// The texts the items are made of.
const QStringList& words();
const QStringList& names();
QString phrase(QRandomGenerator& rng, int count);
// The i-th item of the bench profile.
std::shared_ptr<TK3Record> makeItem(QRandomGenerator& rng, int i);
const QStringList& collectorWords();
const QStringList& collectorNames();
QString collectorPhrase(QRandomGenerator& rng, int minChars, int maxChars);
// A small cover of about 220 bytes as stored (a PNG of a few colours), different per seed.
EncodedPicture smallCover(int seed);
// The i-th item of the collector's profile, its dates counted back from now.
std::shared_ptr<TK3Record> makeCollectorItem(QRandomGenerator& rng, int i, const QDateTime& now);

enum class Profile { Bench, Collector };

// The profile STACKHAVEN_BENCH_PROFILE names ("collector"); the bench profile otherwise.
Profile profileFromEnvironment();
const char* profileName(Profile profile);

// count items of the profile, the same for a seed as ever.
QList<std::shared_ptr<TK3Record>> make(int count, quint32 seed = 17, Profile profile = Profile::Bench);
QList<std::shared_ptr<TK3Record>> make(int count, Profile profile);

// Forty borrowers and loans of every 61st item (up to 1,500; some returned, some overdue), as a
// collector who lends keeps them, added to doc, which holds items.
void lendSome(LibraryDocument& doc, const QList<std::shared_ptr<TK3Record>>& items);

} // namespace RealisticLibrary
