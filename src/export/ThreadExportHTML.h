#pragma once

#include "ExportHTMLTemplate.h"
#include "LibraryContents.h"
#include "ThreadQOZ.h"

#include "FolderItem.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class ExportHTMLTemplateFile;
class TK3Record;

// Writes a web gallery: copies the template folder to the destination, takes its page templates
// out of the copy, writes the star pictures, two pictures per item, one page per item, paged index
// pages per item kind and the main page "index.html", each filled through the template's tags.
//
// The thread works on a snapshot made at the start (copies of the items, loans and borrowers in a
// library of its own). It removes an existing destination only when the pane confirmed that, and
// never a destination that is, holds or lies inside the template folder.
class ThreadExportHTML : public ThreadQOZ
{
    Q_OBJECT

public:
    explicit ThreadExportHTML(QObject* parent = nullptr);
    ~ThreadExportHTML() override;

    // What the run keeps of one item: its page, its pictures and its kind's page template.
    struct ItemPageEntry {
        bool hasregularimage = false;
        qint64 regularwidth = 0;
        qint64 regularheight = 0;
        bool haslargeimage = false;
        qint64 largewidth = 0;
        qint64 largeheight = 0;
        LibraryContents::ItemPtr itemref;
        QString pagename;
        const ExportHTMLTemplateFile* templateforpage = nullptr;
    };
    // Items per kind (RecordType): only kinds with items have a key.
    using KindCounts = QHash<qint64, qint64>;

    // Inputs, set before start().
    FolderItem DestinationFile;
    // The user agreed that whatever is at DestinationFile may be replaced (or nothing is there).
    bool ReplaceExistingDestination = false;
    std::shared_ptr<const ExportHTMLTemplate> xTemplate;
    qint64 MaxItemsPerPage = 0;
    QString DatabaseName;
    // The items, in page order: copies held by Snapshot.
    QList<LibraryContents::ItemPtr> xItemRefs;
    std::unique_ptr<LibraryContents> Snapshot;

    // Copies items, and every loan and borrower of library, into Snapshot and xItemRefs.
    void TakeSnapshot(const LibraryContents& library, const QList<LibraryContents::ItemPtr>& items);

    // The kind's name in lower case without blanks ("videogame"); empty for no kind.
    static QString RecordType2SmallEnglish(qint64 kind);
    // The text with every block of that name resolved by the flag, as if block after block were cut
    // out of the whole text: the first opening tag with the first closing tag after it, the branch
    // the flag chooses kept. A name with a bracket in it is no block name: the text stays as it is.
    static QString ParseConditionalStatement(const QString& text, const QString& name, bool flag);
    // The text with its page tags replaced and its conditional blocks resolved.
    QString ParseMainFields(const QString& text, qint64 page, qint64 totalPages, qint64 kind, const KindCounts& counts,
                            bool isIndex) const;
    // The text with its item tags filled from the item and its entry.
    QString ParseItemFields(const TK3Record& item, const QString& text, const ItemPageEntry& entry) const;
    // A part of a page template (a page head, item block or tail, or a whole page) with its tags
    // found once, to be filled for many items and pages.
    struct PreparedPart {
        struct Piece {
            qsizetype begin = 0;
            qsizetype end = 0;
            int tag = -1;   // plain text, a block's opening or closing tag, [ELSE], a page or an item tag
            int group = -1; // page and item tags: the piece of the part's first tag with that key
        };
        QString text;
        // Whether every "[" of the text has its "]" before the next "[": only then are the pieces
        // used; otherwise the part is filled by the passes over its text.
        bool bracketsPairUp = false;
        QList<Piece> pieces;
        quint32 blocks = 0; // the blocks with both tags among the pieces, one bit per block
    };
    static PreparedPart PreparePart(const QString& text);
    // Appends the part filled as the passes over its text fill it: with an item, its item tags
    // (before the page tags and blocks with itemTagsFirst, as in an item block, else after them),
    // and the page tags and blocks.
    void FillPart(QString& out, const PreparedPart& part, const TK3Record* item, const ItemPageEntry* entry,
                  bool itemTagsFirst, qint64 page, qint64 totalPages, qint64 kind, const KindCounts& counts,
                  bool isIndex) const;
    // Renders an item's regular and large pictures for its kind's page template and records them
    // in the entry; a picture the template has no tag for comes back null.
    static void ParsePageImages(const TK3Record& item, const ExportHTMLTemplateFile& page, QImage& regular,
                                QImage& large, ItemPageEntry& entry);

    // A text value as the tags insert it: encoded for HTML, "[" too, so that it can never be read
    // as a tag or block of the template; with lineBreaks its line ends become "<br>".
    static QString EncodeInsertedText(const QString& value, bool lineBreaks);
    // The base name of an item's picture files: the ID when it is a plain name (letters, digits
    // and hyphens), otherwise a name made from it that cannot leave the picture folders.
    static QString ItemImageBaseName(const QString& uniqueID);
    // The file name of the star picture a rating shows: the gallery holds one for each half step
    // from 0 to 5 ("star0.png", "star05.png" ... "star5.png"), and any other rating shows the
    // nearest of them.
    static QString StarPictureName(double rating);
    // The page as it is written, in UTF-8: a charset that a <meta> of it declares (its charset
    // attribute, or the charset of a Content-Type http-equiv) names UTF-8, whatever the template
    // declared; all else, and a page that declares UTF-8 or nothing, stays as it is.
    static QString DeclaringUTF8(const QString& page);
    // Whether the destination is the template folder, lies inside it or holds it.
    static bool DestinationOverlapsTemplate(const FolderItem& destination, const FolderItem& templateFolder);
    // The text of that refusal.
    static QString OverlapMessage();

protected:
    void Run() override;

private:
    void CleanupEarly();
    bool fail(const QString& message);
    bool setUp(KindCounts& counts);
    // What the run keeps of an item between its pictures and its pages: a few numbers, as a
    // gallery may hold a hundred thousand items. Its page is its place in its kind's list.
    struct PageItem {
        qsizetype index = 0; // in xItemRefs
        qint32 regularWidth = 0;
        qint32 regularHeight = 0;
        qint32 largeWidth = 0;
        qint32 largeHeight = 0;
        bool hasRegular = false;
        bool hasLarge = false;
    };
    using PageItems = std::map<qint64, std::vector<PageItem>>;
    ItemPageEntry pageEntry(qint64 kind, qsizetype number, const PageItem& item) const;
    bool writeItemPictures(PageItems& entries, qsizetype& entryCount, const KindCounts& counts);
    bool writeItemPages(const PageItems& entries, qsizetype entryCount,
                        const KindCounts& counts);
    bool writeIndexPages(const PageItems& entries, const KindCounts& counts);
    bool savePage(const FolderItem& file, const QString& text, QString& detail) const;
    QString mainTagValue(const QString& key, qint64 page, qint64 totalPages, qint64 kind, bool isIndex) const;
    std::optional<QString> itemTagValue(const TK3Record& item, const QString& key, const ItemPageEntry& entry) const;
    bool mStopped = false;
};
