#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QPair>
#include <QPen>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class LibraryContents;
class QTextLayout;
class TK3Record;

// Where a print is drawn: the page graphics of a printer, or a picture in tests and previews.
class PrintTarget
{
public:
    virtual ~PrintTarget() = default;
    // The painter of the current page; the page after NewPage may come with another one.
    virtual QPainter& Graphics() = 0;
    // The usable page, in the graphics' units.
    virtual qint64 PageWidth() const = 0;
    virtual qint64 PageHeight() const = 0;
    // Ends the current page and begins the next.
    virtual void NewPage() = 0;
    // Whether nothing more drawn is wanted (the printer failed, or the pages wanted are done):
    // the layout may stop where it stands.
    virtual bool Done() const { return false; }
    // Whether what is drawn on the current page is kept: a page laid out only to learn where the
    // next begins takes the places of things, not their drawing.
    virtual bool Keeps() const { return true; }

    // What was drawn where; tests and previews look at it.
    enum class Element { Picture, HeaderBar, HeaderText, Label, Text, Stars, Barcode };
    virtual void Placed(Element element, const QRect& frame, const QString& text)
    {
        Q_UNUSED(element) Q_UNUSED(frame) Q_UNUSED(text)
    }
};

// One text style of the printout, as the print window's style controls hold it.
struct PrintTextStyle {
    QString fontName = QStringLiteral("Arial");
    double size = 12;
    QColor color = Qt::black;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct PrintOptions {
    PrintTextStyle header;
    PrintTextStyle field;
    QColor headerBackground = QColor(204, 204, 204);
    bool includePicture = true;
    bool hugePicture = false;
    bool oneItemPerPage = true;
    // The checked fields in list order: key and the kind it applies to (-1 for every kind).
    QList<QPair<QString, qint64>> fields;
};

// Lays the items out one block after the other, page after page: the item's picture, a header bar
// with its name, its labelled field values (ratings as stars, UPC and EAN codes with their
// barcode). A page is begun only when something is drawn on it, so no print ends or starts with
// an empty page.
class PrintComposer
{
public:
    // Scales: the printer's resolution over 72 dots per inch, across and down.
    PrintComposer(PrintTarget& target, const PrintOptions& options, double horizontalScale, double verticalScale,
                  const LibraryContents* library);

    struct Place;
    // Lays the item out; from a place inside it that a page break noted, it goes on from there as
    // the layout went on once, drawing nothing before that place.
    void PrintItem(const TK3Record& item, const Place* from = nullptr);
    // Moves to the top of the next page when needed more units do not fit below y; true when it
    // did.
    bool PrintAdvance(qint64 needed);

    qint64 LeftMargin() const { return mLeftMargin; }
    qint64 LineGap() const { return mLineGap; }
    qint64 ItemGap() const { return mItemGap; }
    qint64 LabelGap() const { return mLabelGap; }
    qint64 Y() const { return mY; }
    // Pages drawn on so far.
    qint64 PagesUsed() const { return mPagesUsed; }
    // Whether the page being laid out is full: whatever is drawn next begins the next page.
    bool BreakPending() const { return mBreakPending; }

    // Where the layout stands between two items, and the drawing settings it goes on with: a
    // layout restored to it lays the next items out as they were laid out from there.
    struct State {
        qint64 y = 0;
        bool pageHasContent = false;
        bool breakPending = false;
        qint64 pagesUsed = 0;
        QFont font;
        QPen pen;
        QBrush brush;
        QPainter::RenderHints hints;
    };
    State TakeState();
    // Goes on from a state taken between two items, with the target on the page it was taken on.
    void RestoreState(const State& state);

    // Where a page begins: the element of an item drawn first on it, and the layout's state just
    // before, with the break waiting. A page that begins at an item's picture or header bar is
    // noted as at the item's start.
    struct Place {
        enum class At { ItemStart, Label, Row, Barcode };
        At at = At::ItemStart;
        // The field, by its place in the options' fields.
        qsizetype field = 0;
        // The line of the value the row belongs to, by where it begins in the value's text, and
        // the row of that line's layout.
        qsizetype lineStart = 0;
        int row = 0;
        // The item's text left edge and its value column.
        qint64 x = 0;
        qint64 valueColumn = 0;
        State state;
    };
    // Called as a waiting break is about to begin the next page, with where the layout stands.
    void OnPageBreak(std::function<void(const Place& place)> noted) { mPageBreak = std::move(noted); }

    // Lays the long lines out as other's layout did lately, without laying them out again, and
    // takes the value of the field a page begins in from it: the layouts of one print that take
    // an item up again share them.
    void ShareLayoutsOf(const PrintComposer& other)
    {
        mWrapped = other.mWrapped;
        mSharedValue = other.mSharedValue;
    }

    void ApplyHeaderStyle();
    void ApplyFieldStyle();

private:
    void ApplyStyle(const PrintTextStyle& style);
    // The item's picture and header bar, and the label column: the item's text left edge and its
    // value column.
    void PrintItemStart(const TK3Record& item, qint64& x, qint64& valueColumn);
    // Gives the painter of the page the drawing settings another page's painter had.
    static void CarryDrawing(QPainter& to, const QFont& font, const QPen& pen, const QBrush& brush,
                             QPainter::RenderHints hints);
    // Called before anything is drawn: begins the page a break asked for, and gives the painter
    // to draw with.
    QPainter& Drawing();
    // The line laid out at the width with the current font on the current page's device; a long
    // line laid out lately at the same is laid out once.
    std::shared_ptr<const QTextLayout> Wrapped(const QString& line, qint64 wrapWidth);

    // The value of the item's field at the place, the one the print read lately when it is that.
    QString ValueAt(const TK3Record& item, qsizetype field);

    struct WrappedLines;
    struct SharedValue;

    PrintTarget& mTarget;
    PrintOptions mOptions;
    const LibraryContents* mLibrary;
    double mHScale;
    double mVScale;
    qint64 mLeftMargin;
    qint64 mLineGap;
    qint64 mItemGap;
    qint64 mLabelGap;
    qint64 mY = 0;
    qint64 mPictureBottom = 0;
    bool mPageHasContent = false;
    bool mBreakPending = false;
    qint64 mPagesUsed = 0;
    std::shared_ptr<WrappedLines> mWrapped;
    std::shared_ptr<SharedValue> mSharedValue;
    std::function<void(const Place&)> mPageBreak;
    // Where the layout stands in the item being laid out, for the note of a page break.
    const TK3Record* mItem = nullptr;
    QString mFieldValue;
    Place mPlace;
};
