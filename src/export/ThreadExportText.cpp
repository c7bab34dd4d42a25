#include "ThreadExportText.h"

#include "ExportSnapshot.h"
#include "FileType.h"
#include "FolderItemExtension.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldValues.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"

ThreadExportText::ThreadExportText(QObject* parent)
    : ThreadQOZ(parent)
{
}

ThreadExportText::~ThreadExportText()
{
    StopAndWait();
}

ThreadExportText::SaveFunction& ThreadExportText::SaveFileForTests()
{
    static SaveFunction save;
    return save;
}

void ThreadExportText::TakeSnapshot(const LibraryContents& library, const QList<LibraryContents::ItemPtr>& items)
{
    Snapshot = ExportSnapshot::Take(library, items);
    xItemRefs = Snapshot->xInventoryItems();
}

QString ThreadExportText::EscapeField(const QString& value, bool csvMode, const QString& fieldDelimiter,
                                      const QString& recordDelimiter)
{
    const bool quote = csvMode || (!fieldDelimiter.isEmpty() && value.contains(fieldDelimiter))
        || (!recordDelimiter.isEmpty() && value.contains(recordDelimiter)) || value.startsWith(QLatin1Char('"'));
    if (!quote)
        return value;
    QString quoted;
    quoted.reserve(value.size() + 2);
    quoted.append(QLatin1Char('"'));
    for (const QChar c : value) {
        if (c == QLatin1Char('"'))
            quoted.append(QLatin1Char('"'));
        quoted.append(c);
    }
    quoted.append(QLatin1Char('"'));
    return quoted;
}

QString ThreadExportText::BuildText()
{
    const bool csvMode = FieldDelimiter == QLatin1String(",");
    QString text;
    bool firstLine = true;
    const auto appendLine = [&](const QStringList& fields) {
        if (!firstLine)
            text.append(RecordDelimiter);
        firstLine = false;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text.append(FieldDelimiter);
            text.append(EscapeField(fields.at(i), csvMode, FieldDelimiter, RecordDelimiter));
        }
    };
    if (IncludeHeaderRow) {
        QStringList labels;
        for (const QString& key : std::as_const(Fields))
            labels.append(ItemFieldCatalogue::DataProvider2English(key));
        appendLine(labels);
    }
    ProgressMaximum = 100;
    ProgressValue = 0;
    RequestGUIUpdate(true);
    const qsizetype n = xItemRefs.size();
    // Each field key is found once for the whole run, not once per item.
    std::vector<std::function<QString(const TK3Record&)>> readers;
    readers.reserve(size_t(Fields.size()));
    for (const QString& key : std::as_const(Fields))
        readers.push_back(ItemFieldValues::DisplayReaderFor(!csvMode, Snapshot.get(), key));
    QStringList values;
    for (qsizetype j = 0; j < n; ++j) {
        ProgressMaximum = 100;
        ProgressValue = n > 1 ? qint64(double(j) / double(n - 1) * 100.0) : 0;
        RequestGUIUpdate(false);
        if (AskedToStop) {
            mStopped = true;
            return QString();
        }
        // A text of many megabytes would otherwise be copied at each growth: once the first rows
        // show the size of a row, room is made for all of them.
        if (j == 256 && n > 512)
            text.reserve(qsizetype(double(text.size()) / double(j) * double(n) * 1.1));
        values.clear();
        const TK3Record& item = *xItemRefs.at(j);
        for (const auto& read : readers)
            values.append(read(item));
        appendLine(values);
    }
    return text;
}

void ThreadExportText::Run()
{
    LastMajorStatus = QStringLiteral("Exporting...");
    ProgressMaximum = 0;
    ProgressValue = 0;
    RequestGUIUpdate(true);

    const QString text = BuildText();
    if (mStopped) {
        CleanupEarly();
        return;
    }
    // The new file replaces the old one by a rename once it is complete; the old one is never
    // removed first.
    QString detail;
    bool saved = false;
    if (const SaveFunction& save = SaveFileForTests()) {
        saved = save(DestinationFile, text, detail);
    } else {
        saved = FolderItemExtension::SaveInfoToFileQOZ(DestinationFile, text, false);
        if (!saved)
            detail = FolderItemExtension::LastFileErrorQOZ();
    }
    if (!saved) {
        const QString lineEnd = FolderItemExtension::LineEndQOZ();
        HadErrors = true;
        ErrorMessage = QStringLiteral("Failed to save to destination file.");
        if (!detail.isEmpty())
            ErrorMessage += lineEnd + lineEnd + detail;
        return;
    }
    LastMajorStatus = QStringLiteral("Completed");
    ProgressMaximum = 100;
    ProgressValue = 100;
    RequestGUIUpdate(true);
}

void ThreadExportText::CleanupEarly()
{
    LastMajorStatus = QStringLiteral("Stopping...");
    ProgressMaximum = 0;
    ProgressValue = 0;
    RequestGUIUpdate(true);
}
