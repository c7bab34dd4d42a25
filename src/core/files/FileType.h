#pragma once

#include <QString>

// A kind of file offered in open and save dialogs. Extensions holds one or more extensions
// separated by ";", each with or without a leading "."; empty for a type that stands for any file
// (its Name is "special/any"). The codes and identifiers are carried for platforms that use them.
struct FileType
{
    FileType() = default;
    FileType(const QString& name, const QString& extensions)
        : Name(name),
          Extensions(extensions)
    {
    }

    QString Name;
    QString Extensions;
    QString MacType;    // four-character type code
    QString MacCreator; // four-character creator code
    QString MIMEType;
    QString ConformsTo; // identifier of the type it conforms to
    QString UTI;        // uniform type identifier
    bool Imported = true;

    // True for the type that matches every file.
    bool MatchesAnyFile() const { return Name == QLatin1String("special/any"); }
};
