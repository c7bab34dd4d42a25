#pragma once

#include <QString>

// A kind page template's text cut at its item block: the page head before "[item]", the block
// itself and the page tail after "[/item]", the tags in none of them.
class ExportHTMLTemplateFileParts
{
public:
    explicit ExportHTMLTemplateFileParts(const QString& text);

    QString Header;
    QString Footer;
    QString Body;
};
