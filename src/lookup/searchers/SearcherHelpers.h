#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Small helpers shared by the web searchers of the online lookup.
namespace SearcherHelpers {

// The most hits one answer adds where the request asks for no count: an answer of hundreds of
// thousands of tiny entries would otherwise freeze the lookup and fill memory with them.
constexpr qsizetype kMostHitsPerAnswer = 100;

// The text with a double quote put in front unless it begins with one, and one put behind unless
// it ends with one. Quotes inside are left alone; an empty text becomes a single double quote.
QString MakeQueryStringIntoQuotedString(const QString& text);

// "key=value&key=value" from parallel lists, each key and value percent-encoded as a URL
// component. Keys without a value at their position get an empty value.
QString JoinQueryPairs(const QStringList& keys, const QStringList& values);

// Reads the access key of a service by the name of its setting ("WebFinderOMDBKey", ...). The
// default reader answers a key the user entered, kept in the credential store under the setting's
// name, and otherwise the settings value (or its registered default). Tests hand in their own.
using KeyReader = std::function<QString(const QString& settingName)>;
KeyReader SettingsKeyReader();

// The base address (scheme and host) of a service: the named text setting, or fallback when the
// setting holds nothing. A trailing "/" is dropped so paths can be appended.
QString ServiceAddress(const QString& settingName, const QString& fallback);

// True for an HTTP status of the 2xx family.
bool IsSuccessStatus(qint64 status);
// The message for an answer with any other status: it names the status only, never the address.
QString StatusErrorMessage(qint64 status);

// A text from outside (a service's error message) with every occurrence of the secret replaced, so
// it can be shown or logged.
QString WithoutSecret(const QString& text, const QString& secret);

} // namespace SearcherHelpers
