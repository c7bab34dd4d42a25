#include "SearcherHelpers.h"

#include "CredentialStore.h"
#include "CorePreferences.h"

#include <QUrl>

namespace SearcherHelpers {

QString MakeQueryStringIntoQuotedString(const QString& text)
{
    QString quoted = text;
    if (!quoted.startsWith(QLatin1Char('"')))
        quoted.prepend(QLatin1Char('"'));
    // The quote just put in front of an empty text also counts as the closing one.
    if (!quoted.endsWith(QLatin1Char('"')))
        quoted.append(QLatin1Char('"'));
    return quoted;
}

QString JoinQueryPairs(const QStringList& keys, const QStringList& values)
{
    QStringList pairs;
    pairs.reserve(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i)
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(keys.at(i)) + '='
                                     + QUrl::toPercentEncoding(values.value(i)));
    return pairs.join(QLatin1Char('&'));
}

KeyReader SettingsKeyReader()
{
    return [](const QString& settingName) {
        const QString entered = CredentialStore::Read(settingName);
        return entered.isEmpty() ? CorePreferences::GetPrefsStrValue(settingName) : entered;
    };
}

QString ServiceAddress(const QString& settingName, const QString& fallback)
{
    QString address = CorePreferences::GetPrefsStrValue(settingName).trimmed();
    if (address.isEmpty())
        address = fallback;
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

bool IsSuccessStatus(qint64 status)
{
    return status >= 200 && status <= 299;
}

QString StatusErrorMessage(qint64 status)
{
    return QStringLiteral("The service answered with the HTTP status %1.").arg(status);
}

QString WithoutSecret(const QString& text, const QString& secret)
{
    if (secret.size() < 4)
        return text;
    QString clean = text;
    clean.replace(secret, QStringLiteral("(key)"), Qt::CaseInsensitive);
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
    if (encoded != secret)
        clean.replace(encoded, QStringLiteral("(key)"), Qt::CaseInsensitive);
    return clean;
}


} // namespace SearcherHelpers
