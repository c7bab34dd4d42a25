#include "HTMLViewerQOZ.h"

#include "CoreBasicUI.h"
#include "FolderItemExtension.h"
#include "GlobalMethods.h"
#include "Logging.h"
#include "URLOpenerQOZ.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringView>
#include <QUrl>

#include <vector>

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Elements that never hold content.
bool isVoidElement(QStringView name)
{
    static const char* const names[] = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                                        "meta", "param", "source", "track", "wbr", "basefont", "frame", "isindex"};
    for (const char* n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Elements whose end tag may be left out: the parser closes them itself, so an unclosed one is no
// deeper nesting (a page of "<p>" without "</p>" is flat). Tables hold their cells at a fixed depth.
bool isSelfClosingByParser(QStringView name)
{
    static const char* const names[] = {"p", "li", "dt", "dd", "tr", "td", "th", "option", "thead", "tbody",
                                        "tfoot", "colgroup", "caption", "html", "head", "body"};
    for (const char* n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

HTMLViewerQOZ::HTMLViewerQOZ(QWidget* parent)
    : QTextBrowser(parent)
{
    // Links leave the viewer: web and mail addresses go to the system's handler, nothing else.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (URLOpenerQOZ::IsAllowedScheme(url))
            URLOpenerQOZ::OpenURLQOZ(url);
    });
}

HTMLViewerQOZ::~HTMLViewerQOZ()
{
    for (qsizetype i = xLoadTempPages.size() - 1; i >= 0; --i) {
        const FolderItem& page = xLoadTempPages.at(i);
        if (page.isNull() || !page.exists())
            continue;
        if (page.remove() != 0)
            qCWarning(lcStackhaven).noquote()
                << QStringLiteral("Failed to delete temporary HTML file at: ") + page.nativePath();
    }
    xLoadTempPages.clear();
}

void HTMLViewerQOZ::LoadTemporaryPageQOZ(const QString& html)
{
    if (!IsWithinLayoutBoundsQOZ(html)) {
        SetBoundedHtmlQOZ(this, html);
        return;
    }
    const QString lineEnd = QStringLiteral("\n");
    const FolderItem page = FolderItemExtension::GetTempFolderItemQOZ(false, QStringLiteral(".html"));
    if (page.isNull()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("Could not load temporary HTML page because a temporary item could not be "
                                              "allocated on the startup disk.")
                                   + lineEnd + lineEnd
                                   + QStringLiteral("Please ensure you have permission to write to this disk."),
                               false, true, false, nullptr);
        return;
    }
    if (!FolderItemExtension::SaveInfoToFileQOZ(page, html, true))
        return;
    if (!page.exists()) {
        CoreBasicUI::MsgBoxQOZ(
            QStringLiteral("Failed to find temporary HTML page after it was written to the disk.") + lineEnd + lineEnd
                + QStringLiteral("The temporary file may have been deleted before it could be read, or you may have "
                                 "not had permission to create this file in the computer's temporary folder."),
            false, true, false, nullptr);
        return;
    }
    setSource(QUrl::fromLocalFile(page.nativePath()), QTextDocument::HtmlResource);
    xLoadTempPages.append(page);
}

bool HTMLViewerQOZ::IsWithinLayoutBoundsQOZ(const QString& html)
{
    if (html.size() > kMaxLaidOutHtmlChars)
        return false;
    // A tag scan, not a parser: it only needs to see how deep the elements go.
    std::vector<QStringView> open;
    int tables = 0;
    const QStringView text(html);
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const qsizetype lt = text.indexOf(u'<', i);
        if (lt < 0 || lt + 1 >= size)
            break;
        if (text.mid(lt, 4) == QLatin1String("<!--")) {
            const qsizetype end = text.indexOf(QLatin1String("-->"), lt + 4);
            if (end < 0)
                break;
            i = end + 3;
            continue;
        }
        const bool closing = text.at(lt + 1) == u'/';
        qsizetype nameStart = lt + (closing ? 2 : 1);
        if (nameStart >= size || !isAsciiLetter(text.at(nameStart))) {
            i = lt + 1; // "<" as text, "<!DOCTYPE", "<?xml"
            continue;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < size && (text.at(nameEnd).isLetterOrNumber() || text.at(nameEnd) == u'-'))
            ++nameEnd;
        const QStringView name = text.mid(nameStart, nameEnd - nameStart);
        const qsizetype gt = text.indexOf(u'>', nameEnd);
        if (gt < 0)
            break;
        i = gt + 1;
        const bool table = name.compare(QLatin1String("table"), Qt::CaseInsensitive) == 0;
        if (closing) {
            // Close the nearest open element of that name, and whatever was left open inside it.
            for (auto it = open.rbegin(); it != open.rend(); ++it) {
                if (it->compare(name, Qt::CaseInsensitive) == 0) {
                    const auto first = std::next(it).base();
                    for (auto dropped = first; dropped != open.end(); ++dropped)
                        if (dropped->compare(QLatin1String("table"), Qt::CaseInsensitive) == 0)
                            --tables;
                    open.erase(first, open.end());
                    break;
                }
            }
            continue;
        }
        if (isVoidElement(name) || text.at(gt - 1) == u'/' || (!table && isSelfClosingByParser(name)))
            continue;
        // Raw text: nothing inside a script or style element is markup.
        if (name.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0) {
            const QString endTag = QStringLiteral("</") + name.toString();
            const qsizetype end = text.indexOf(endTag, i, Qt::CaseInsensitive);
            if (end < 0)
                break;
            i = end;
            continue;
        }
        open.push_back(name);
        if (table && ++tables > kMaxTableDepth)
            return false;
        if (open.size() > size_t(kMaxElementDepth))
            return false;
    }
    return true;
}

QString HTMLViewerQOZ::PlainTextExcerptQOZ(const QString& html)
{
    // Only the start is made text: the excerpt is short, and the whole of a huge page is not read.
    QString source = html.left(kMaxPlainTextChars * 16);
    // What the page's head, scripts and styles hold is not text of the page.
    static const QRegularExpression hidden(QStringLiteral("<(head|title|style|script)\\b[^>]*>.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    source.remove(hidden);
    // Blocks end lines, as they would in the laid-out page.
    static const QRegularExpression blockEnd(QStringLiteral("</(p|div|li|tr|h[1-6]|table|ul|ol|pre|blockquote)\\s*>"),
                                             QRegularExpression::CaseInsensitiveOption);
    source.replace(blockEnd, QStringLiteral("<br>"));
    QString text = GlobalMethods::HTMLToTextQOZ(source).trimmed();
    static const QRegularExpression blankLines(QStringLiteral("\\n\\s*\\n(\\s*\\n)+"));
    text.replace(blankLines, QStringLiteral("\n\n"));
    if (text.size() > kMaxPlainTextChars || html.size() > kMaxPlainTextChars * 16) {
        text.truncate(kMaxPlainTextChars);
        text += QChar(0x2026);
    }
    return text;
}

bool HTMLViewerQOZ::SetBoundedHtmlQOZ(QTextBrowser* browser, const QString& html)
{
    if (!browser)
        return false;
    if (IsWithinLayoutBoundsQOZ(html)) {
        browser->setHtml(html);
        return true;
    }
    qCWarning(lcStackhaven).noquote() << QStringLiteral("An HTML page of %1 characters is too large or too deeply nested "
                                                        "to lay out; it is shown as plain text.")
                                             .arg(html.size());
    browser->setPlainText(PlainTextExcerptQOZ(html));
    return false;
}

QVariant HTMLViewerQOZ::loadResource(int type, const QUrl& name)
{
    const FolderItem item = name.isLocalFile() ? FolderItem::fromNativePath(name.toLocalFile()) : FolderItem();
    const FolderItem temporary = FolderItem::temporaryFolder();
    if (type == QTextDocument::HtmlResource && !item.isNull() && !temporary.isNull()
        && item.parent() == temporary && item.name().startsWith(QLatin1String("QOZTemp-"))) {
        QFile file(item.nativePath());
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll());
        return QVariant();
    }
    return QTextBrowser::loadResource(type, name);
}
