#include "ExportHTMLTemplateFileParts.h"

ExportHTMLTemplateFileParts::ExportHTMLTemplateFileParts(const QString& text)
{
    static const QString opening = QStringLiteral("[ITEM]");
    static const QString closing = QStringLiteral("[/ITEM]");
    const qsizetype b = text.indexOf(opening, 0, Qt::CaseInsensitive);
    const qsizetype a = text.indexOf(closing, 0, Qt::CaseInsensitive);
    if (b < 0 || a < 0) {
        // Validation keeps such a text from a run; it is all head.
        Header = text;
        return;
    }
    Header = text.left(b);
    // A closing tag before the opening one leaves the block empty.
    if (a >= b + opening.size())
        Body = text.mid(b + opening.size(), a - b - opening.size());
    Footer = text.mid(a + closing.size());
}
