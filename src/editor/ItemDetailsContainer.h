#pragma once

#include "ContainerQOZ.h"
#include "PictureWellHost.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <vector>

class ComboBoxUndo;
class QStackedWidget;
class TK3Record;
class wndItemDetails;

// The base of the item editor's kind panes. The editor knows its panes only through it: it
// prepares each pane once (suggestion lists, drop registration), loads it on every load of its
// working copy and commits it before every save, close attempt and e-mailing.
//
// Most panes are nothing but a table of controls: each row makes one control at its designed
// place and binds it to one field of the working copy by its data-provider key. The base makes
// the controls, fills them on load (values being assigned throughout, so no handler writes back),
// writes every change into the working copy at once and marks the editor changed, and fills the
// combo boxes' suggestion lists on prepare. A pane with more to do (custom fields, tracks)
// overrides the hooks.
class ItemDetailsContainer : public ContainerQOZ, public PictureWellHost
{
    Q_OBJECT

public:
    // What a row of a pane's table makes, and how the control is bound to its field.
    enum class ControlKind {
        Caption,     // a bold caption of the set "lblSmallInfo" (SmallSystem)
        Label,       // a plain label (the unit "minutes")
        Title,       // the 24-point title field: writes "Title" and retitles the editor
        Text,        // a single-line field writing its text
        WebLink,     // a single-line field whose Alt-click opens its text as a web address
        MailLink,    // a single-line field whose Alt-click writes a message to its text
        Digits,      // a single-line field of at most maxDigits digits writing an integer
        Area,        // a multi-line text area writing its text
        Combo,       // an editable combo box writing its text, suggestions from listKey
        ComboNumber, // an editable combo box writing the number its text begins with
        Date,        // a date field writing its date, or none
        DateIcon,    // the calendar button of the date field named in field
        Check,       // a check box writing whether it is ticked
        Rating,      // the stars: "RatingPersonal", shown also as text in lblMyRating
        RatingLabel, // lblMyRating
        Well,        // the picture well: the item's picture, through HandlePasteImage
        Separator,   // a horizontal rule
        Choice,      // a pop-up menu of the rows in text ("NTSC|PAL") writing the row chosen
    };
    struct ControlSpec {
        ControlKind kind;
        const char* name;
        int index; // the member's index in a control set; -1 for a plain control
        int x, y, width, height;
        int tab;                // tab index; controls that take no focus ignore it
        const char* text = "";  // caption, hint ("new book"), or rows of a Choice
        const char* field = ""; // data-provider key written; for a DateIcon the date field's name
        const char* list = "";  // auto-complete list key of a combo box
        int maxDigits = 0;      // Digits: at most this many digits
    };

    ItemDetailsContainer(QWidget* parent, const QString& className, int width, int height,
                         const std::vector<ControlSpec>& table);
    ~ItemDetailsContainer() override;

    // ---- the contract with the editor ----
    // Once per editor, after every pane is embedded: suggestion lists and drop registration.
    void PerformPrepareWindow();
    // Puts the working copy into the controls. Nothing is written back and Changed is untouched;
    // assigning_values is put back as it was, however the load ends.
    void PerformLoadValues();
    // Reports combo box texts not yet reported, then the pane's own save step; keepOpenEdits
    // as for wndItemDetails::EnsureTempItemEqualToGUI.
    void PeformManualSaveOperations(bool keepOpenEdits = false);
    // The editor that holds the pane (nullptr while the pane is not in one).
    wndItemDetails* wItemParent() const;

    // A pane is the host of its well (PictureWellHost::HandlePasteImage): a picture placed there
    // goes into the edited item (kept within 1024 x 1024) unless the editor is assigning values.
    ProductImageCanvasQOZ* PictureWellQOZ() const override;
    QImage PictureWellRecordPictureQOZ() const override;

    // ---- the editor's panes ----
    // Makes the panes of an item kind on the pages of tabMain (Basics on page 0, Details on page 1
    // under the separator that ends at detailsTop, the track list or cheats on page 7), in
    // embedding order. An editor of a kind that has no panes gets none.
    static QList<ItemDetailsContainer*> CreatePanesForKind(qint64 recordType, QStackedWidget* pages, int detailsTop);

    // The pane's class name ("ccBookBasics").
    QString ClassNameQOZ() const { return mClassName; }
    // Whether this is a kind's Basics pane (it has the title and the picture well).
    bool IsBasicsPane() const;
    // The control of that name (and set index); nullptr when the pane has none.
    QWidget* ControlNamedQOZ(const QString& name, qint64 index = -1) const;
    template <class T>
    T* ControlQOZ(const QString& name, qint64 index = -1) const
    {
        return qobject_cast<T*>(ControlNamedQOZ(name, index));
    }

    // Menu commands the pane serves while its editor is in front ("ItemClearItemArtwork" in a
    // Basics pane); true when handled.
    virtual bool HandleMenuActionQOZ(const QString& itemName);
    // Enables the menu items the pane serves.
    virtual void Event_EnableMenuItems();

    // Reads the integer a text begins with (an optional sign, digits, a fraction dropped toward
    // zero); 0 when it begins with no number. Values beyond 64 bits are held at the limit.
    static qint64 LeadingIntegerQOZ(const QString& text);

    // The field keys of the pane's suggestion lists.
    QStringList SuggestionFieldKeysQOZ() const;

protected:
    bool PictureWellLoadingQOZ() const override;
    void PictureWellStoreQOZ(const QImage& picture) override;
    // The pane's own parts of the three steps, run after the table's.
    virtual void PrepareWindow() {}
    virtual void LoadValues() {}
    virtual void ManualSaveOperations(bool keepOpenEdits) { Q_UNUSED(keepOpenEdits) }
    // The rule of every handler: false while the editor assigns values (or there is none).
    bool MayWriteQOZ() const;
    // Marks the editor changed.
    void MarkChangedQOZ();
    // Registers a control made by the pane itself under its name.
    void RegisterControlQOZ(QWidget* control, const QString& name, qint64 index = -1);
    // The debug-log markers of the preparation, written while debugging is on: before, ahead of
    // the suggestion lists, then afterEachList's markers one after each list is filled, in table
    // order.
    void SetPrepareMarkersQOZ(const QString& before, const QStringList& afterEachList);

private:
    struct Binding {
        ControlKind kind;
        QWidget* control;
        QString fieldKey;
        QString listKey;
    };
    void buildControls(const std::vector<ControlSpec>& table);
    void bindControl(const Binding& binding);
    void loadBinding(const Binding& binding, const TK3Record& item);
    void showRating(float rating);

    QString mClassName;
    QString mPrepareMarkerBefore;
    QStringList mPrepareMarkersAfterLists;
    std::vector<Binding> mBindings;
    QHash<QString, QPointer<QWidget>> mControls;
};
