#pragma once

#include "LibraryContents.h"
#include "ThreadQOZ.h"

#include "FolderItem.h"

#include <QStringList>

#include <functional>
#include <memory>

// Writes the text export: one line per item, one field per chosen key, the fields joined by the
// field delimiter and the lines by the record delimiter, UTF-8 without a byte-order mark. Fields are
// quoted as RFC 4180 does it, with the chosen delimiter: with "," every field, otherwise only a
// field that holds a delimiter or begins with a quote; quotes inside are doubled.
//
// The thread works on a snapshot made at the start (copies of the items, loans and borrowers in a
// library of its own), never on the library window's live records. The file is replaced only by a
// complete new one: a stop or a failure leaves an existing file as it was.
class ThreadExportText : public ThreadQOZ
{
    Q_OBJECT

public:
    explicit ThreadExportText(QObject* parent = nullptr);
    ~ThreadExportText() override;

    // Inputs, set before start().
    FolderItem DestinationFile;
    QString FieldDelimiter = QStringLiteral(",");
    QString RecordDelimiter = QStringLiteral("\r\n");
    QStringList Fields;
    bool IncludeHeaderRow = false;
    // The items to write, in line order: copies held by Snapshot.
    QList<LibraryContents::ItemPtr> xItemRefs;
    // Copies of what the computed fields read (loans, borrowers), and of the items.
    std::unique_ptr<LibraryContents> Snapshot;

    // Copies items, and every loan and borrower of library, into Snapshot and xItemRefs.
    void TakeSnapshot(const LibraryContents& library, const QList<LibraryContents::ItemPtr>& items);

    // The text of one field as written.
    static QString EscapeField(const QString& value, bool csvMode, const QString& fieldDelimiter,
                               const QString& recordDelimiter);
    // The whole file's text.
    QString BuildText();

    // Writes the text to the file; detail receives the reason of a failure. Tests replace it.
    using SaveFunction = std::function<bool(const FolderItem& file, const QString& text, QString& detail)>;
    static SaveFunction& SaveFileForTests();

protected:
    void Run() override;

private:
    void CleanupEarly();
    bool mStopped = false;
};
