#include "TK3BorrowerAccount.h"

#include "DatabaseRow.h"
#include "DocumentPictureSource.h"
#include "DrawableText.h"
#include "ExtensionDate.h"
#include "ExtensionGraphics.h"
#include "ItemFieldCatalogue.h"
#include "LibraryContents.h"
#include "Logging.h"
#include "PictureQOZ.h"
#include "ProjectImages.h"
#include "RecordRowReader.h"
#include "RowSet.h"
#include "SmartFolderItemQOZ.h"
#include "TK3BorrowRecord.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"
#include "TableDef.h"
#include "UniversalExtension.h"
#include "VMRects.h"

#include <QBuffer>
#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <atomic>
#include <cmath>

#include <algorithm>
#include <utility>

namespace {

const QString kBorrowCount = QStringLiteral("kAbsValFieldBorrowCount");
const QString kBorrowedItems = QStringLiteral("kAbsValFieldBorrowedItems");
const QString kFullName = QStringLiteral("kAbsValFieldFullName");

// Draws the picture as large as fits within the area, its proportions kept, centred in it.
void drawFittedWithin(QPainter& painter, const QImage& picture, const QRect& area)
{
    const VMRect fitted = VMRects::FitWithin(VMRects::VMMakeSize(picture.width(), picture.height()),
                                             VMRects::VMMakeRect(area.x(), area.y(), area.width(), area.height()), 0, 0);
    painter.drawImage(QRect(int(fitted.Origin.X), int(fitted.Origin.Y), int(fitted.Size.Width), int(fitted.Size.Height)),
                      picture);
}

const QStringList& userFieldKeys()
{
    static const QStringList keys = {
        QStringLiteral("AddressLine1"), QStringLiteral("AddressLine2"), QStringLiteral("City"),
        QStringLiteral("Country"),      QStringLiteral("EMailAddress"), QStringLiteral("FirstName"),
        QStringLiteral("LastName"),     QStringLiteral("Notes"),        QStringLiteral("PaidCredits"),
        QStringLiteral("PhoneNumber"),  QStringLiteral("State"),        QStringLiteral("ZipCode"),
    };
    return keys;
}

// Case-insensitive order with a case-sensitive tie-break: a strict weak ordering.
bool textLess(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

enum class Field {
    BorrowCount,
    BorrowedItems,
    FullName,
    AddressLine1,
    AddressLine2,
    City,
    Country,
    EMailAddress,
    FirstName,
    LastName,
    Notes,
    PaidCredits,
    PhoneNumber,
    State,
    ZipCode,
};

// Field keys by their case-folded text: one hash lookup per list cell.
const QHash<QString, Field>& fieldsByKey()
{
    static const QHash<QString, Field> fields = [] {
        QHash<QString, Field> map;
        auto add = [&map](const QString& key, Field field) { map.insert(key.toCaseFolded(), field); };
        add(kBorrowCount, Field::BorrowCount);
        add(kBorrowedItems, Field::BorrowedItems);
        add(kFullName, Field::FullName);
        add(QStringLiteral("AddressLine1"), Field::AddressLine1);
        add(QStringLiteral("AddressLine2"), Field::AddressLine2);
        add(QStringLiteral("City"), Field::City);
        add(QStringLiteral("Country"), Field::Country);
        add(QStringLiteral("EMailAddress"), Field::EMailAddress);
        add(QStringLiteral("FirstName"), Field::FirstName);
        add(QStringLiteral("LastName"), Field::LastName);
        add(QStringLiteral("Notes"), Field::Notes);
        add(QStringLiteral("PaidCredits"), Field::PaidCredits);
        add(QStringLiteral("PhoneNumber"), Field::PhoneNumber);
        add(QStringLiteral("State"), Field::State);
        add(QStringLiteral("ZipCode"), Field::ZipCode);
        return map;
    }();
    return fields;
}

// Reads a stored picture in any format Qt knows, turned as its orientation tag says, whole or
// (scaled valid: a size in the stored frame, as ExtensionGraphics::PictureHeaderSizeQOZ gives it)
// decoded straight at that size, which a JPEG reader does at a fraction of the cost. Data that
// decodes to nothing is no picture.
QImage decodePicture(const QByteArray& bytes, const QSize& scaled = QSize())
{
    QImage image = ExtensionGraphics::DecodeStoredPictureQOZ(bytes, scaled);
    if (image.isNull() && !bytes.isEmpty())
        qCDebug(lcStackhaven) << "Borrower picture not readable";
    return image;
}

TK3BorrowerAccount::PictureEncoder& pictureEncoder()
{
    static TK3BorrowerAccount::PictureEncoder encoder;
    return encoder;
}

// Tile layout per icon mode, in the double-resolution artwork's pixels.
const QRect contentRectList(13, 12, 99, 74);
const QRect contentRectTile(184, 140, 650, 480);
const QRect cropRectCoverFlow(80, 50, 855, 680);

} // namespace

// --- The picture -----------------------------------------------------------------------------------------

struct TK3BorrowerAccount::Icon {
    // The stored bytes the picture was read from (saved back as they are); empty for a picture
    // given in memory, and for one still in the working copy (source, row, length) until read.
    QByteArray bytes;
    std::shared_ptr<DocumentPictureSource> source;
    qint64 row = -1;
    qint64 length = 0;
    // Set once the bytes could not be read or, though their header read, did not decode.
    std::atomic<bool> broken = false;
    QMutex mutex;
    // The picture's size once known (invalid: the bytes do not read as a picture).
    bool sizeKnown = false;
    QSize size;
    // The whole picture once given or decoded.
    QImage whole;
    // The bytes a save writes for a picture given in memory: encoded at the first save that needs
    // them and kept, so later saves (of this borrower or a copy) write the same bytes. Empty until
    // then, and while encoding fails. Never in "bytes", which says the picture came from a file.
    QByteArray encoded;
    bool decodeTried = false;
    // Small pictures made of it, by the box they fit, and the picture they are made from while
    // the whole is not decoded: the stored picture read once at a reduced size.
    QList<std::pair<QSize, QImage>> fitted;
    QImage preview;

    // Under mutex: the bytes. Those still in the working copy are read from there each time and
    // not kept: what is made of them is.
    QByteArray bytesLocked()
    {
        if (!bytes.isEmpty() || !source || length <= 0 || broken)
            return bytes;
        QByteArray read;
        if (!source->readBorrowerIcon(row, length, &read, nullptr))
            broken = true;
        return read;
    }
    // Under mutex: the size, read from the bytes' header (data, or the bytes read here) when not
    // known yet.
    QSize sizeLocked(const QByteArray& data = QByteArray())
    {
        if (!sizeKnown) {
            sizeKnown = true;
            size = ExtensionGraphics::PictureHeaderSizeQOZ(data.isEmpty() ? bytesLocked() : data, true);
        }
        return size;
    }
    QImage wholeLocked()
    {
        if (whole.isNull() && !decodeTried) {
            decodeTried = true;
            const QByteArray data = bytesLocked();
            if (sizeLocked(data).isValid())
                whole = decodePicture(data);
            broken = whole.isNull();
        }
        return whole;
    }
};

QImage TK3BorrowerAccount::UserIcon() const
{
    if (!HasUserIcon())
        return QImage();
    QMutexLocker lock(&mIcon->mutex);
    return mIcon->wholeLocked();
}

void TK3BorrowerAccount::SetUserIcon(const QImage& picture)
{
    if (picture.isNull()) {
        RemoveUserIcon();
        return;
    }
    auto icon = std::make_shared<Icon>();
    icon->sizeKnown = true;
    icon->size = picture.size();
    icon->whole = picture;
    mIcon = std::move(icon);
}

void TK3BorrowerAccount::SetStoredUserIcon(const std::shared_ptr<DocumentPictureSource>& source, qint64 row,
                                           qint64 length)
{
    if (!source || length <= 0) {
        RemoveUserIcon();
        return;
    }
    auto icon = std::make_shared<Icon>();
    icon->source = source;
    icon->row = row;
    icon->length = length;
    mIcon = std::move(icon);
}

bool TK3BorrowerAccount::HasUserIcon() const
{
    if (!mIcon || mIcon->broken)
        return false;
    // A picture still in the working copy counts as one until its bytes say otherwise.
    QMutexLocker lock(&mIcon->mutex);
    return !mIcon->sizeKnown || mIcon->size.isValid();
}

QImage TK3BorrowerAccount::UserIconWithin(qint64 width, qint64 height) const
{
    if (!HasUserIcon() || width <= 0 || height <= 0)
        return QImage();
    const QSize box(int(std::min<qint64>(width, 65536)), int(std::min<qint64>(height, 65536)));
    QMutexLocker lock(&mIcon->mutex);
    for (const auto& [made, picture] : std::as_const(mIcon->fitted)) {
        if (made == box)
            return picture;
    }
    // Boxes up to this size are served from one reduced reading of the stored picture, so the
    // list's picture and its double-resolution twin cost one reading between them.
    constexpr int kPreview = 512;
    QImage source = mIcon->whole;
    if (source.isNull() && box.width() <= kPreview && box.height() <= kPreview) {
        if (mIcon->preview.isNull()) {
            const QByteArray data = mIcon->bytesLocked();
            const QSize size = mIcon->sizeLocked(data);
            if (!size.isValid())
                return QImage();
            const QSize reduced = ExtensionGraphics::FittedSizeQOZ(size, kPreview, kPreview);
            mIcon->preview = decodePicture(data, reduced == size ? QSize() : reduced);
            mIcon->broken = mIcon->preview.isNull();
        }
        source = mIcon->preview;
    }
    if (source.isNull())
        source = mIcon->wholeLocked();
    const QImage picture = ExtensionGraphics::ScaleQOZ(source, box.width(), box.height());
    // A few sizes per picture are drawn (lists, tiles, the editor): the oldest made goes first.
    if (mIcon->fitted.size() >= 8)
        mIcon->fitted.removeFirst();
    mIcon->fitted.append({box, picture});
    return picture;
}

// --- Construction ------------------------------------------------------------------------------------

TK3BorrowerAccount::TK3BorrowerAccount()
{
    Reset();
}

TK3BorrowerAccount::TK3BorrowerAccount(TK3DatabaseQOZ& db, const RowSet& rows)
{
    Q_UNUSED(db);
    Reset();
    using RecordRowReader::IsColumn;
    const int count = rows.columnCount();
    for (int i = 0; i < count; ++i) {
        const QString name = rows.columnName(i);
        if (IsColumn(name, u"AddressBookUID"))
            AddressBookUID = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"AddressLine1"))
            AddressLine1 = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"AddressLine2"))
            AddressLine2 = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"City"))
            City = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"Country"))
            Country = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"EMailAddress"))
            EMailAddress = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"FirstName"))
            FirstName = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"LastName"))
            LastName = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"Notes"))
            Notes = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"PhoneNumber"))
            PhoneNumber = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"State"))
            State = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"UniqueID"))
            UniqueID = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"ZipCode"))
            ZipCode = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"ItemsSortColumn"))
            ItemsSortColumn = rows.integer(i);
        else if (IsColumn(name, u"ItemsSortDirection"))
            ItemsSortDirection = RecordRowReader::SortDirection(rows.integer(i));
        else if (IsColumn(name, u"PaidCredits"))
            PaidCredits = rows.real(i);
        else if (IsColumn(name, u"UserIcon")) {
            const QByteArray bytes = rows.type(i) == RowSet::ColumnType::Null ? QByteArray() : rows.blob(i);
            // Only the header is read here: the pixels are decoded when first needed. Bytes that
            // no reader here decodes are kept all the same and written back unchanged.
            if (!bytes.isEmpty()) {
                auto icon = std::make_shared<Icon>();
                icon->bytes = bytes;
                icon->sizeKnown = true;
                icon->size = ExtensionGraphics::PictureHeaderSizeQOZ(bytes, true);
                if (!icon->size.isValid())
                    qCDebug(lcStackhaven) << "Borrower picture not readable";
                mIcon = std::move(icon);
            }
        }
    }
}

TK3BorrowerAccount::TK3BorrowerAccount(const TK3BorrowerAccount* source)
{
    Reset();
    if (source)
        CopyFrom(*source);
}

TK3BorrowerAccount::TK3BorrowerAccount(const TK3BorrowerAccount& source)
{
    Reset();
    CopyFrom(source);
}

TK3BorrowerAccount& TK3BorrowerAccount::operator=(const TK3BorrowerAccount& source)
{
    if (this != &source) {
        Reset();
        CopyFrom(source);
    }
    return *this;
}

TK3BorrowerAccount::~TK3BorrowerAccount() = default;

void TK3BorrowerAccount::Reset()
{
    ItemsSortDirection = 1;
    ItemsSortColumn = -1;
    Legacy_UniqueID = -1;
}

void TK3BorrowerAccount::CopyFrom(const TK3BorrowerAccount& source)
{
    AddressBookUID = source.AddressBookUID;
    AddressLine1 = source.AddressLine1;
    AddressLine2 = source.AddressLine2;
    City = source.City;
    Country = source.Country;
    EMailAddress = source.EMailAddress;
    FirstName = source.FirstName;
    ItemsSortColumn = source.ItemsSortColumn;
    ItemsSortDirection = source.ItemsSortDirection;
    LastName = source.LastName;
    Notes = source.Notes;
    PaidCredits = source.PaidCredits;
    PhoneNumber = source.PhoneNumber;
    State = source.State;
    UniqueID = source.UniqueID;
    ZipCode = source.ZipCode;
    // The picture is shared, never copied: it does not change once shared, and a new picture
    // given to either borrower replaces it there alone.
    mIcon = source.mIcon;
}

bool TK3BorrowerAccount::hasUndecodedUserIcon() const
{
    if (!mIcon || (mIcon->source == nullptr && mIcon->bytes.isEmpty()))
        return false;
    QMutexLocker lock(&mIcon->mutex);
    return (mIcon->sizeKnown && !mIcon->size.isValid()) || mIcon->broken;
}

void TK3BorrowerAccount::RemoveUserIcon()
{
    mIcon.reset();
}

TK3BorrowerAccount::PictureEncoder TK3BorrowerAccount::SetPictureEncoderForTests(PictureEncoder encoder)
{
    return std::exchange(pictureEncoder(), std::move(encoder));
}

QByteArray TK3BorrowerAccount::EncodePng(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        qCWarning(lcStackhaven) << "Borrower picture could not be encoded as PNG";
        return QByteArray();
    }
    return bytes;
}

// --- Storage -----------------------------------------------------------------------------------------

DatabaseRow TK3BorrowerAccount::ExportAsDBRecord_Basics(QString* failure) const
{
    DatabaseRow row;
    row.setText(QStringLiteral("UniqueID"), UniqueID);
    row.setText(QStringLiteral("AddressBookUID"), AddressBookUID);
    row.setText(QStringLiteral("AddressLine1"), AddressLine1);
    row.setText(QStringLiteral("AddressLine2"), AddressLine2);
    row.setText(QStringLiteral("City"), City);
    row.setText(QStringLiteral("Country"), Country);
    row.setText(QStringLiteral("EMailAddress"), EMailAddress);
    row.setText(QStringLiteral("FirstName"), FirstName);
    row.setInteger(QStringLiteral("ItemsSortColumn"), ItemsSortColumn);
    row.setInteger(QStringLiteral("ItemsSortDirection"), RecordRowReader::SortDirection(ItemsSortDirection));
    row.setText(QStringLiteral("LastName"), LastName);
    row.setText(QStringLiteral("Notes"), Notes);
    row.setDouble(QStringLiteral("PaidCredits"), PaidCredits);
    row.setText(QStringLiteral("PhoneNumber"), PhoneNumber);
    row.setText(QStringLiteral("State"), State);
    QByteArray picture;
    if (mIcon) {
        // A picture read from the document goes back as the bytes it was read from; bytes still
        // in the working copy are read from there for the row alone, not kept.
        QMutexLocker lock(&mIcon->mutex);
        if (!mIcon->bytes.isEmpty())
            picture = mIcon->bytes;
        else if (mIcon->source)
            mIcon->source->readBorrowerIcon(mIcon->row, mIcon->length, &picture, failure);
        else {
            if (mIcon->encoded.isEmpty()) {
                const PictureEncoder& encoder = pictureEncoder();
                mIcon->encoded = encoder ? encoder(mIcon->whole) : EncodePng(mIcon->whole);
            }
            picture = mIcon->encoded;
            // A picture is never written as none because it could not be encoded.
            if (picture.isEmpty() && failure)
                *failure = QStringLiteral("A borrower's picture could not be encoded as PNG.");
        }
    }
    if (picture.isEmpty())
        row.setNull(QStringLiteral("UserIcon"));
    else
        row.setBlob(QStringLiteral("UserIcon"), picture);
    row.setText(QStringLiteral("ZipCode"), ZipCode);
    return row;
}

std::shared_ptr<TableDef> TK3BorrowerAccount::ExportAsDBSpec(TK3DatabaseQOZ& db)
{
    std::shared_ptr<TableDef> def = db.Table(QStringLiteral("BorrowerAccounts"), true);
    if (!def)
        return def;
    def->AddColumn(QStringLiteral("RawID"), QStringLiteral("INTEGER PRIMARY KEY"), true);
    const QString text = QStringLiteral("TEXT");
    def->AddColumn(QStringLiteral("UniqueID"), text, false);
    def->AddColumn(QStringLiteral("AddressBookUID"), text, false);
    def->AddColumn(QStringLiteral("AddressLine1"), text, false);
    def->AddColumn(QStringLiteral("AddressLine2"), text, false);
    def->AddColumn(QStringLiteral("City"), text, false);
    def->AddColumn(QStringLiteral("Country"), text, false);
    def->AddColumn(QStringLiteral("EMailAddress"), text, false);
    def->AddColumn(QStringLiteral("FirstName"), text, false);
    def->AddColumn(QStringLiteral("ItemsSortColumn"), QStringLiteral("INTEGER"), false);
    def->AddColumn(QStringLiteral("ItemsSortDirection"), QStringLiteral("INTEGER"), false);
    def->AddColumn(QStringLiteral("LastName"), text, false);
    def->AddColumn(QStringLiteral("Notes"), text, false);
    def->AddColumn(QStringLiteral("PaidCredits"), QStringLiteral("DOUBLE"), false);
    def->AddColumn(QStringLiteral("PhoneNumber"), text, false);
    def->AddColumn(QStringLiteral("State"), text, false);
    def->AddColumn(QStringLiteral("UserIcon"), QStringLiteral("PICTURE"), false);
    def->AddColumn(QStringLiteral("ZipCode"), text, false);
    return def;
}

QString TK3BorrowerAccount::GetFullName() const
{
    if (!FirstName.isEmpty() && !LastName.isEmpty())
        return FirstName + QLatin1Char(' ') + LastName;
    if (!LastName.isEmpty())
        return LastName;
    if (!FirstName.isEmpty())
        return FirstName;
    return QStringLiteral("unnamed borrower");
}

// --- Field keys and labels ---------------------------------------------------------------------------

QStringList TK3BorrowerAccount::GetAllDataProviders(bool computed, bool userFieldsOnly, bool computedToo)
{
    QStringList keys;
    if (!userFieldsOnly)
        keys << kBorrowCount << kBorrowedItems << kFullName;
    keys << userFieldKeys();
    if (!computed && !userFieldsOnly && !computedToo) {
        keys << QStringLiteral("AddressBookUID") << QStringLiteral("ItemsSortColumn")
             << QStringLiteral("ItemsSortDirection") << QStringLiteral("UniqueID") << QStringLiteral("UserIcon");
    }
    std::stable_sort(keys.begin(), keys.end(), textLess);
    return keys;
}

Dictionary TK3BorrowerAccount::DataProviderAsEnglish_Dict()
{
    Dictionary labels;
    labels.insert(kBorrowCount, QStringLiteral("Borrow Count"));
    labels.insert(kBorrowedItems, QStringLiteral("Borrowed Items"));
    labels.insert(kFullName, QStringLiteral("Full Name"));
    labels.insert(QStringLiteral("AddressLine1"), QStringLiteral("Address Line 1"));
    labels.insert(QStringLiteral("AddressLine2"), QStringLiteral("Address Line 2"));
    labels.insert(QStringLiteral("City"), QStringLiteral("City"));
    labels.insert(QStringLiteral("Country"), QStringLiteral("Country"));
    labels.insert(QStringLiteral("EMailAddress"), QStringLiteral("E-Mail Address"));
    labels.insert(QStringLiteral("FirstName"), QStringLiteral("First Name"));
    labels.insert(QStringLiteral("LastName"), QStringLiteral("Last Name"));
    labels.insert(QStringLiteral("Notes"), QStringLiteral("Notes"));
    labels.insert(QStringLiteral("PaidCredits"), QStringLiteral("Paid Credits"));
    labels.insert(QStringLiteral("PhoneNumber"), QStringLiteral("Phone Number"));
    labels.insert(QStringLiteral("State"), QStringLiteral("State"));
    labels.insert(QStringLiteral("ZipCode"), QStringLiteral("Zip Code"));
    return labels;
}

QString TK3BorrowerAccount::DataProvider2English(const QString& key)
{
    return DataProviderAsEnglish_Dict().value(key, key).toString();
}

Dictionary TK3BorrowerAccount::DataProviders2SortedEnglish(const QStringList& keys)
{
    const Dictionary labels = DataProviderAsEnglish_Dict();
    QList<std::pair<QString, QString>> pairs; // label, key
    pairs.reserve(keys.size());
    for (const QString& key : keys)
        pairs.append({labels.value(key, key).toString(), key});
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return textLess(a.first, b.first); });
    Dictionary result;
    for (const auto& [label, key] : pairs)
        result.insert(key, label);
    return result;
}

// --- Field values and search -------------------------------------------------------------------------

TK3FieldValue& TK3BorrowerAccount::GetDataProviderValueAsClass_ProcessField(TK3FieldValue& value,
                                                                            const QVariant& raw)
{
    value.RawValue = raw;
    if (!raw.isValid())
        return value;
    switch (raw.metaType().id()) {
    case QMetaType::Bool:
        value.DisplayValue = UniversalExtension::ToEnglishQOZ(raw.toBool());
        value.SortValue = value.DisplayValue;
        break;
    case QMetaType::QString:
        value.DisplayValue = UniversalExtension::StringValueQOZ(raw, true);
        value.SortValue = value.DisplayValue;
        break;
    case QMetaType::Double:
        value.DisplayValue = UniversalExtension::Double2StrQOZ(raw.toDouble(), false, -1);
        value.SortValue = raw.toDouble();
        break;
    case QMetaType::Float:
        value.DisplayValue = QString::number(raw.toFloat());
        value.SortValue = raw.toFloat();
        break;
    case QMetaType::LongLong:
    case QMetaType::Int:
        value.DisplayValue = QString::number(raw.toLongLong());
        value.SortValue = raw.toLongLong();
        break;
    case QMetaType::QDateTime: {
        const QDateTime when = raw.toDateTime();
        if (when.isValid()) {
            value.DisplayValue = ExtensionDate::NiceDateQOZ(when, false, false);
            value.SortValue = double(when.toMSecsSinceEpoch()) / 1000.0;
        }
        break;
    }
    default:
        if (raw.metaType() == QMetaType::fromType<std::shared_ptr<SmartFolderItemQOZ>>()) {
            if (const auto file = raw.value<std::shared_ptr<SmartFolderItemQOZ>>()) {
                value.DisplayValue = file->GetFileDisplayName();
                value.SortValue = value.DisplayValue;
            }
        }
        break;
    }
    return value;
}

TK3FieldValue TK3BorrowerAccount::GetDataProviderValueAsClass(bool singleLine, const LibraryContents* library,
                                                              const QString& key) const
{
    TK3FieldValue value;
    value.DataProvider = key;
    const auto found = fieldsByKey().constFind(key.toCaseFolded());
    if (found == fieldsByKey().constEnd())
        return value; // an unknown or internal key: only DataProvider is set

    switch (*found) {
    case Field::BorrowCount:
    case Field::BorrowedItems: {
        if (!library)
            return value;
        qint64 count = 0;
        QStringList titles;
        for (const LibraryContents::LoanPtr& loan : library->OpenLoansOfBorrower(UniqueID)) {
            const LibraryContents::ItemPtr item = library->ItemWithID(loan->ParentItemUID);
            if (!item)
                continue;
            if (*found == Field::BorrowCount)
                ++count;
            else
                titles.append(library->ItemTitleForDisplay(*item));
        }
        if (*found == Field::BorrowCount) {
            value.DisplayValue = QString::number(count);
            // Sorted as a number, so 10 comes after 9.
            value.SortValue = count;
        } else {
            std::stable_sort(titles.begin(), titles.end(), textLess);
            value.DisplayValue = titles.join(QStringLiteral(", "));
            value.SortValue = value.DisplayValue;
        }
        break;
    }
    case Field::FullName:
        value.DisplayValue = GetFullName();
        value.SortValue = value.DisplayValue;
        break;
    case Field::AddressLine1:
        GetDataProviderValueAsClass_ProcessField(value, AddressLine1);
        break;
    case Field::AddressLine2:
        GetDataProviderValueAsClass_ProcessField(value, AddressLine2);
        break;
    case Field::City:
        GetDataProviderValueAsClass_ProcessField(value, City);
        break;
    case Field::Country:
        GetDataProviderValueAsClass_ProcessField(value, Country);
        break;
    case Field::EMailAddress:
        GetDataProviderValueAsClass_ProcessField(value, EMailAddress);
        break;
    case Field::FirstName:
        GetDataProviderValueAsClass_ProcessField(value, FirstName);
        break;
    case Field::LastName:
        GetDataProviderValueAsClass_ProcessField(value, LastName);
        break;
    case Field::Notes:
        GetDataProviderValueAsClass_ProcessField(value, Notes);
        break;
    case Field::PaidCredits:
        GetDataProviderValueAsClass_ProcessField(value, PaidCredits);
        break;
    case Field::PhoneNumber:
        GetDataProviderValueAsClass_ProcessField(value, PhoneNumber);
        break;
    case Field::State:
        GetDataProviderValueAsClass_ProcessField(value, State);
        break;
    case Field::ZipCode:
        GetDataProviderValueAsClass_ProcessField(value, ZipCode);
        break;
    }

    if (singleLine)
        value.DisplayValue = ItemFieldCatalogue::SingleLine(value.DisplayValue);
    return value;
}

QString TK3BorrowerAccount::GetDataProviderValueAsDisplay(bool singleLine, const LibraryContents* library,
                                                          const QString& key) const
{
    return GetDataProviderValueAsClass(singleLine, library, key).DisplayValue;
}

bool TK3BorrowerAccount::ContainsString(const QString& text) const
{
    for (const QString& key : GetAllDataProviders(true, false, true)) {
        if (GetDataProviderValueAsDisplay(true, nullptr, key).contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// --- Pictures ----------------------------------------------------------------------------------------

std::shared_ptr<PictureQOZ> TK3BorrowerAccount::GetBorrowerImage(qint64 width, qint64 height, bool fallback) const
{
    if (HasUserIcon()) {
        return std::make_shared<PictureQOZ>(UserIconWithin(width, height), UserIconWithin(width * 2, height * 2));
    }
    if (fallback)
        return GetGenericImage(width, height);
    return nullptr;
}

std::shared_ptr<PictureQOZ> TK3BorrowerAccount::GetGenericImage(qint64 width, qint64 height)
{
    const QImage* pic;
    const QImage* pic2x;
    if (width <= 16 && height <= 16) {
        pic = &ProjectImages::picBorrowerIcon16px();
        pic2x = &ProjectImages::picBorrowerIcon16px2x();
    } else if (width <= 32 && height <= 32) {
        pic = &ProjectImages::picBorrowerIcon32px();
        pic2x = &ProjectImages::picBorrowerIcon32px2x();
    } else {
        pic = &ProjectImages::picBorrowerIcon128px();
        pic2x = &ProjectImages::picBorrowerIcon128px2x();
    }
    auto result = std::make_shared<PictureQOZ>(*pic, *pic2x);
    result->Pic = ExtensionGraphics::ScaleQOZ(result->Pic, width, height);
    result->Pic2x = ExtensionGraphics::ScaleQOZ(result->Pic2x, width * 2, height * 2);
    return result;
}

QSize TK3BorrowerAccount::TileArtworkSize(qint64 iconMode)
{
    if (iconMode == 1)
        return ProjectImages::Box_User72px2x().size();
    return iconMode == 0 ? cropRectCoverFlow.size() : QSize(1018, 760);
}

void TK3BorrowerAccount::PaintItemImage(QPainter& painter, const QSize& size, qint64 iconMode, bool selected) const
{
    if (iconMode == 1 || size.isEmpty())
        return;
    const QRect source = iconMode == 0 ? cropRectCoverFlow : QRect(QPoint(0, 0), TileArtworkSize(2));
    const double sx = double(size.width()) / source.width();
    const double sy = double(size.height()) / source.height();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.save();
    // The tile and the borrower's own picture are drawn straight at the size they are shown at.
    painter.scale(sx, sy);
    painter.translate(-source.topLeft());
    ProjectImages::PaintUserTile(painter, iconMode == 2 && selected);
    if (!selected && HasUserIcon()) {
        // Drawn from a picture of about the size shown, never the whole photo.
        drawFittedWithin(painter, UserIconWithin(qint64(std::ceil(contentRectTile.width() * sx)),
                                                 qint64(std::ceil(contentRectTile.height() * sy))),
                         contentRectTile);
    }
    painter.restore();
    if (!selected) {
        // The name is laid out at the shown size, its area on whole pixels.
        painter.translate(-std::round(source.left() * sx), -std::round(source.top() * sy));
        DrawExtras(painter, sx, iconMode, !HasUserIcon(), sx);
    }
    painter.restore();
}

QImage TK3BorrowerAccount::GetItemImageForDisplay(bool selected, qint64 width, qint64 height, qint64 iconMode) const
{
    if (iconMode != 1) {
        const QSize natural = TileArtworkSize(iconMode);
        const QSize size = width == -1 && height == -1 ? natural : ExtensionGraphics::FittedSizeQOZ(natural, width, height);
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        PaintItemImage(painter, size, iconMode, selected);
        return canvas;
    }

    const QImage& background = ProjectImages::Box_User72px2x();
    const QRect content = contentRectList;
    QImage canvas(background.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.drawImage(canvas.rect(), background);
        if (!selected) {
            if (HasUserIcon()) {
                drawFittedWithin(painter, UserIconWithin(content.width(), content.height()), content);
                DrawExtras(painter, 1.0, iconMode, false);
            } else {
                DrawExtras(painter, 1.0, iconMode, true);
            }
        }
    }
    if (width == -1 && height == -1)
        return canvas;
    return ExtensionGraphics::ScaleQOZ(canvas, width, height);
}

std::shared_ptr<PictureQOZ> TK3BorrowerAccount::GetItemImageForDisplayRetina(bool selected, qint64 width,
                                                                             qint64 height, qint64 iconMode) const
{
    if (iconMode != 1) {
        // Each of the pair drawn at its own size.
        const QSize twin = ExtensionGraphics::FittedSizeQOZ(TileArtworkSize(iconMode), width * 2, height * 2);
        const QSize size = ExtensionGraphics::FittedSizeQOZ(twin, width, height);
        const auto make = [&](const QSize& s) {
            QImage canvas(s, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            PaintItemImage(painter, s, iconMode, selected);
            painter.end();
            return canvas;
        };
        return std::make_shared<PictureQOZ>(make(size), make(twin));
    }
    const QImage large = GetItemImageForDisplay(selected, width * 2, height * 2, iconMode);
    const QImage normal = ExtensionGraphics::ScaleQOZ(large, width, height);
    return std::make_shared<PictureQOZ>(normal, large);
}

QRect TK3BorrowerAccount::DrawExtras(QPainter& graphics, double scale, qint64 iconMode, bool noPicture,
                                     double marginScale) const
{
    const QRect base = iconMode == 1 ? contentRectList : contentRectTile;
    const QRect area(int(std::floor(base.x() * scale)), int(std::floor(base.y() * scale)),
                     int(std::floor(base.width() * scale)), int(std::floor(base.height() * scale)));
    graphics.translate(area.topLeft());
    graphics.setClipRect(QRect(0, 0, area.width(), area.height()), Qt::IntersectClip);
    if (!noPicture)
        return area;

    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(std::max(1, area.height() / 3));
    graphics.setFont(font);
    graphics.setPen(QColor(0x66, 0x66, 0x66));
    // The first line's top at 6, so its baseline is at the font's ascent plus 6.
    const double margin = 6 * marginScale;
    const QRectF textBox(margin, margin, std::max(0.0, area.width() - 2 * margin), std::max(0.0, area.height() - margin));
    graphics.drawText(textBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      DrawableText::Prefix(GetFullName()));
    return area;
}
