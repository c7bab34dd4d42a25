#include "DocumentPictureSource.h"

#include "Logging.h"


std::shared_ptr<DocumentPictureSource> DocumentPictureSource::adopt(const FolderItem& file)
{
    if (file.isNull())
        return nullptr;
    return std::shared_ptr<DocumentPictureSource>(new DocumentPictureSource(file));
}

DocumentPictureSource::DocumentPictureSource(const FolderItem& file) : m_file(file)
{
    if (!m_database.open(file.path(), Database::OpenMode::ReadOnly)) {
        m_openError = m_database.errorMessage();
        return;
    }
    // A picture is read once for its use; a small cache holds the pages of the rows' tree.
    m_database.execute(QStringLiteral("PRAGMA cache_size = -1024"));
}

DocumentPictureSource::~DocumentPictureSource()
{
    m_database.close();
    if (m_file.exists()) {
        if (const qint64 error = m_file.remove())
            qCWarning(lcStackhaven).noquote()
                << QStringLiteral("Failed to delete the working copy of a document (%1): %2").arg(error).arg(m_file.path());
    }
}

QString DocumentPictureSource::rowidName(const QStringList& columns)
{
    for (const QString& name : {QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")}) {
        if (!columns.contains(name, Qt::CaseInsensitive))
            return name;
    }
    return {};
}

bool DocumentPictureSource::prepare(Stored stored, QString* error) const
{
    QString& select = m_select[stored];
    if (!select.isEmpty())
        return true;
    const QString table = stored == ItemPicture ? QStringLiteral("ItemFields") : QStringLiteral("BorrowerAccounts");
    const QString column = stored == ItemPicture ? QStringLiteral("ValuePicture") : QStringLiteral("UserIcon");
    if (!m_database.isOpen()) {
        *error = m_openError;
        return false;
    }
    QStringList columns;
    for (RowSet rows = m_database.select(QStringLiteral("PRAGMA table_info(%1)").arg(table)); !rows.atEnd(); rows.next())
        columns.append(rows.text(1));
    const QString rowid = rowidName(columns);
    if (rowid.isEmpty()) {
        *error = QStringLiteral("the rows cannot be found by rowid");
        return false;
    }
    select = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, rowid);
    return true;
}

void DocumentPictureSource::beginReadSpan() const
{
    std::lock_guard lock(m_mutex);
    if (m_spans++ == 0 && m_database.isOpen())
        m_spanOpen = m_database.execute(QStringLiteral("BEGIN"));
}

void DocumentPictureSource::endReadSpan() const
{
    std::lock_guard lock(m_mutex);
    if (m_spans > 0 && --m_spans == 0 && m_spanOpen) {
        m_database.execute(QStringLiteral("COMMIT"));
        m_spanOpen = false;
    }
}

bool DocumentPictureSource::read(qint64 row, qint64 length, QByteArray* bytes, QString* error) const
{
    return readStored(ItemPicture, row, length, bytes, error);
}

bool DocumentPictureSource::readBorrowerIcon(qint64 row, qint64 length, QByteArray* bytes, QString* error) const
{
    return readStored(BorrowerPicture, row, length, bytes, error);
}

bool DocumentPictureSource::readStored(Stored stored, qint64 row, qint64 length, QByteArray* bytes,
                                       QString* error) const
{
    QString problem;
    {
        std::lock_guard lock(m_mutex);
        if (prepare(stored, &problem)) {
            // Checked rather than trusted: a value that is no longer the blob the loader found means
            // the copy changed, and the picture must not come back as something else. The row set
            // ends the read when it goes, so the copy is not held locked between pictures (unless
            // a span holds it).
            const RowSet rows = m_database.select(m_select[stored], {row});
            if (rows.hasError())
                problem = rows.errorMessage();
            else if (rows.atEnd())
                problem = QStringLiteral("the stored picture is missing");
            else if (rows.type(0) != RowSet::ColumnType::Blob)
                problem = QStringLiteral("the stored picture is not the one the document held");
            else if (*bytes = rows.blob(0); bytes->size() != length)
                problem = bytes->isEmpty() && length > 0 ? QStringLiteral("out of memory")
                                                         : QStringLiteral("the stored picture is not the one the document held");
        }
    }
    if (problem.isEmpty())
        return true;
    bytes->clear();
    qCWarning(lcStackhaven).noquote()
        << QStringLiteral("Reading picture row %1 of \"%2\" failed: %3").arg(row).arg(m_file.path(), problem);
    if (error)
        *error = QStringLiteral("A picture could not be read from the working copy of the document: ") + problem + QLatin1Char('.');
    return false;
}
