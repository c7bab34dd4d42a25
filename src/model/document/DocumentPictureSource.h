#pragma once

#include "Database.h"
#include "FolderItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

// The private working copy of an opened document, kept as the place its pictures are read from
// when they are used: a library's pictures stay in the file instead of in memory. Never the
// user's own file, which may be replaced or changed while the document is open.
//
// Shared by every picture read from the copy (EncodedPicture holds it); the copy is removed when
// the last of them goes, which may be after the document itself was closed (a record copy, an
// undo step or the clipboard may keep a picture). The connection is opened at once, so the copy
// stays readable even if its name is removed from the folder later on.
//
// Any thread may read: one read-only connection serves them one after the other. Nothing may
// write to the copy once pictures are read from it.
class DocumentPictureSource
{
public:
    // Takes over the working copy at file: it is removed when the source goes. Null (and the file
    // left alone) when file is null.
    static std::shared_ptr<DocumentPictureSource> adopt(const FolderItem& file);
    ~DocumentPictureSource();
    DocumentPictureSource(const DocumentPictureSource&) = delete;
    DocumentPictureSource& operator=(const DocumentPictureSource&) = delete;

    // The "ValuePicture" bytes of the "ItemFields" row whose rowid is row, which the loader found
    // to be a blob of length bytes. False, with a message in error, when they cannot be read or
    // are not what the loader found: the copy is gone or damaged.
    bool read(qint64 row, qint64 length, QByteArray* bytes, QString* error) const;
    // The same for the "UserIcon" bytes of the "BorrowerAccounts" row whose rowid is row.
    bool readBorrowerIcon(qint64 row, qint64 length, QByteArray* bytes, QString* error) const;

    // While a span is held, the reads share one read of the copy: pictures read one after another
    // (a save reads every one) do not each take the file's lock and check the file again. Spans
    // nest; the read ends with the last one. Hold one only as long as such a run of reads lasts.
    void beginReadSpan() const;
    void endReadSpan() const;

    // The working copy.
    FolderItem file() const { return m_file; }

    // The name that gives a row's rowid in a table of these columns: "rowid", or another of its
    // names when a column takes that one; empty when every name is taken.
    static QString rowidName(const QStringList& columns);

private:
    explicit DocumentPictureSource(const FolderItem& file);
    // Where a picture is stored: an item field's or a borrower's.
    enum Stored { ItemPicture, BorrowerPicture, StoredKinds };
    // The query that reads a row's picture, made once; false with the reason when it cannot be.
    bool prepare(Stored stored, QString* error) const;
    bool readStored(Stored stored, qint64 row, qint64 length, QByteArray* bytes, QString* error) const;

    const FolderItem m_file;
    mutable std::mutex m_mutex;
    mutable Database m_database; // used under m_mutex only
    QString m_openError;
    mutable QString m_select[StoredKinds];
    mutable int m_spans = 0; // spans held, under m_mutex
    mutable bool m_spanOpen = false; // the span's read is open on m_database
};
