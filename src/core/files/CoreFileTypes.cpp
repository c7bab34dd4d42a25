#include "CoreFileTypes.h"

#include "FileType.h"

#include <memory>

namespace {

struct Types {
    std::unique_ptr<FileType> tkDatabase;
    std::unique_ptr<FileType> everyFile;
    std::unique_ptr<FileType> stackhaven3Database;
};

Types& types()
{
    static Types t;
    return t;
}

std::unique_ptr<FileType> make(const QString& name, const QString& extensions, const QString& typeCode,
                               const QString& uti)
{
    auto type = std::make_unique<FileType>();
    type->Name = name;
    type->Extensions = extensions;
    type->MacType = typeCode;
    type->MacCreator = QString();
    type->MIMEType = QString();
    type->Imported = true;
    type->ConformsTo = QString();
    type->UTI = uti;
    return type;
}

} // namespace

namespace CoreFileTypes {

void _Initialize()
{
    Types& t = types();
    // Built once; a second call keeps the records callers already hold.
    if (t.stackhaven3Database)
        return;
    t.tkDatabase = make(QStringLiteral("Stackhaven 2 Database"), QStringLiteral(".skdb"), QStringLiteral("SKDB"),
                        QStringLiteral("com.quorvelsoft.stackhaven-database"));
    t.everyFile = make(QStringLiteral("special/any"), QString(), QString(), QStringLiteral("public.item"));
    t.stackhaven3Database = make(QStringLiteral("Stackhaven Database"), QStringLiteral(".tk3"), QStringLiteral("SKDB"),
                                 QStringLiteral("com.quorvelsoft.stackhaven-3-database"));
}

const FileType* TKDatabase()
{
    return types().tkDatabase.get();
}

const FileType* EveryFile()
{
    return types().everyFile.get();
}

const FileType* Stackhaven3Database()
{
    return types().stackhaven3Database.get();
}

} // namespace CoreFileTypes
