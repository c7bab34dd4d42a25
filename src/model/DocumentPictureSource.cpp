#include "DocumentPictureSource.h"

#include "Logging.h"

#include <sqlite3.h>

#include <QFile>

std::shared_ptr<DocumentPictureSource> DocumentPictureSource::adopt(const FolderItem& file)
{
    if (file.isNull())
        return nullptr;
    return std::shared_ptr<DocumentPictureSource>(new DocumentPictureSource(file));
}

DocumentPictureSource::DocumentPictureSource(const FolderItem& file) : m_file(file)
{
    const int result = sqlite3_open_v2(QFile::encodeName(file.path()).constData(), &m_db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result != SQLITE_OK) {
        m_openError = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(result));
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    // A picture is read once for its use; a small cache holds the pages of the rows' tree.
    sqlite3_exec(m_db, "PRAGMA cache_size = -1024", nullptr, nullptr, nullptr);
}

DocumentPictureSource::~DocumentPictureSource()
{
    sqlite3_finalize(m_select);
    sqlite3_close(m_db);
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

bool DocumentPictureSource::prepare(QString* error) const
{
    if (m_select)
        return true;
    if (!m_db) {
        *error = m_openError;
        return false;
    }
    QStringList columns;
    sqlite3_stmt* info = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA table_info(ItemFields)", -1, &info, nullptr) == SQLITE_OK) {
        while (sqlite3_step(info) == SQLITE_ROW)
            columns.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1))));
    }
    sqlite3_finalize(info);
    const QString rowid = rowidName(columns);
    if (rowid.isEmpty()) {
        *error = QStringLiteral("the rows cannot be found by rowid");
        return false;
    }
    // Checked here rather than trusted: a value that is no longer the blob the loader found means
    // the copy changed, and the picture must not come back as something else.
    const QByteArray sql = QStringLiteral("SELECT typeof(ValuePicture), ValuePicture FROM ItemFields WHERE %1 = ?")
                               .arg(rowid)
                               .toUtf8();
    if (sqlite3_prepare_v3(m_db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_select, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        m_select = nullptr;
        return false;
    }
    return true;
}

bool DocumentPictureSource::read(qint64 row, qint64 length, QByteArray* bytes, QString* error) const
{
    QString problem;
    {
        std::lock_guard lock(m_mutex);
        if (prepare(&problem)) {
            sqlite3_bind_int64(m_select, 1, row);
            const int step = sqlite3_step(m_select);
            if (step == SQLITE_ROW) {
                const bool isBlob = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(m_select, 0)), "blob") == 0;
                const void* data = isBlob ? sqlite3_column_blob(m_select, 1) : nullptr;
                const qint64 size = isBlob ? sqlite3_column_bytes(m_select, 1) : -1;
                if (isBlob && size == length && (data || size == 0))
                    *bytes = QByteArray(static_cast<const char*>(data), qsizetype(size));
                else if (sqlite3_errcode(m_db) == SQLITE_NOMEM)
                    problem = QStringLiteral("out of memory");
                else
                    problem = QStringLiteral("the stored picture is not the one the document held");
            } else if (step == SQLITE_DONE) {
                problem = QStringLiteral("the stored picture is missing");
            } else {
                problem = QString::fromUtf8(sqlite3_errmsg(m_db));
            }
            sqlite3_reset(m_select); // ends the read, so the copy is not held locked between pictures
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
