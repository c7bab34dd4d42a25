#pragma once

#include "Dictionary.h"
#include "TK3FieldValue.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class DatabaseRow;
class DocumentPictureSource;
class LibraryContents;
class QPainter;
class RowSet;
class TableDef;
class TK3DatabaseQOZ;
struct PictureQOZ;

// One borrower of a library document: a person to whom items are lent, with names, address,
// contact details, notes, the money paid in and an optional picture. Loans point to a borrower by
// its UniqueID. Stored as one "BorrowerAccounts" row.
class TK3BorrowerAccount
{
public:
    // Reads the current "BorrowerAccounts" row; the row set is not moved and the document is not used.
    TK3BorrowerAccount(TK3DatabaseQOZ& db, const RowSet& rows);
    TK3BorrowerAccount();
    // A copy of the source (none gives a borrower with the defaults); the picture is the copy's own.
    explicit TK3BorrowerAccount(const TK3BorrowerAccount* source);
    TK3BorrowerAccount(const TK3BorrowerAccount& source);
    TK3BorrowerAccount& operator=(const TK3BorrowerAccount& source);
    virtual ~TK3BorrowerAccount();

    // --- Storage --------------------------------------------------------------------------------
    // The "BorrowerAccounts" row (all columns but "RawID"). UserIcon is written as the bytes it was
    // read from while it is unchanged, otherwise as PNG, so saving never degrades it; NULL when none.
    // A picture given in memory is encoded at its first save and those bytes are written by every
    // later save, by the borrower and by its copies, until it is given another picture.
    // Stored bytes that no image reader here decodes leave UserIcon null and are written back as
    // they were, until a new picture is assigned or RemoveUserIcon is called.
    // A picture whose bytes stay in the document's working copy (see SetStoredUserIcon) is read
    // from there. When the picture's bytes cannot be read or made, failure (when given) says why
    // and the row holds no picture.
    virtual DatabaseRow ExportAsDBRecord_Basics(QString* failure = nullptr) const;
    // The definition of "BorrowerAccounts" (creates nothing; the schema set-up does).
    static std::shared_ptr<TableDef> ExportAsDBSpec(TK3DatabaseQOZ& db);

    // "First Last", or the one that is not empty, or "unnamed borrower". Nothing is trimmed.
    virtual QString GetFullName() const;

    // --- Field keys and labels --------------------------------------------------------------------
    // Sorted keys: with userFieldsOnly the twelve user fields; else with computed or computedToo the
    // user fields and the three computed keys; with all three false every key, internal ones too.
    static QStringList GetAllDataProviders(bool computed, bool userFieldsOnly, bool computedToo);
    // Key -> English label of the fifteen labelled keys; a new dictionary on every call.
    static Dictionary DataProviderAsEnglish_Dict();
    // The label of a key, or the key itself when it has none.
    static QString DataProvider2English(const QString& key);
    // Each given key -> its label, the entries in ascending order of label (read them by position).
    static Dictionary DataProviders2SortedEnglish(const QStringList& keys);

    // --- Field values and search ----------------------------------------------------------------
    // The value of one field for lists. The loan keys ("kAbsValFieldBorrowCount",
    // "kAbsValFieldBorrowedItems") need the document's contents; without them they stay empty.
    virtual TK3FieldValue GetDataProviderValueAsClass(bool singleLine, const LibraryContents* library,
                                                      const QString& key) const;
    virtual QString GetDataProviderValueAsDisplay(bool singleLine, const LibraryContents* library,
                                                  const QString& key) const;
    // True when the text occurs (letter case ignored) in any searchable field.
    virtual bool ContainsString(const QString& text) const;

    // --- Pictures -----------------------------------------------------------------------------------
    // The own picture fitted within width by height (and twice that), never enlarged; without one
    // the generic picture when fallback, else null.
    virtual std::shared_ptr<PictureQOZ> GetBorrowerImage(qint64 width, qint64 height, bool fallback) const;
    // The generic borrower picture (16, 32 or 128 pixels, by the requested size), never enlarged.
    static std::shared_ptr<PictureQOZ> GetGenericImage(qint64 width, qint64 height);
    // The borrower's tile for the list (icon mode 1), gallery (2) or cover flow (0) at double
    // resolution, fitted within width by height; -1 by -1 gives it at its artwork size.
    virtual QImage GetItemImageForDisplay(bool selected, qint64 width, qint64 height, qint64 iconMode) const;
    // The tile composed for twice width by height, and its copy fitted to width by height.
    virtual std::shared_ptr<PictureQOZ> GetItemImageForDisplayRetina(bool selected, qint64 width, qint64 height,
                                                                     qint64 iconMode) const;
    // The artwork size of the tile in an icon mode: the cover flow's crop (0), the whole tile (2)
    // or the list's tile (1).
    static QSize TileArtworkSize(qint64 iconMode);
    // Draws the tile of the cover flow (0) or the gallery (2) onto the painter's origin at size
    // pixels for the artwork size, straight at that size; nothing for the list.
    void PaintItemImage(QPainter& painter, const QSize& size, qint64 iconMode, bool selected) const;
    // Clips the painter to the tile's content area (times scale), with its origin moved to the
    // area's corner, and writes the borrower's name there when noPicture. Returns the area in the
    // painter's former coordinates; the painter stays clipped afterwards.
    // The name's margins are 6 pixels times marginScale (see TK3RecordPictures::DrawExtras).
    virtual QRect DrawExtras(QPainter& graphics, double scale, qint64 iconMode, bool noPicture,
                             double marginScale = 1.0) const;

    // --- Properties -------------------------------------------------------------------------------
    QString AddressBookUID;
    QString AddressLine1;
    QString AddressLine2;
    QString City;
    QString Country;
    QString EMailAddress;
    QString FirstName;
    // Column of the borrower's item list to sort by; -1 none.
    qint64 ItemsSortColumn = -1;
    // 1 ascending, -1 descending, 0 none.
    qint64 ItemsSortDirection = 1;
    QString LastName;
    QString Notes;
    double PaidCredits = 0.0;
    QString PhoneNumber;
    QString UniqueID;
    QString ZipCode;
    QString State;
    qint64 Legacy_UniqueID = -1;

    // --- The borrower's own picture -----------------------------------------------------------------
    // A picture read from a document is decoded only when it is first needed, and the small
    // pictures the lists draw are made from it once (from the stored bytes at a reduced size where
    // the whole is not decoded yet): a borrower holding a phone photo costs its bytes, not its
    // pixels, until someone asks for the whole picture. Copies of a borrower share the picture and
    // what was made of it; giving a borrower another picture never changes a copy's. Safe to read
    // from any thread.
    //
    // The whole picture, unscaled; null when none (or when its bytes do not decode).
    QImage UserIcon() const;
    // Gives the borrower this picture (null removes it).
    void SetUserIcon(const QImage& picture);
    // True when the borrower has a picture that reads, without decoding it.
    bool HasUserIcon() const;
    // The picture fitted within width by height, proportions kept and never enlarged; made once per
    // size and kept until the picture changes. Null when there is none.
    QImage UserIconWithin(qint64 width, qint64 height) const;
    // The picture stored in row (a rowid) of "BorrowerAccounts" of a document's working copy,
    // length bytes long: read from there only when the picture is first needed.
    void SetStoredUserIcon(const std::shared_ptr<DocumentPictureSource>& source, qint64 row, qint64 length);
    // Drops the picture, stored bytes that could not be decoded included.
    void RemoveUserIcon();
    // True when the stored picture's bytes are kept though no reader here decodes them.
    bool hasUndecodedUserIcon() const;

    // How a picture given in memory becomes the bytes a save writes (empty: it could not be
    // encoded). Tests replace it to count or fail the encodes; a null encoder puts PNG back.
    // Returns the encoder replaced. Set it only while nothing saves.
    using PictureEncoder = std::function<QByteArray(const QImage&)>;
    static PictureEncoder SetPictureEncoderForTests(PictureEncoder encoder);
    // The PNG encoding a save uses by default; empty when the picture cannot be encoded.
    static QByteArray EncodePng(const QImage& picture);

private:
    void Reset();
    void CopyFrom(const TK3BorrowerAccount& source);
    static TK3FieldValue& GetDataProviderValueAsClass_ProcessField(TK3FieldValue& value, const QVariant& raw);

    // The picture with the bytes it was read from and what was made of it; null when none. Never
    // changed once shared, but for its caches (guarded inside).
    struct Icon;
    std::shared_ptr<Icon> mIcon;
};
