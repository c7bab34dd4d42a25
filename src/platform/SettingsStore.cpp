#include "SettingsStore.h"

#include "FolderItem.h"

#include "Logging.h"
#include "OutsideFile.h"

#include <pugixml.hpp>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QLockFile>
#include <QThread>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Names and texts are stored percent-encoded, so any character (control characters and NUL
// included) survives the file; common punctuation stays readable.
const QByteArray kKeep = QByteArrayLiteral(" !$'()*+,/:;=@[]^`{|}");

QByteArray encodeText(const QString& text)
{
    return text.toUtf8().toPercentEncoding(kKeep);
}

QString decodeText(const char* encoded)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray(encoded)));
}

struct ByteWriter : pugi::xml_writer
{
    QByteArray bytes;
    void write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};

void writeFileValue(pugi::xml_node parent, const QString& name, const SettingsValue& v)
{
    pugi::xml_node e = parent.append_child("value");
    e.append_attribute("name").set_value(encodeText(name).constData());
    e.append_attribute("kind").set_value(static_cast<int>(v.kind));
    QByteArray text;
    switch (v.kind) {
    case SettingsValue::Text:
        text = encodeText(v.data.toString());
        break;
    case SettingsValue::MultiText:
        for (const QString& s : v.data.toStringList())
            e.append_child("s").text().set(encodeText(s).constData());
        return;
    case SettingsValue::Binary:
        text = v.data.toByteArray().toBase64();
        break;
    case SettingsValue::Int32:
        text = QByteArray::number(v.data.toInt());
        break;
    case SettingsValue::Int64:
        text = QByteArray::number(v.data.toLongLong());
        break;
    case SettingsValue::Double:
        text = QByteArray::number(v.data.toDouble(), 'g', QLocale::FloatingPointShortest);
        break;
    case SettingsValue::Boolean:
        text = v.data.toBool() ? "1" : "0";
        break;
    default:
        text = encodeText(v.data.toString());
        break;
    }
    e.text().set(text.constData());
}

void writeFileKey(pugi::xml_node parent, const SettingsKey& key)
{
    pugi::xml_node e = parent.append_child("key");
    e.append_attribute("name").set_value(encodeText(key.name()).constData());
    for (qsizetype i = 0; i < key.valueCount(); ++i)
        writeFileValue(e, key.valueNameAt(i), key.valueAt(i));
    for (qsizetype i = 0; i < key.subKeyCount(); ++i)
        writeFileKey(e, key.subKeyAt(i));
}

bool readFileValue(const pugi::xml_node& e, SettingsKey& into)
{
    const QString name = decodeText(e.attribute("name").value());
    const int kind = e.attribute("kind").as_int(-1);
    const QByteArray text(e.child_value());
    SettingsValue v;
    bool ok = true;
    switch (kind) {
    case SettingsValue::Text:
        v = {SettingsValue::Text, decodeText(text.constData())};
        break;
    case SettingsValue::MultiText: {
        QStringList list;
        for (pugi::xml_node s = e.child("s"); s; s = s.next_sibling("s"))
            list << decodeText(s.child_value());
        v = {SettingsValue::MultiText, list};
        break;
    }
    case SettingsValue::Binary:
        v = {SettingsValue::Binary, QByteArray::fromBase64(text)};
        break;
    case SettingsValue::Int32:
        v = {SettingsValue::Int32, text.toInt(&ok)};
        break;
    case SettingsValue::Int64:
        v = {SettingsValue::Int64, text.toLongLong(&ok)};
        break;
    case SettingsValue::Double:
        v = {SettingsValue::Double, text.toDouble(&ok)};
        break;
    case SettingsValue::Boolean:
        v = {SettingsValue::Boolean, text == "1"};
        break;
    default:
        // A kind this program does not know (written by a newer version): kept as it stands, so
        // that it survives the next save.
        if (kind < 0)
            ok = false;
        else
            v = {static_cast<SettingsValue::Kind>(kind), decodeText(text.constData())};
    }
    if (!ok) {
        qCWarning(lcStackhaven).noquote()
            << QStringLiteral("Settings: skipped the unreadable value \"%1\" (kind %2).").arg(name).arg(kind);
        return false;
    }
    into.setValue(name, v);
    return true;
}

// Far deeper than any setting this program writes; keeps a damaged file from exhausting the stack.
constexpr int kMaxDepth = 200;

void readFileKey(const pugi::xml_node& e, SettingsKey& into, int depth = 0)
{
    if (depth > kMaxDepth) {
        qCWarning(lcStackhaven).noquote()
            << QStringLiteral("Settings: keys nested too deeply below \"%1\" were skipped.").arg(into.name());
        return;
    }
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
        if (qstrcmp(c.name(), "value") == 0) {
            readFileValue(c, into);
        } else if (qstrcmp(c.name(), "key") == 0) {
            SettingsKey& sub = into.addSubKey(decodeText(c.attribute("name").value()));
            readFileKey(c, sub, depth + 1);
        }
    }
}

} // namespace

SettingsStore::SettingsStore(const QString& filePath) : m_filePath(filePath)
{
    QMutexLocker lock(&m_mutex);
    refresh(true);
}

SettingsStore::~SettingsStore()
{
    m_alive.reset();
    flush();
}

QString SettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
           + QStringLiteral("/settings.xml");
}

QString SettingsStore::lastError() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastError;
}

QStringList SettingsStore::splitPath(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

const SettingsKey* SettingsStore::find(const SettingsKey& root, const QStringList& names)
{
    const SettingsKey* key = &root;
    for (const QString& name : names) {
        key = key->subKey(name);
        if (!key)
            return nullptr;
    }
    return key;
}

SettingsKey& SettingsStore::findOrCreate(SettingsKey& root, const QStringList& names)
{
    SettingsKey* key = &root;
    for (const QString& name : names)
        key = &key->addSubKey(name);
    return *key;
}

bool SettingsStore::keyExists(const QString& path) const
{
    QMutexLocker lock(&m_mutex);
    refresh(false);
    return find(m_root, splitPath(path)) != nullptr;
}

std::optional<SettingsKey> SettingsStore::readKey(const QString& path) const
{
    QMutexLocker lock(&m_mutex);
    refresh(false);
    if (const SettingsKey* key = find(m_root, splitPath(path)))
        return *key;
    return std::nullopt;
}

std::optional<SettingsValue> SettingsStore::readValue(const QString& path, const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    refresh(false);
    if (const SettingsKey* key = find(m_root, splitPath(path))) {
        if (const SettingsValue* v = key->value(name))
            return *v;
    }
    return std::nullopt;
}

bool SettingsStore::writeValue(const QString& path, const QString& name, const SettingsValue& value)
{
    const QStringList names = splitPath(path);
    return update([names, name, value](SettingsKey& root) {
        findOrCreate(root, names).setValue(name, value);
        return true;
    });
}

bool SettingsStore::deleteValue(const QString& path, const QString& name)
{
    const QStringList names = splitPath(path);
    {
        QMutexLocker lock(&m_mutex);
        refresh(false);
        const SettingsKey* key = find(m_root, names);
        if (!key || !key->value(name))
            return true; // nothing to delete: no need to write the file
    }
    return update([names, name](SettingsKey& root) {
        if (SettingsKey* key = const_cast<SettingsKey*>(find(root, names)))
            key->removeValue(name);
        return true;
    });
}

bool SettingsStore::deleteEntry(const QString& path, const QString& name)
{
    const QStringList names = splitPath(path);
    {
        QMutexLocker lock(&m_mutex);
        refresh(false);
        const SettingsKey* key = find(m_root, names);
        if (!key || (!key->value(name) && !key->subKey(name)))
            return true;
    }
    return update([names, name](SettingsKey& root) {
        if (SettingsKey* key = const_cast<SettingsKey*>(find(root, names)))
            key->removeEntry(name);
        return true;
    });
}

bool SettingsStore::createKey(const QString& path)
{
    if (keyExists(path))
        return true;
    const QStringList names = splitPath(path);
    return update([names](SettingsKey& root) {
        findOrCreate(root, names);
        return true;
    });
}

bool SettingsStore::replaceSubKey(const QString& path, const SettingsKey& key)
{
    const QStringList names = splitPath(path);
    return update([names, key](SettingsKey& root) {
        SettingsKey& parent = findOrCreate(root, names);
        parent.removeValue(key.name());
        parent.setSubKey(key);
        return true;
    });
}

bool SettingsStore::update(const std::function<bool(SettingsKey& root)>& change)
{
    QMutexLocker lock(&m_mutex);
    refresh(false);
    SettingsKey copy = m_root;
    if (!change(copy)) {
        m_lastError = QStringLiteral("The change was refused.");
        return false;
    }
    // Inside a running event loop of the main thread a change waits for the loop, so that the
    // setters called by one command cost one write of the file.
    QCoreApplication* app = QCoreApplication::instance();
    QThread* current = QThread::currentThread();
    if (app && current == app->thread() && current->loopLevel() > 0) {
        m_root = std::move(copy);
        m_pending.push_back(change);
        m_lastError.clear();
        scheduleFlush();
        return true;
    }
    return writeThrough(change);
}

bool SettingsStore::flush()
{
    QMutexLocker lock(&m_mutex);
    m_flushScheduled = false;
    if (m_pending.empty())
        return true;
    return writeThrough(Change());
}

void SettingsStore::scheduleFlush()
{
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    const std::weak_ptr<int> alive = m_alive;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive] {
            if (const std::shared_ptr<int> keep = alive.lock())
                flush();
        },
        Qt::QueuedConnection);
}

bool SettingsStore::writeThrough(const Change& change)
{
    FolderItem::makeProgramFolder(QFileInfo(m_filePath).absolutePath());
    // Other running copies of the program write the same file: the lock keeps one read-change-write
    // from overlapping another. A lock that cannot be had (a folder that refuses it) does not stop
    // the write; the file is still replaced whole. Nor does something other than a lock file at
    // its name (a named pipe, a folder), which is left as it stands.
    const QString lockPath = m_filePath + QStringLiteral(".lock");
    std::optional<QLockFile> fileLock;
    if (FolderItem::mayHoldLockFile(lockPath))
        fileLock.emplace(lockPath);
    if (!fileLock || !fileLock->tryLock(5000)) {
        qCWarning(lcStackhaven).noquote()
            << QStringLiteral("Settings: could not lock \"%1\"; writing without the lock.").arg(m_filePath);
    }
    refresh(true);
    SettingsKey copy = m_root;
    if (change && !change(copy)) {
        m_lastError = QStringLiteral("The change was refused.");
        return false;
    }
    if (!save(copy)) {
        // The waiting changes are undone with this one: memory shows what the file holds.
        if (!m_pending.empty()) {
            m_pending.clear();
            m_stamp = FileStamp();
            refresh(true);
        }
        return false;
    }
    m_root = std::move(copy);
    m_pending.clear();
    m_stamp = stampOf(m_filePath);
    m_lastError.clear();
    return true;
}

SettingsStore::FileStamp SettingsStore::stampOf(const QString& path)
{
    FileStamp stamp;
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = static_cast<qint64>(st.st_size);
#if defined(Q_OS_DARWIN)
    stamp.modified = static_cast<qint64>(st.st_mtimespec.tv_sec) * 1000000000 + st.st_mtimespec.tv_nsec;
#else
    stamp.modified = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
    stamp.fileId = static_cast<quint64>(st.st_ino);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    stamp.modified = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return stamp;
}

bool SettingsStore::readFile(SettingsKey& root, bool* unreadable) const
{
    *unreadable = false;
    const QFileInfo info(m_filePath);
    if (!info.exists() || info.isDir())
        return false;
    // Only a regular file is read: a named pipe left at the path would hold the start in open()
    // for ever, a link to a device such as /dev/zero never ends. Such a file, and one far larger
    // than any this store writes, is unreadable like a damaged one: set aside at the next write.
    OutsideFile source{FolderItem(m_filePath)};
    if (source.refusal() == OutsideFile::Refusal::NotFound)
        return false;
    QByteArray bytes;
    bool readable = source.isOpen() && source.size() <= kLargestFile;
    if (readable) {
        // The size checked, no further: the file is replaced whole, never written in place.
        bytes = source.device().read(source.size());
        readable = source.device().error() == QFileDevice::NoError;
    }
    if (!readable) {
        *unreadable = true;
        return false;
    }
    pugi::xml_document doc;
    // A text made only of blanks is a value like any other: keep whitespace-only text that stands
    // alone in its element (the indentation between elements never does).
    const pugi::xml_parse_result result = doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                                                          pugi::parse_default | pugi::parse_ws_pcdata_single);
    const pugi::xml_node top = doc.child("settings");
    if (!result || !top) {
        *unreadable = true;
        return false;
    }
    SettingsKey fresh;
    readFileKey(top, fresh);
    root = std::move(fresh);
    return true;
}

void SettingsStore::refresh(bool force) const
{
    const FileStamp stamp = stampOf(m_filePath);
    if (!force && stamp == m_stamp)
        return;
    m_stamp = stamp;
    SettingsKey fresh;
    bool unreadable = false;
    if (!readFile(fresh, &unreadable)) {
        // A missing file (not yet written, or removed) leaves what is known; an unreadable one is
        // set aside before the next write.
        if (unreadable && !m_setAsideUnreadable) {
            qCWarning(lcStackhaven).noquote()
                << QStringLiteral("Settings: the file \"%1\" could not be read; starting with empty settings "
                                  "and keeping the file aside.").arg(m_filePath);
            m_setAsideUnreadable = true;
        }
        return;
    }
    m_setAsideUnreadable = false;
    for (const Change& change : m_pending)
        change(fresh);
    m_root = std::move(fresh);
}

bool SettingsStore::save(const SettingsKey& root)
{
    if (m_setAsideUnreadable && QFile::exists(m_filePath)) {
        const QString aside = m_filePath + QStringLiteral(".unreadable-")
                              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
        if (!QFile::rename(m_filePath, aside)) {
            m_lastError = QStringLiteral("The unreadable settings file could not be set aside.");
            qCWarning(lcStackhaven).noquote() << QStringLiteral("Settings: ") + m_lastError;
            return false;
        }
    }
    m_setAsideUnreadable = false;

    pugi::xml_document doc;
    pugi::xml_node top = doc.append_child("settings");
    top.append_attribute("format").set_value(1);
    for (qsizetype i = 0; i < root.valueCount(); ++i)
        writeFileValue(top, root.valueNameAt(i), root.valueAt(i));
    for (qsizetype i = 0; i < root.subKeyCount(); ++i)
        writeFileKey(top, root.subKeyAt(i));
    ByteWriter writer;
    doc.save(writer, " ", pugi::format_indent, pugi::encoding_utf8);

    FolderItem::makeProgramFolder(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    const bool ok = file.open(QIODevice::WriteOnly)
                    && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                    && file.write(writer.bytes) == writer.bytes.size() && file.commit();
    if (!ok) {
        m_lastError = file.errorString();
        qCWarning(lcStackhaven).noquote()
            << QStringLiteral("Settings: could not write \"%1\": %2").arg(m_filePath, m_lastError);
        file.cancelWriting();
    }
    return ok;
}
