#include "ColumnDef.h"

ColumnDef::ColumnDef(const QString& name, const QString& type) : Name(name), DataType(type)
{
}

ColumnDef::ColumnDef(const QString& definition)
{
    const qsizetype blank = definition.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        Name = definition;
    } else {
        Name = definition.left(blank);
        DataType = definition.mid(blank + 1);
    }
    mOriginalName = Name;
}
