#pragma once

#include "GenericImportRecord.h"
#include "ThreadQOZ.h"

#include <QList>
#include <QStringList>

#include <memory>

class TK3Record;

// Turns a range of parsed rows into new items, one per row, by a list of destinations (one per
// column: empty for none, a field key, "RecordType", or a custom name that becomes an additional
// value). Never touches the interface or a library: the page that started it takes xNewRecords
// once the thread has ended.
//
// The page hands over copies of its rows and destinations at the start, so nothing the page does
// meanwhile (a re-parse, a remapped column) reaches a running import.
class ThreadGenericImporter : public ThreadQOZ
{
    Q_OBJECT

public:
    explicit ThreadGenericImporter(QObject* parent = nullptr);
    ~ThreadGenericImporter() override;

    // Inputs, set before start().
    QList<GenericImportRecord> xPreloadedRecords;
    qint64 DestRecordType = 7;
    QStringList DestinationFieldNames;
    qint64 StartRecord = 0;
    qint64 LastRecord = -1;
    bool ForTextImport = false;

    // Result, read after the thread has ended.
    QList<std::shared_ptr<TK3Record>> xNewRecords;

    // The kind a word names ("dvd" 0, "book" 1, ...); 7 for any other text.
    static qint64 EnglishRecordType2Integer(const QString& text);

    // The item made of one row, as the run makes it. A non-empty cell for a field of another kind
    // than the item's becomes an additional value named after the field ("Author"), since an item
    // shows and keeps only the fields of its own kind.
    static std::shared_ptr<TK3Record> MakeItem(const GenericImportRecord& row, const QStringList& destinations,
                                               qint64 kind);
    // The amount a cell of a price field holds, read as imported numbers are
    // (Engine::ReadLocaleNumberQOZ: the locale's conventions, then C's) and as amounts, so that
    // "($4.00)" and "4.00-" are negative; 0 for a text that begins with no number.
    static double ReadAmount(const QString& text);

protected:
    void Run() override;

private:
    void CleanupEarly();
};
