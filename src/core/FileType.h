#pragma once

#include <QString>

// A kind of file offered in open and save dialogs. Extensions holds one or more extensions
// separated by ";", each with or without a leading ".".
struct FileType
{
    QString Name;
    QString Extensions;
};
