#include "TK3Collection.h"

#include "CoreBasicUI.h"
#include "DatabaseRow.h"
#include "ItemFieldCatalogue.h"
#include "PictureQOZ.h"
#include "ProjectImages.h"
#include "RecordRowReader.h"
#include "RowSet.h"
#include "TK3DatabaseQOZ.h"
#include "TableDef.h"
#include "UniversalExtension.h"

namespace {

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const QStringList& unhideableKeys()
{
    static const QStringList keys = {
        QStringLiteral("MASTERLIBRARY"), QStringLiteral("BORROWED"), QStringLiteral("BORROWERS"),
        QStringLiteral("OVERDUE"),       QStringLiteral("TRASH"),    QStringLiteral("SUMMARY"),
    };
    return keys;
}

bool containsKey(const QStringList& keys, const QString& uid)
{
    for (const QString& key : keys) {
        if (sameText(key, uid))
            return true;
    }
    return false;
}

void addItemColumns(QList<TK3CollectionColumn>& columns, const QString& kindColumn1,
                    const QString& kindColumn2 = QStringLiteral("Genre"))
{
    columns.append(TK3CollectionColumn(QStringLiteral("Title"), 300));
    columns.append(TK3CollectionColumn(kindColumn1, 100));
    columns.append(TK3CollectionColumn(kindColumn2, 100));
    columns.append(TK3CollectionColumn(QStringLiteral("RatingPersonal"), 85));
}

void addDefaultColumns(QList<TK3CollectionColumn>& columns)
{
    columns.append(TK3CollectionColumn(QStringLiteral("Title"), 300));
    columns.append(TK3CollectionColumn(QStringLiteral("Genre"), 200));
    columns.append(TK3CollectionColumn(QStringLiteral("RatingPersonal"), 85));
}

void addLoanColumns(QList<TK3CollectionColumn>& columns)
{
    columns.append(TK3CollectionColumn(QStringLiteral("Title"), 200));
    columns.append(TK3CollectionColumn(QStringLiteral("BorrowerName"), 100));
    columns.append(TK3CollectionColumn(QStringLiteral("BorrowedDate"), 100));
    columns.append(TK3CollectionColumn(QStringLiteral("BorrowDueDate"), 100));
    columns.append(TK3CollectionColumn(QStringLiteral("BorrowLateFeeCalculated"), 100));
}

} // namespace

TK3Collection::TK3Collection()
{
    Reset();
}

TK3Collection::TK3Collection(TK3DatabaseQOZ& db, const RowSet& rows)
{
    Q_UNUSED(db);
    Reset();
    using RecordRowReader::IsColumn;
    const int count = rows.columnCount();
    for (int i = 0; i < count; ++i) {
        const QString name = rows.columnName(i);
        if (IsColumn(name, u"FieldOrder")) {
            continue;
        } else if (IsColumn(name, u"FontSize")) {
            FontSize = rows.integer(i);
        } else if (IsColumn(name, u"Hidden")) {
            Hidden = rows.boolean(i);
        } else if (IsColumn(name, u"MemberUIDs")) {
            const QString members = RecordRowReader::Text(rows, i);
            MemberUIDs = members.isEmpty() ? QStringList() : members.split(QLatin1Char(','));
        } else if (IsColumn(name, u"Name")) {
            Name = RecordRowReader::Text(rows, i);
        } else if (IsColumn(name, u"SmartCollection")) {
            SmartCollection = rows.boolean(i);
        } else if (IsColumn(name, u"SmartMatchAllConditions")) {
            SmartMatchAllConditions = rows.boolean(i);
        } else if (IsColumn(name, u"SortedColumnDirection")) {
            SortedColumnDirection = RecordRowReader::SortDirection(rows.integer(i));
        } else if (IsColumn(name, u"SortedColumnProvider")) {
            SortedColumnProvider = RecordRowReader::Text(rows, i);
        } else if (IsColumn(name, u"UniqueID")) {
            UniqueID = RecordRowReader::Text(rows, i);
        }
    }
}

TK3Collection::TK3Collection(const QString& text)
{
    Reset();
    UniqueID = text;
    SortedColumnProvider = QStringLiteral("Title");
    SortedColumnDirection = 1;

    const QString yes = UniversalExtension::ToEnglishQOZ(true);
    auto makeSmart = [this](const QString& dataProvider, const QString& matchValue) {
        SmartCollection = true;
        Conditions.append(TK3CollectionCondition(dataProvider, TK3CollectionCondition::Is, matchValue));
    };
    auto kindRule = [&makeSmart](qint64 recordType) {
        makeSmart(QStringLiteral("RecordType"), ItemFieldCatalogue::RecordType2English(recordType));
    };

    const auto is = [&text](const char* key) { return sameText(text, QLatin1String(key)); };
    if (is("MASTERLIBRARY")) {
        Name = QStringLiteral("All Items");
        addDefaultColumns(Columns);
    } else if (is("BOOKS")) {
        Name = QStringLiteral("Books");
        kindRule(1);
        addItemColumns(Columns, QStringLiteral("z_BookAuthor"));
    } else if (is("BORROWED")) {
        Name = QStringLiteral("Borrowed");
        addLoanColumns(Columns);
    } else if (is("BORROWERS")) {
        Name = QStringLiteral("Borrowers");
        Columns.append(TK3CollectionColumn(QStringLiteral("FirstName"), 150));
        Columns.append(TK3CollectionColumn(QStringLiteral("LastName"), 150));
        Columns.append(TK3CollectionColumn(QStringLiteral("kAbsValFieldBorrowedItems"), 300));
        SortedColumnProvider = QStringLiteral("LastName");
    } else if (is("ELECTRONICS")) {
        Name = QStringLiteral("Electronics");
        kindRule(4);
        addItemColumns(Columns, QStringLiteral("z_HardwareBrand"));
    } else if (is("GENERAL")) {
        Name = QStringLiteral("Miscellaneous");
        kindRule(7);
        addDefaultColumns(Columns);
    } else if (is("MOVIES")) {
        Name = QStringLiteral("Movies");
        kindRule(0);
        addItemColumns(Columns, QStringLiteral("z_MovieStudio"));
    } else if (is("MUSIC")) {
        Name = QStringLiteral("Music");
        kindRule(3);
        addItemColumns(Columns, QStringLiteral("z_MusicArtist"));
    } else if (is("OVERDUE")) {
        Name = QStringLiteral("Overdue");
        addLoanColumns(Columns);
    } else if (is("SOFTWARE")) {
        Name = QStringLiteral("Software");
        kindRule(5);
        addItemColumns(Columns, QStringLiteral("z_SoftwareDeveloper"), QStringLiteral("z_SoftwarePlatform"));
    } else if (is("VIDEOGAMES")) {
        Name = QStringLiteral("Video Games");
        kindRule(6);
        addItemColumns(Columns, QStringLiteral("z_VideoGameDeveloper"), QStringLiteral("z_VideoGamePlatform"));
    } else if (is("LASTIMPORT")) {
        Name = QStringLiteral("Last Import");
        makeSmart(QStringLiteral("WasLastImport"), yes);
        addDefaultColumns(Columns);
    } else if (is("RECENTLYADDED")) {
        Name = QStringLiteral("Recently Added");
        makeSmart(QStringLiteral("WasRecentlyAdded"), yes);
        addDefaultColumns(Columns);
    } else if (is("TRASH")) {
        Name = QStringLiteral("Trash");
        makeSmart(QStringLiteral("WasInTrash"), yes);
        Columns.append(TK3CollectionColumn(QStringLiteral("Title"), 600));
    } else if (is("SUMMARY")) {
        Name = QStringLiteral("Summary");
        Columns.append(TK3CollectionColumn(QStringLiteral("Title"), 600));
    } else {
        Name = text;
        addDefaultColumns(Columns);
    }
}

TK3Collection::TK3Collection(const TK3Collection& source)
{
    Reset();
    FontSize = source.FontSize;
    Hidden = source.Hidden;
    MemberUIDs = source.MemberUIDs;
    Name = source.Name;
    SmartCollection = source.SmartCollection;
    SmartMatchAllConditions = source.SmartMatchAllConditions;
    SortedColumnProvider = source.SortedColumnProvider;
    SortedColumnDirection = source.SortedColumnDirection;
    UniqueID = source.UniqueID;
    for (const TK3CollectionColumn& column : source.Columns)
        Columns.append(TK3CollectionColumn(column.DataProvider, column.Width));
    for (const TK3CollectionCondition& condition : source.Conditions)
        Conditions.append(TK3CollectionCondition(condition));
}

TK3Collection::~TK3Collection() = default;

const QStringList& TK3Collection::BuiltInKeys()
{
    static const QStringList keys = {
        QStringLiteral("MASTERLIBRARY"), QStringLiteral("BOOKS"),         QStringLiteral("BORROWED"),
        QStringLiteral("BORROWERS"),     QStringLiteral("ELECTRONICS"),   QStringLiteral("GENERAL"),
        QStringLiteral("MOVIES"),        QStringLiteral("MUSIC"),         QStringLiteral("OVERDUE"),
        QStringLiteral("SOFTWARE"),      QStringLiteral("VIDEOGAMES"),    QStringLiteral("LASTIMPORT"),
        QStringLiteral("RECENTLYADDED"), QStringLiteral("TRASH"),         QStringLiteral("SUMMARY"),
    };
    return keys;
}

bool TK3Collection::IsStatic() const
{
    return containsKey(BuiltInKeys(), UniqueID);
}

bool TK3Collection::CanHide() const
{
    return !containsKey(unhideableKeys(), UniqueID);
}

DatabaseRow TK3Collection::ExportAsDBRecord_Basics(qint64 fieldOrder) const
{
    DatabaseRow row;
    row.setText(QStringLiteral("UniqueID"), UniqueID);
    row.setInteger(QStringLiteral("FieldOrder"), fieldOrder);
    row.setInteger(QStringLiteral("FontSize"), FontSize);
    row.setBoolean(QStringLiteral("Hidden"), Hidden);
    row.setText(QStringLiteral("MemberUIDs"), MemberUIDs.join(QLatin1Char(',')));
    row.setText(QStringLiteral("Name"), Name);
    row.setBoolean(QStringLiteral("SmartCollection"), SmartCollection);
    row.setBoolean(QStringLiteral("SmartMatchAllConditions"), SmartMatchAllConditions);
    row.setText(QStringLiteral("SortedColumnProvider"), SortedColumnProvider);
    row.setInteger(QStringLiteral("SortedColumnDirection"), RecordRowReader::SortDirection(SortedColumnDirection));
    return row;
}

bool TK3Collection::ExportAsDBRecord_Fields(TK3DatabaseQOZ& db) const
{
    // Shows the refusal and marks the save as failed, so no partial document is written.
    auto refused = [&db](const QString& location, const QString& message) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("Failed to save database as the database returned an error.\n\n") +
                                   location + QStringLiteral("\nError Message: ") + message,
                               false, true, false, nullptr);
        db.RecordFailure(location + QStringLiteral(": ") + message);
        return false;
    };
    const QString conditionLocation =
        QStringLiteral("Error Location: MasterCollection.ExportRecordFields.xSaveCondition.InsertRecord()");
    const QString columnLocation = QStringLiteral("Error Location: xSaveColumn.InsertRecord()");

    Database* database = db.WorkingDatabase.get();
    for (qsizetype p = 0; p < Conditions.size(); ++p) {
        const TK3CollectionCondition& condition = Conditions.at(p);
        DatabaseRow row;
        row.setText(QStringLiteral("ParentRecordUID"), UniqueID);
        row.setInteger(QStringLiteral("FieldOrder"), p);
        row.setText(QStringLiteral("DataProvider"), condition.DataProvider);
        row.setText(QStringLiteral("MatchValue"), condition.MatchValue);
        row.setInteger(QStringLiteral("Method"), condition.Method);
        if (!database)
            return refused(conditionLocation, QStringLiteral("The document has no open database."));
        if (!database->insertRow(QStringLiteral("CollectionConditions"), row))
            return refused(conditionLocation, database->errorMessage());
    }
    for (qsizetype p = 0; p < Columns.size(); ++p) {
        const TK3CollectionColumn& column = Columns.at(p);
        DatabaseRow row;
        row.setText(QStringLiteral("ParentRecordUID"), UniqueID);
        row.setInteger(QStringLiteral("FieldOrder"), p);
        row.setText(QStringLiteral("ColumnDataProvider"), column.DataProvider);
        row.setInteger(QStringLiteral("ColumnWidth"), column.Width);
        if (!database)
            return refused(columnLocation, QStringLiteral("The document has no open database."));
        if (!database->insertRow(QStringLiteral("CollectionColumns"), row))
            return refused(columnLocation, database->errorMessage());
    }
    return true;
}

std::shared_ptr<TableDef> TK3Collection::ExportAsDBSpec(TK3DatabaseQOZ& db)
{
    std::shared_ptr<TableDef> def = db.Table(QStringLiteral("Collections"), true);
    if (!def)
        return def;
    def->AddColumn(QStringLiteral("RawID"), QStringLiteral("INTEGER PRIMARY KEY"), true);
    def->AddColumn(QStringLiteral("FieldOrder"), QStringLiteral("INTEGER"), false);
    def->AddColumn(QStringLiteral("FontSize"), QStringLiteral("INTEGER"), false);
    def->AddColumn(QStringLiteral("Hidden"), QStringLiteral("BOOLEAN"), false);
    def->AddColumn(QStringLiteral("MemberUIDs"), QStringLiteral("TEXT"), false);
    def->AddColumn(QStringLiteral("Name"), QStringLiteral("TEXT"), false);
    def->AddColumn(QStringLiteral("SmartCollection"), QStringLiteral("BOOLEAN"), false);
    def->AddColumn(QStringLiteral("SmartMatchAllConditions"), QStringLiteral("BOOLEAN"), false);
    def->AddColumn(QStringLiteral("SortedColumnProvider"), QStringLiteral("TEXT"), false);
    def->AddColumn(QStringLiteral("SortedColumnDirection"), QStringLiteral("INTEGER"), false);
    def->AddColumn(QStringLiteral("UniqueID"), QStringLiteral("TEXT"), false);
    return def;
}

bool TK3Collection::AddNewMember(const QString& uid)
{
    for (const QString& member : std::as_const(MemberUIDs)) {
        if (sameText(member, uid))
            return false;
    }
    MemberUIDs.append(uid);
    return true;
}

bool TK3Collection::RemoveUID(const QString& uid)
{
    bool removed = false;
    for (qsizetype i = MemberUIDs.size() - 1; i >= 0; --i) {
        if (sameText(MemberUIDs.at(i), uid)) {
            MemberUIDs.removeAt(i);
            removed = true;
        }
    }
    return removed;
}

void TK3Collection::Reset()
{
    Columns.clear();
    Conditions.clear();
    FontSize = 13;
    Hidden = false;
    Legacy_UniqueID = -1;
    MemberUIDs.clear();
    Name.clear();
    SmartCollection = false;
    SmartMatchAllConditions = true;
    SortedColumnProvider = QStringLiteral("Title");
    SortedColumnDirection = 1;
    UniqueID.clear();
}

// The collection icons: built-in collections by key, others by their smart flag.
namespace {

struct IconSet {
    const char* key; // null for the smart and plain rows
    const QImage& (*small)();
    const QImage& (*small2x)();
    const QImage& (*large)();
    const QImage& (*large2x)();
};

#define ICONSET(key, name)                                                                                    \
    IconSet{key, ProjectImages::picIconCollection##name##20px, ProjectImages::picIconCollection##name##20px2x, \
            ProjectImages::picIconCollection##name##32px, ProjectImages::picIconCollection##name##32px2x}

// In the order the keys are tested.
const IconSet builtInIcons[] = {
    ICONSET("MASTERLIBRARY", AllItems), ICONSET("BOOKS", Book),
    ICONSET("GENERAL", Miscellaneous),  ICONSET("BORROWED", Borrowed),
    ICONSET("MOVIES", Movie),           ICONSET("MUSIC", Music),
    ICONSET("ELECTRONICS", Electronics), ICONSET("SOFTWARE", Software),
    ICONSET("VIDEOGAMES", VideoGame),   ICONSET("OVERDUE", Overdue),
    ICONSET("LASTIMPORT", LastImport),  ICONSET("TRASH", TrashEmpty),
    ICONSET("BORROWERS", Borrowers),    ICONSET("RECENTLYADDED", RecentlyAdded),
    ICONSET("SUMMARY", Summary),
};
const IconSet smartIcons = ICONSET(nullptr, Smart);
const IconSet plainIcons = ICONSET(nullptr, );

#undef ICONSET

} // namespace

std::shared_ptr<PictureQOZ> TK3Collection::GetIcon(bool small) const
{
    const IconSet* chosen = SmartCollection ? &smartIcons : &plainIcons;
    for (const IconSet& set : builtInIcons) {
        if (UniqueID.compare(QLatin1String(set.key), Qt::CaseInsensitive) == 0) {
            chosen = &set;
            break;
        }
    }
    if (small)
        return std::make_shared<PictureQOZ>(chosen->small(), chosen->small2x());
    return std::make_shared<PictureQOZ>(chosen->large(), chosen->large2x());
}
