#include "CorePreferences.h"

#include "CalcGlobalsMBS.h"
#include "ExtensionDate.h"
#include "Logging.h"
#include "SettingsStore.h"
#include "SmartFolderItemQOZ.h"
#include "UniversalExtension.h"
#include "XMLCoding.h"
#include "XMLExtension.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace CorePreferences {

namespace {

// Element type codes of stored arrays (the "ZuviType" value).
enum ArrayType : qint64 {
    TypeInt32 = 2,
    TypeInt64 = 3,
    TypeSingle = 4,
    TypeDouble = 5,
    TypeString = 8,
    TypeObject = 9,
    TypeBoolean = 11,
    TypeColor = 16,
    TypeDateTime = 38,
};

const QString kZuviType = QStringLiteral("ZuviType");
const QString kValue = QStringLiteral("Value");

// The module's shared state. The store and the defaults are guarded by one mutex; the loaded
// flag is atomic so that getters test it without the lock.
struct State
{
    QMutex mutex;
    std::shared_ptr<SettingsStore> store;
    std::optional<Dictionary> defaults; // dPreferenceDefaults
    LocalPreferencesHooks hooks;
    std::function<QString()> versionText;
};

State& state()
{
    static State s;
    return s;
}

std::atomic<bool> gHasInitialized{false};

QString domainKeyPath(const QString& domain)
{
    return CompanyKeyPath() + QLatin1Char('\\')
           + (domain.isEmpty() ? QString::fromUtf16(kApplicationID) : domain);
}

std::optional<SettingsValue> readScalar(const QString& path, const QString& key)
{
    return Store()->readValue(path, key);
}

void writeScalar(const QString& key, SettingsValue::Kind kind, const QVariant& data)
{
    SettingsStore& store = *Store();
    // A refused write leaves the old value; the store has logged why.
    store.writeValue(ApplicationKeyPath(), key, SettingsValue{kind, data});
}

void removeScalar(const QString& key)
{
    Store()->deleteValue(ApplicationKeyPath(), key);
}

bool isNumberKind(SettingsValue::Kind kind)
{
    return kind == SettingsValue::Int32 || kind == SettingsValue::Int64 || kind == SettingsValue::Double;
}

QString valueAsText(const SettingsValue& v)
{
    switch (v.kind) {
    case SettingsValue::MultiText:
        return v.data.toStringList().join(UniversalExtension::EndOfLineQOZ());
    case SettingsValue::Double:
        return XMLCoding::NumberToStoredText(v.data.toDouble());
    case SettingsValue::Boolean:
        return v.data.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case SettingsValue::Binary:
        return QString::fromUtf8(v.data.toByteArray());
    default:
        return v.data.toString();
    }
}

bool valueAsBool(const SettingsValue& v)
{
    switch (v.kind) {
    case SettingsValue::Boolean:
        return v.data.toBool();
    case SettingsValue::Int32:
    case SettingsValue::Int64:
        return v.data.toLongLong() != 0;
    case SettingsValue::Double:
        return v.data.toDouble() != 0.0;
    default:
        return XMLCoding::TextToBoolean(valueAsText(v));
    }
}

double valueAsNumber(const SettingsValue& v)
{
    switch (v.kind) {
    case SettingsValue::Int32:
    case SettingsValue::Int64:
        return static_cast<double>(v.data.toLongLong());
    case SettingsValue::Double:
        return v.data.toDouble();
    case SettingsValue::Boolean:
        return v.data.toBool() ? 1.0 : 0.0;
    default:
        return XMLCoding::StoredTextToNumber(valueAsText(v));
    }
}

// A registered default (or fixed value) as a colour: a colour, or its 32-bit number.
QColor variantAsColor(const QVariant& v)
{
    if (v.typeId() == QMetaType::QColor)
        return v.value<QColor>();
    if (!v.isValid())
        return CalcGlobalsMBS::Integer2ColorMBS(0);
    return CalcGlobalsMBS::Integer2ColorMBS(static_cast<quint32>(v.toLongLong() & 0xFFFFFFFF));
}

// Stored element sub-keys in the order of the numbers in their names ("0", "1", ... "10"); names
// that are no plain number follow in their stored order.
QList<const SettingsKey*> subKeysInNumericOrder(const SettingsKey& key)
{
    QList<std::pair<qint64, const SettingsKey*>> numbered;
    QList<const SettingsKey*> others;
    for (qsizetype i = 0; i < key.subKeyCount(); ++i) {
        const SettingsKey& sub = key.subKeyAt(i);
        bool ok = false;
        const qint64 n = sub.name().toLongLong(&ok);
        if (ok && n >= 0)
            numbered.append({n, &sub});
        else
            others.append(&sub);
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<const SettingsKey*> out;
    out.reserve(key.subKeyCount());
    for (const auto& n : numbered)
        out.append(n.second);
    out.append(others);
    return out;
}

// The text a value of a kind without its own stored form is written as.
QString variantAsText(const QVariant& v)
{
    if (!v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QColor:
        return QStringLiteral("&h%1").arg(CalcGlobalsMBS::Color2IntegerMBS(v.value<QColor>()), 8, 16, QLatin1Char('0'));
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? ExtensionDate::ISO8601TimeStampQOZ(v.toDateTime()) : QString();
    default:
        return v.toString();
    }
}

// Element type code and items of an array held in v; false when v holds no array.
bool arrayOf(const QVariant& v, qint64& type, QVariantList& items)
{
    const QMetaType t = v.metaType();
    if (t == QMetaType::fromType<QVariantList>()) {
        type = TypeObject;
        items = v.toList();
        return true;
    }
    if (t == QMetaType::fromType<QStringList>()) {
        type = TypeString;
        for (const QString& s : v.toStringList())
            items.append(s);
        return true;
    }
    auto take = [&](auto sample, qint64 code) {
        using T = decltype(sample);
        if (t != QMetaType::fromType<QList<T>>())
            return false;
        type = code;
        for (const T& item : v.value<QList<T>>())
            items.append(QVariant::fromValue(item));
        return true;
    };
    return take(int(), TypeInt32) || take(qint64(), TypeInt64) || take(float(), TypeSingle)
           || take(double(), TypeDouble) || take(bool(), TypeBoolean) || take(QColor(), TypeColor)
           || take(QDateTime(), TypeDateTime) || take(Dictionary(), TypeObject);
}

bool appendArray(const QVariant& value, SettingsKey& dictKey, const QString& name)
{
    qint64 type = 0;
    QVariantList items;
    arrayOf(value, type, items);
    SettingsKey& arrayKey = dictKey.addSubKey(name);
    arrayKey.setValue(kZuviType, SettingsValue::Int64, type);
    switch (type) {
    case TypeInt32:
    case TypeInt64:
    case TypeSingle:
    case TypeDouble:
    case TypeString:
    case TypeBoolean:
        for (qsizetype i = 0; i < items.size(); ++i) {
            SettingsKey& element = arrayKey.addSubKey(QString::number(i));
            const QVariant& item = items.at(i);
            switch (type) {
            case TypeInt32:
                element.setValue(kValue, SettingsValue::Int32, item.toInt());
                break;
            case TypeInt64:
                element.setValue(kValue, SettingsValue::Int64, item.toLongLong());
                break;
            case TypeSingle:
            case TypeDouble:
                element.setValue(kValue, SettingsValue::Double, item.toDouble());
                break;
            case TypeString:
                element.setValue(kValue, SettingsValue::Text, item.toString());
                break;
            default:
                element.setValue(kValue, SettingsValue::Boolean, item.toBool());
                break;
            }
        }
        return true;
    default:
        break;
    }
    if (items.isEmpty() || !Dictionary::isDictionary(items.first()))
        return true; // only dictionaries are stored element by element
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!Dictionary::isDictionary(items.at(i))) {
            qCWarning(lcStackhaven).noquote()
                << QStringLiteral("Settings: element %1 of \"%2\" is not a dictionary; the setting was not changed.")
                       .arg(i)
                       .arg(name);
            return false;
        }
        if (!PlDictAppendToRegItem(Dictionary::fromVariant(items.at(i)), arrayKey, QString::number(i)))
            return false;
    }
    return true;
}

// One registry value of a stored dictionary as an entry; false when it gives none.
bool entryFromValue(const QString& name, const SettingsValue& v, QVariant& out)
{
    if (!v.data.isValid())
        return false;
    switch (v.kind) {
    case SettingsValue::Text:
        out = v.data.toString();
        return true;
    case SettingsValue::Int32:
        out = static_cast<qint32>(v.data.toLongLong());
        return true;
    case SettingsValue::MultiText:
        out = valueAsText(v);
        return true;
    case SettingsValue::Int64:
        out = v.data.toLongLong();
        return true;
    case SettingsValue::Double:
        out = v.data.toDouble();
        return true;
    case SettingsValue::Boolean:
        out = v.data.toBool();
        return true;
    case SettingsValue::Binary:
        out = v.data.toByteArray();
        return true;
    }
    // A kind this program does not write: skip it so that the rest of the key stays readable.
    qCWarning(lcStackhaven).noquote()
        << QStringLiteral("Unhandled PlDictFromRegItem() of type: %1 for %2").arg(static_cast<int>(v.kind)).arg(name);
    return false;
}

QVariant typedArray(const QList<const SettingsKey*>& elements, qint64 type)
{
    auto element = [](const SettingsKey* k) {
        const SettingsValue* v = k->value(kValue);
        return v ? *v : SettingsValue{SettingsValue::Text, QVariant()};
    };
    switch (type) {
    case TypeBoolean: {
        QList<bool> out;
        for (const SettingsKey* k : elements)
            out.append(valueAsBool(element(k)));
        return QVariant::fromValue(out);
    }
    case TypeString: {
        QStringList out;
        for (const SettingsKey* k : elements)
            out.append(valueAsText(element(k)));
        return out;
    }
    case TypeInt32:
    case TypeInt64: {
        QList<qint64> out;
        for (const SettingsKey* k : elements) {
            const SettingsValue v = element(k);
            out.append(v.kind == SettingsValue::Int32 || v.kind == SettingsValue::Int64
                           ? v.data.toLongLong()
                           : static_cast<qint64>(valueAsNumber(v)));
        }
        return QVariant::fromValue(out);
    }
    case TypeDouble: {
        QList<double> out;
        for (const SettingsKey* k : elements)
            out.append(valueAsNumber(element(k)));
        return QVariant::fromValue(out);
    }
    case TypeSingle: {
        QList<float> out;
        for (const SettingsKey* k : elements)
            out.append(static_cast<float>(valueAsNumber(element(k))));
        return QVariant::fromValue(out);
    }
    default: {
        QVariantList out;
        for (const SettingsKey* k : elements)
            out.append(QVariant::fromValue(PlDictFromRegItem(*k)));
        return out;
    }
    }
}

} // namespace

QString CompanyKeyPath()
{
    return QStringLiteral("Software\\Quorvel Software");
}

QString ApplicationKeyPath()
{
    return CompanyKeyPath() + QLatin1Char('\\') + QString::fromUtf16(kApplicationID);
}

// ---- store and hooks ----

std::shared_ptr<SettingsStore> SetStore(std::shared_ptr<SettingsStore> store)
{
    QMutexLocker lock(&state().mutex);
    std::swap(state().store, store);
    return store;
}

std::shared_ptr<SettingsStore> Store()
{
    QMutexLocker lock(&state().mutex);
    if (!state().store)
        state().store = std::make_shared<SettingsStore>(SettingsStore::defaultFilePath());
    return state().store;
}

void SetLocalPreferencesHooks(const LocalPreferencesHooks& hooks)
{
    QMutexLocker lock(&state().mutex);
    state().hooks = hooks;
}

void SetVersionTextProvider(const std::function<QString()>& provider)
{
    QMutexLocker lock(&state().mutex);
    state().versionText = provider;
}

static LocalPreferencesHooks currentHooks()
{
    QMutexLocker lock(&state().mutex);
    return state().hooks;
}

// ---- life cycle ----

void Load()
{
    if (gHasInitialized.load())
        return;
    {
        QMutexLocker lock(&state().mutex);
        state().defaults = Dictionary();
    }
    SetupGlobalDefaults();
    const LocalPreferencesHooks hooks = currentHooks();
    if (hooks.SetupLocalDefaults)
        hooks.SetupLocalDefaults();
    Synchronize();
    gHasInitialized.store(true);
    if (hooks.LoadLocalPreferences)
        hooks.LoadLocalPreferences();
    SetPrefsValue(QStringLiteral("NSApplicationShowExceptions"), true, false);
}

void Save()
{
    std::function<QString()> version;
    {
        QMutexLocker lock(&state().mutex);
        version = state().versionText;
    }
    SetPrefsValue(QStringLiteral("LastVersion"),
                  version ? version() : QCoreApplication::applicationVersion());
    const LocalPreferencesHooks hooks = currentHooks();
    if (hooks.SaveLocalPreferences)
        hooks.SaveLocalPreferences();
    Synchronize();
}

void Synchronize()
{
    // Setters called from the event loop are written when control returns to it; this writes
    // them now (before the program quits, or before another program reads the file).
    Store()->flush();
}

void SetupGlobalDefaults()
{
    SetPrefsDefaultValue(QStringLiteral("CheckUpdatesAtStartup"), true);
    SetPrefsDefaultValue(QStringLiteral("ShowUnsupportedWarning"), true);
    SetPrefsDefaultValue(QStringLiteral("ShowDebugMenu"), false);
    SetPrefsDefaultValue(QStringLiteral("EnableLiveSearch"), true);
    SetPrefsDefaultValue(QStringLiteral("ProxyPort"), qint64(80));
    SetPrefsDefaultValue(QStringLiteral("ResolveFileLocationsExtensively"), false);
    SetPrefsDefaultValue(QStringLiteral("SoftwareUpdateLastMsg"), QStringLiteral("Not checked."));
}

bool HasInitialized()
{
    return gHasInitialized.load();
}

void ResetForTesting()
{
    gHasInitialized.store(false);
    QMutexLocker lock(&state().mutex);
    state().defaults.reset();
    state().hooks = LocalPreferencesHooks();
    state().versionText = nullptr;
}

// ---- defaults ----

void SetPrefsDefaultValue(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&state().mutex);
    if (!state().defaults)
        state().defaults = Dictionary();
    state().defaults->insert(key, value);
}

QVariant GetDefault(const QString& key, const QVariant& fallback)
{
    QMutexLocker lock(&state().mutex);
    if (state().defaults && state().defaults->contains(key))
        return state().defaults->value(key);
    return fallback;
}

QVariant GetPrefsDefaultValue(const QString& key)
{
    return GetDefault(key, QVariant());
}

QStringList GetPrefsDefaultValue_StringArray(const QString& key)
{
    const QVariant d = GetPrefsDefaultValue(key);
    if (!Dictionary::isDictionary(d))
        return {};
    const QVariant values = Dictionary::fromVariant(d).value(QStringLiteral("values"));
    if (values.metaType() != QMetaType::fromType<QStringList>())
        return {};
    return UniversalExtension::CloneArrayStringQOZ(values.toStringList());
}

void EnsureDefaultsStore()
{
    QMutexLocker lock(&state().mutex);
    if (!state().defaults)
        state().defaults = Dictionary();
}

// ---- scalar getters ----

QString GetPrefsStrValue(const QString& key)
{
    if (HasInitialized()) {
        if (const auto v = readScalar(ApplicationKeyPath(), key))
            return valueAsText(*v);
    }
    return GetDefault(key, QString()).toString();
}

bool GetPrefsBoolValue(const QString& key, const QString& domain, bool readBeforeLoad)
{
    if (HasInitialized() || readBeforeLoad) {
        if (const auto v = readScalar(domainKeyPath(domain), key))
            return valueAsBool(*v);
    }
    const QVariant d = GetDefault(key, false);
    return d.typeId() == QMetaType::QString ? XMLCoding::TextToBoolean(d.toString()) : d.toBool();
}

double GetPrefsNumberValue(const QString& key, const QString& domain)
{
    if (HasInitialized()) {
        if (const auto v = readScalar(domainKeyPath(domain), key))
            return valueAsNumber(*v);
    }
    return GetDefault(key, 0.0).toDouble();
}

QDateTime GetPrefsDateValue(const QString& key, const QDateTime& fallback, const QString& domain)
{
    if (!HasInitialized())
        return fallback;
    const auto v = readScalar(domainKeyPath(domain), key);
    if (!v)
        return GetDefault(key, fallback).toDateTime();
    if (isNumberKind(v->kind))
        return ExtensionDate::NewDateTimeFromLegacyDateTotalSeconds(valueAsNumber(*v));
    const QString text = valueAsText(*v);
    if (UniversalExtension::IsNumericQOZ(text.trimmed()))
        return ExtensionDate::NewDateTimeFromLegacyDateTotalSeconds(XMLCoding::StoredTextToNumber(text));
    return ExtensionDate::ParseTimeStampQOZ(text);
}

QColor GetPrefsColorValue(const QString& key)
{
    if (HasInitialized()) {
        if (const auto v = readScalar(ApplicationKeyPath(), key)) {
            const qint64 n = v->kind == SettingsValue::Int32 || v->kind == SettingsValue::Int64
                                 ? v->data.toLongLong()
                                 : XMLCoding::LenientInteger(valueAsText(*v));
            return CalcGlobalsMBS::Integer2ColorMBS(static_cast<quint32>(n & 0xFFFFFFFF));
        }
    }
    return variantAsColor(GetDefault(key, QVariant()));
}

QByteArray GetPrefsBinaryValue(const QString& key)
{
    if (HasInitialized()) {
        if (const auto v = readScalar(ApplicationKeyPath(), key)) {
            if (v->kind == SettingsValue::Binary)
                return v->data.toByteArray();
            return XMLCoding::DecodingFromURL(valueAsText(*v));
        }
    }
    // A registered default is handed out as it is, not decoded.
    return GetDefault(key, QByteArray()).toByteArray();
}

std::shared_ptr<SmartFolderItemQOZ> GetPrefsSmartFileValue(const QString& key)
{
    if (!HasInitialized())
        return nullptr;
    const QByteArray xml = GetPrefsBinaryValue(key);
    if (xml.isEmpty())
        return nullptr;
    return SmartFolderItemQOZ::Create(QString::fromUtf8(xml));
}

FolderItem GetPrefsFileValue(const QString& key)
{
    const std::shared_ptr<SmartFolderItemQOZ> ref = GetPrefsSmartFileValue(key);
    return ref ? ref->GetFile() : FolderItem();
}

// ---- scalar setters ----

void SetPrefsValue(const QString& key, const QString& value)
{
    if (value.isEmpty())
        removeScalar(key);
    else
        writeScalar(key, SettingsValue::Text, value);
}

void SetPrefsValue(const QString& key, const char* value)
{
    SetPrefsValue(key, QString::fromUtf8(value));
}

void SetPrefsValue(const QString& key, bool value, bool remove)
{
    if (remove)
        removeScalar(key);
    else
        writeScalar(key, SettingsValue::Boolean, value);
}

void SetPrefsValue(const QString& key, double value, bool remove)
{
    if (remove) {
        removeScalar(key);
        return;
    }
    QString text;
    if (std::floor(value) == value && value >= -2147483648.0 && value <= 2147483648.0)
        text = QString::number(static_cast<qint64>(value));
    else
        text = XMLCoding::NumberToStoredText(value);
    writeScalar(key, SettingsValue::Text, text);
}

void SetPrefsValue(const QString& key, int value, bool remove)
{
    SetPrefsValue(key, static_cast<double>(value), remove);
}

void SetPrefsValue(const QString& key, qint64 value, bool remove)
{
    if (remove) {
        removeScalar(key);
        return;
    }
    // Exact for every 64-bit value, which a double is not.
    writeScalar(key, SettingsValue::Text, QString::number(value));
}

void SetPrefsValue(const QString& key, const QDateTime& value)
{
    if (!value.isValid())
        removeScalar(key);
    else
        writeScalar(key, SettingsValue::Text, ExtensionDate::ISO8601TimeStampQOZ(value));
}

void SetPrefsValue(const QString& key, const QColor& value, bool remove)
{
    if (remove)
        removeScalar(key);
    else
        writeScalar(key, SettingsValue::Int32,
                    static_cast<qint32>(CalcGlobalsMBS::Color2IntegerMBS(value)));
}

void SetPrefsBinaryValue(const QString& key, const QByteArray& data)
{
    if (data.isEmpty())
        removeScalar(key);
    else
        writeScalar(key, SettingsValue::Text, QString::fromLatin1(XMLCoding::EncodingToURL(data)));
}

void SetPrefsValue(const QString& key, const FolderItem& file)
{
    if (file.isNull() || !file.exists()) {
        SetPrefsBinaryValue(key, QByteArray());
        return;
    }
    const std::shared_ptr<SmartFolderItemQOZ> ref = SmartFolderItemQOZ::Create(file);
    SetPrefsBinaryValue(key, ref ? ref->GetXML().toUtf8() : QByteArray());
}

// ---- dictionary settings ----

bool PlDictAppendToRegItem(const Dictionary& dictionary, SettingsKey& parent, const QString& name)
{
    SettingsKey& key = parent.addSubKey(name);
    for (qsizetype i = 0; i < dictionary.count(); ++i) {
        const QString entry = dictionary.keyAt(i).toString();
        const QVariant value = dictionary.valueAt(i);
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::SChar:
        case QMetaType::UChar:
            key.setValue(entry, SettingsValue::Int32, value.toInt());
            continue;
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
            key.setValue(entry, SettingsValue::Int64, value.toLongLong());
            continue;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
                key.setValue(entry, SettingsValue::Int64, value.toLongLong());
            else
                key.setValue(entry, SettingsValue::Text, QString::number(value.toULongLong()));
            continue;
        case QMetaType::Float:
        case QMetaType::Double:
            key.setValue(entry, SettingsValue::Double, value.toDouble());
            continue;
        case QMetaType::QString:
            key.setValue(entry, SettingsValue::Text, value.toString());
            continue;
        case QMetaType::QByteArray:
            key.setValue(entry, SettingsValue::Binary, value.toByteArray());
            continue;
        case QMetaType::Bool:
            key.setValue(entry, SettingsValue::Boolean, value.toBool());
            continue;
        default:
            break;
        }
        if (Dictionary::isDictionary(value)) {
            if (!PlDictAppendToRegItem(Dictionary::fromVariant(value), key, entry))
                return false;
            continue;
        }
        qint64 type = 0;
        QVariantList items;
        if (arrayOf(value, type, items)) {
            if (!appendArray(value, key, entry))
                return false;
            continue;
        }
        key.setValue(entry, SettingsValue::Text, variantAsText(value));
    }
    return true;
}

Dictionary PlDictFromRegItem(const SettingsKey& key)
{
    Dictionary d;
    for (qsizetype i = 0; i < key.valueCount(); ++i) {
        QVariant entry;
        if (entryFromValue(key.valueNameAt(i), key.valueAt(i), entry))
            d.insert(key.valueNameAt(i), entry);
    }
    for (qsizetype i = 0; i < key.subKeyCount(); ++i) {
        const SettingsKey& sub = key.subKeyAt(i);
        const QList<const SettingsKey*> elements = subKeysInNumericOrder(sub);
        const bool isArray = !elements.isEmpty() && elements.first()->name() == QLatin1String("0");
        if (!isArray) {
            if (!sub.isEmpty())
                d.insert(sub.name(), QVariant::fromValue(PlDictFromRegItem(sub)));
            continue;
        }
        qint64 type = TypeObject;
        if (const SettingsValue* zuvi = sub.value(kZuviType))
            type = static_cast<qint64>(valueAsNumber(*zuvi));
        d.insert(sub.name(), typedArray(elements, type));
    }
    return d;
}

void SetPrefsDictionaryValue(const QString& key, const std::optional<Dictionary>& dictionary)
{
    SettingsStore& store = *Store();
    if (!dictionary) {
        store.deleteEntry(ApplicationKeyPath(), key);
        return;
    }
    // The new tree is built whole before it replaces the old one: a dictionary that cannot be
    // stored leaves the setting as it was.
    SettingsKey holder;
    if (!PlDictAppendToRegItem(*dictionary, holder, key))
        return;
    store.replaceSubKey(ApplicationKeyPath(), holder.subKeyAt(0));
}

std::optional<Dictionary> GetPrefsDictionaryValue(const QString& key)
{
    const auto fallback = [&]() -> std::optional<Dictionary> {
        const QVariant d = GetDefault(key, QVariant());
        if (Dictionary::isDictionary(d))
            return Dictionary::fromVariant(d);
        return std::nullopt;
    };
    if (!HasInitialized())
        return fallback();
    const QString path = key.isEmpty() ? ApplicationKeyPath() : ApplicationKeyPath() + QLatin1Char('\\') + key;
    const std::optional<SettingsKey> stored = Store()->readKey(path);
    if (!stored)
        return fallback();
    return PlDictFromRegItem(*stored);
}

void SetPrefsDictionariesValue(const QString& key, const std::optional<QList<Dictionary>>& dictionaries)
{
    if (!dictionaries)
        return;
    SettingsStore& store = *Store();
    if (dictionaries->isEmpty()) {
        store.deleteEntry(ApplicationKeyPath(), key);
        return;
    }
    SettingsKey list(key);
    for (qsizetype i = 0; i < dictionaries->size(); ++i) {
        if (!PlDictAppendToRegItem(dictionaries->at(i), list, QString::number(i)))
            return;
    }
    store.replaceSubKey(ApplicationKeyPath(), list);
}

QList<Dictionary> GetPrefsDictionariesValue(const QString& key, const QString& domain)
{
    const auto fallback = [&]() {
        const QVariant d = GetDefault(key, QVariant());
        QList<Dictionary> out;
        if (d.metaType() == QMetaType::fromType<QList<Dictionary>>())
            return d.value<QList<Dictionary>>();
        for (const QVariant& item : d.toList()) {
            if (Dictionary::isDictionary(item))
                out.append(Dictionary::fromVariant(item));
        }
        return out;
    };
    if (!HasInitialized())
        return fallback();
    const std::optional<SettingsKey> stored = Store()->readKey(domainKeyPath(domain) + QLatin1Char('\\') + key);
    if (!stored)
        return fallback();
    return PlDictsFromRegItem(*stored);
}

QList<Dictionary> PlDictsFromRegItem(const SettingsKey& list)
{
    QList<Dictionary> out;
    for (const SettingsKey* sub : subKeysInNumericOrder(list))
        out.append(PlDictFromRegItem(*sub));
    return out;
}

void SetPrefsValue(const QString& key, const QStringList& values)
{
    Dictionary d;
    d.insert(QStringLiteral("values"), values);
    SetPrefsDictionaryValue(key, d);
}

QStringList GetPrefsStrArrayValue(const QString& key)
{
    if (!HasInitialized())
        return GetPrefsDefaultValue_StringArray(key);
    const std::optional<Dictionary> d = GetPrefsDictionaryValue(key);
    if (!d)
        return GetPrefsDefaultValue_StringArray(key);
    const QVariant values = d->value(QStringLiteral("values"));
    if (values.metaType() == QMetaType::fromType<QStringList>())
        return UniversalExtension::CloneArrayStringQOZ(values.toStringList());
    if (values.metaType() == QMetaType::fromType<QVariantList>()) {
        QStringList out;
        for (const QVariant& item : values.toList()) {
            if (item.typeId() == QMetaType::QString)
                out.append(item.toString());
        }
        return out;
    }
    return {};
}

QString PlDictToNativeStr(const Dictionary& dictionary)
{
    try {
        return XMLExtension::AsXMLStringQOZ(dictionary);
    } catch (const XMLError& e) {
        qCWarning(lcStackhaven).noquote() << QStringLiteral("Settings could not be written as XML: ") + e.Message;
        return QString();
    }
}

} // namespace CorePreferences
