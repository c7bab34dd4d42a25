#pragma once

#include <QString>
#include <QStringList>

// Filling placeholders into the program's fixed interface texts.
namespace GlobalLocalization {

// Replaces every "^N" of the text by values[N]. The text is read once from left to right: at each
// "^" the longest run of digits that names an existing value is used ("^10" is value 10 when there
// are eleven values or more, else value 1 followed by "0"), and inserted values are never searched
// for placeholders again. A placeholder without a value stays as it is.
QString LocalizeQOZ(const QString& text, const QStringList& values = {});

} // namespace GlobalLocalization
