#pragma once

#include "LibraryContents.h"
#include "TK3CollectionCondition.h"
#include "WindowQOZ.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class PopupMenuQOZ;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class SidebarListbox;
class SidebarListboxGraphics;
class TextFieldUndo;
class UtilityButtonBar;
class wndLibrary;

Q_DECLARE_METATYPE(std::shared_ptr<TK3CollectionCondition>)

// The editor of one smart collection: its name, whether an item must match any or all of its
// rules, and the rules themselves (field, operator, match value). The rules are edited as copies
// held by the rows of lstConditions; only OK writes them, with the name and the match rule, into
// the collection (the library window's own object) and refreshes the library window. Cancel writes
// nothing.
class wndSmartCollection : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndSmartCollection(QWidget* parent = nullptr);
    ~wndSmartCollection() override;

    QPointer<wndLibrary> wParent;
    LibraryContents::CollectionPtr xCollectionRef;

    // Fills the controls from xCollectionRef; once, before the window is shown.
    void PrepareWindow();
    void btnOK_Action();
    void btnCancel_Action();

    // Appends a rule (a copy of the first selected row's with no match value, else "Title
    // contains"), and starts editing its match value.
    void AddNewCondition();
    void RemoveSelectedConditions();

    // The list's handlers.
    void lstConditions_Change();
    void lstConditions_CellAction(qint64 row, qint64 column);
    bool lstConditions_KeyDown(const QString& key);
    bool lstConditions_MouseDown(qint64 x, qint64 y, qint64 xInCell, qint64 row, qint64 column);
    bool lstConditions_CellBackgroundPaint(SidebarListboxGraphics& g, qint64 row, qint64 column);

    // The rule of a row (the row's own copy), or none.
    std::shared_ptr<TK3CollectionCondition> RowCondition(qint64 row) const;

    // The match value stored for a typed text, by the field's value type: "Yes"/"No" for a
    // Boolean field; for a date-time field a year alone as typed ("2021"), any other date as an
    // SQL date-time, nothing for no date; for a number field compared by "greater than" or "less
    // than" the number read as the locale writes it, in C form ("12,5" under German settings gives
    // "12.5"); the text otherwise. settled, when given, tells whether the value was read into the
    // field's stored form (false: kept as typed, as a text method compares it).
    static QString NormalisedMatchValue(const QString& dataProvider, const QString& typed, qint64 method,
                                        bool* settled = nullptr);
    // What an empty match cell shows for a field of that key.
    static QString MatchHint(const QString& dataProvider);

    // Opens the editor on a collection of a library window, as a sheet of it.
    static wndSmartCollection* Open(wndLibrary& library, const LibraryContents::CollectionPtr& collection);

    // Pops a menu up at a screen point and answers the chosen entry; tests install their own.
    static std::function<QAction*(QMenu* menu, const QPoint& at)>& PopUpMenuQOZ();

    TextFieldUndo* txtName() const { return mName; }
    PopupMenuQOZ* popMatchRule() const { return mMatchRule; }
    SidebarListbox* lstConditions() const { return mConditions; }
    UtilityButtonBar* btnBarAdd() const { return mBarAdd; }
    UtilityButtonBar* btnBarRemove() const { return mBarRemove; }
    QPushButton* btnOK() const { return mOK; }
    QPushButton* btnCancel() const { return mCancel; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addConditionRow(const std::shared_ptr<TK3CollectionCondition>& condition);
    // Puts a row's match value, typed and still held as typed, into the stored form that its field
    // and method of now ask for; a value already in its stored form is left alone.
    void settleTypedValue(qint64 row);
    bool typedValueAt(qint64 row);
    void setTypedValueAt(qint64 row, bool typed);
    void placeControls();

    QList<QLabel*> mLabels;
    PopupMenuQOZ* mMatchRule = nullptr;
    QPushButton* mCancel = nullptr;
    QPushButton* mOK = nullptr;
    SidebarListbox* mConditions = nullptr;
    UtilityButtonBar* mBarRemove = nullptr;
    UtilityButtonBar* mBarAdd = nullptr;
    UtilityButtonBar* mBarSpacer = nullptr;
    TextFieldUndo* mName = nullptr;
    QFrame* mSeparator = nullptr;
};
