#include "ThreadGenericImporter.h"

#include "Dictionary.h"
#include "Engine.h"
#include "ExtensionDate.h"
#include "ItemFieldCatalogue.h"
#include "LocaleDateForms.h"
#include "TK3Record.h"
#include "TK3RecordAdditionalValue.h"
#include "UniversalExtension.h"

#include <QLocale>

ThreadGenericImporter::ThreadGenericImporter(QObject* parent)
    : ThreadQOZ(parent)
{
}

ThreadGenericImporter::~ThreadGenericImporter()
{
    StopAndWait();
}

qint64 ThreadGenericImporter::EnglishRecordType2Integer(const QString& text)
{
    static const QList<QPair<QStringList, qint64>> words = {
        {{QStringLiteral("book"), QStringLiteral("magazine"), QStringLiteral("hardcover"), QStringLiteral("flyer")}, 1},
        {{QStringLiteral("electronics"), QStringLiteral("hardware")}, 4},
        {{QStringLiteral("miscellaneous")}, 7},
        {{QStringLiteral("movie"), QStringLiteral("dvd"), QStringLiteral("video"), QStringLiteral("blu-ray")}, 0},
        {{QStringLiteral("cd"), QStringLiteral("music"), QStringLiteral("audio")}, 3},
        {{QStringLiteral("software"), QStringLiteral("app"), QStringLiteral("application")}, 5},
        {{QStringLiteral("video game"), QStringLiteral("videogame"), QStringLiteral("game")}, 6},
    };
    for (const auto& [list, kind] : words) {
        for (const QString& word : list) {
            if (text.compare(word, Qt::CaseInsensitive) == 0)
                return kind;
        }
    }
    return 7;
}

namespace {

QDateTime importedDate(const QString& text)
{
    // The time stamps and SQL dates the loader reads, read here once and handed to it as dates; a
    // year alone or a day written yyyyMMdd as that day (a file's "Year" column), never as seconds.
    // Then the forms in which the user's locale writes a day: the medium one the program's text
    // export writes ("Mar 4, 2021", "4. März 2021") and the short numeric one with a four-digit
    // year that spreadsheets write ("04.03.2021"). Two-digit years and a slashed day and month
    // are left out: another file's conventions would turn them into wrong days. Where the
    // locale's short form has the SQL date's shape and writes Persian years, a Persian year in
    // that shape is the locale's day, not a Gregorian one six centuries early. Blanks and
    // direction marks around the day count for nothing.
    const QStringView trimmed = UniversalExtension::TrimmedOfDirectionMarksQOZ(text);
    const QLocale locale;
    if (!LocaleDateForms::TakesSqlShapedDay(trimmed, locale)) {
        const QDateTime stamp
            = ExtensionDate::ParseOutsideDateQOZ(trimmed.size() == text.size() ? text : trimmed.toString());
        if (stamp.isValid())
            return stamp;
    }
    const QDate day = LocaleDateForms::ReadDay(trimmed, locale);
    return day.isValid() ? ExtensionDate::FirstMomentOfDay(day) : QDateTime();
}

// Whether a number field can hold the number its cell reads as, judged as the cell reads, before
// the loader drops a count's fraction: a sale status of "1.5" is no state, one of "2.0" is.
bool holdsCell(const TK3Record::Property& property, const QString& text)
{
    if (property.kind != TK3Record::PropertyKind::Integer && property.kind != TK3Record::PropertyKind::Single)
        return true;
    return TK3Record::FieldHoldsNumber(property.name, Engine::ReadLocaleNumberQOZ(text));
}

} // namespace

std::shared_ptr<TK3Record> ThreadGenericImporter::MakeItem(const GenericImportRecord& row,
                                                           const QStringList& destinations, qint64 kind)
{
    auto item = std::make_shared<TK3Record>(kind);
    Dictionary values;
    const qsizetype last = std::min(row.Fields.size(), destinations.size());
    for (qsizetype j = 0; j < last; ++j) {
        const QString& destination = destinations.at(j);
        if (destination.isEmpty())
            continue;
        const QString& text = row.Fields.at(j);
        if (destination.compare(QLatin1String("RecordType"), Qt::CaseInsensitive) == 0) {
            item->RecordType = EnglishRecordType2Integer(text);
            continue;
        }
        // An empty cell leaves a stored field at the new item's value: an empty date or count
        // would otherwise clear DateAdded or make the quantity 0. A custom field still gets its
        // (empty) additional value. A number its field cannot hold (a rating of 7 stars) is taken
        // as no number at all.
        const TK3Record::Property* property = TK3Record::StoredPropertyNamed(destination);
        if (property && (text.isEmpty() || !holdsCell(*property, text))) {
            values.remove(destination);
            continue;
        }
        values.insert(destination, text);
    }

    // The item's kind is known only now: a "RecordType" column may stand after the fields.
    Dictionary fields;
    for (const Dictionary::Entry& entry : values.entries()) {
        const TK3Record::Property* property = TK3Record::StoredPropertyNamed(entry.key.toString());
        if (property && property->recordType >= 0 && property->recordType != item->RecordType) {
            // A field of another kind is neither shown nor saved with this item: it is kept as a
            // value the user sees, under the field's name, as it was read.
            item->AdditionalValues.append(TK3RecordAdditionalValue(
                ItemFieldCatalogue::DataProvider2English(property->name), entry.value.toString()));
        } else if (property && property->kind == TK3Record::PropertyKind::Number) {
            fields.insert(entry.key, ReadAmount(entry.value.toString()));
        } else if (property && property->kind == TK3Record::PropertyKind::Date) {
            fields.insert(entry.key, importedDate(entry.value.toString()));
        } else if (property && (property->kind == TK3Record::PropertyKind::Integer
                                || property->kind == TK3Record::PropertyKind::Single)) {
            // Counts and ratings as the file writes them ("1,234" pages, "4,5" stars under German
            // settings); the loader drops a count's fraction. No accounting sign: "(350)" is no count.
            fields.insert(entry.key, Engine::ReadLocaleNumberQOZ(entry.value.toString()));
        } else {
            fields.insert(entry.key, entry.value);
        }
    }
    item->LoadFromDBRecord_SetupFinalDict(fields, true);
    return item;
}

double ThreadGenericImporter::ReadAmount(const QString& text)
{
    // A file written with the user's own conventions ("12,50" under German settings) reads as
    // such, then in the file's own C form; spreadsheets write negative amounts "($4.00)" or "4.00-".
    return Engine::ReadLocaleNumberQOZ(text, QLocale(), nullptr, {.amount = true});
}

void ThreadGenericImporter::Run()
{
    LastMajorStatus = QStringLiteral("Importing...");
    ProgressMaximum = 100;
    ProgressValue = 0;
    RequestGUIUpdate(true);

    const double total = double(LastRecord - StartRecord + 1);
    const qint64 end = std::min<qint64>(LastRecord, xPreloadedRecords.size() - 1);
    qint64 begun = 0;
    for (qint64 i = std::max<qint64>(StartRecord, 0); i <= end; ++i) {
        ++begun;
        ProgressValue = total > 0 ? qint64(double(begun) / total * 100.0) : 0;
        RequestGUIUpdate(false);
        if (AskedToStop) {
            CleanupEarly();
            return;
        }
        xNewRecords.append(MakeItem(xPreloadedRecords.at(i), DestinationFieldNames, DestRecordType));
    }
    ProgressMaximum = 100;
    ProgressValue = 100;
    LastMajorStatus = QStringLiteral("Import Complete!");
    RequestGUIUpdate(true);
}

void ThreadGenericImporter::CleanupEarly()
{
    LastMajorStatus = QStringLiteral("Stopping...");
    ProgressMaximum = 0;
    ProgressValue = 0;
    RequestGUIUpdate(true);
}
