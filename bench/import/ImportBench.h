#pragma once

#include "ImportHost.h"
#include "LibraryDocument.h"

#include <QString>

// What the import benches share.
namespace ImportBench {

// The library an import goes into: a document of its own, no window.
class Library : public ImportHost
{
public:
    LibraryDocument document;
    QWidget* ImportHostWindow() override { return nullptr; }
    LibraryDocument& ImportHostDocument() override { return document; }
    void ImportHostMassiveUpdate(bool, bool, bool) override {}
    void ImportHostSetContentsChanged(bool) override {}
};

// A cell of a CSV file, quoted.
inline QString csvField(QString value)
{
    value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

} // namespace ImportBench
