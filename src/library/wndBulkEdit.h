#pragma once

#include "WindowQOZ.h"

#include <QDateTime>
#include <QPointer>
#include <QVariant>

#include <memory>

class AnchoredControlsQOZ;
class PopupMenuQOZ;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class SidebarListbox;
class SidebarListboxGraphics;
class TK3Record;
class UtilityButtonBar;
class wndLibrary;

// "Bulk Edit": a list of field changes (one row per field and its new value) and, optionally, a new
// item kind, written by Change into every item that was selected in the library window when the
// dialog opened. Nothing reaches the library before Change; the dialog keeps the items themselves,
// never a copy of them.
//
// Each row's value cell is made for the field's kind of value: a date row for every date field, a
// number row for every number field, a check box for a yes/no field, a text row for text. A row
// that holds no value (a date row without a date, an empty number row, a picture or file link)
// applies nothing, so it never empties a field of every selected item by accident. Nor does a
// number row whose number its field cannot hold (a rating outside 0 to 5, a sale status other than
// 0, 1 or 2).
class wndBulkEdit : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndBulkEdit(QWidget* parent = nullptr);
    ~wndBulkEdit() override;

    // The library window whose selected items Change writes to; set before the dialog is shown.
    QPointer<wndLibrary> wParent;
    // Keeps the items selected in wParent now, in their order and without borrowers, as the ones
    // Change writes to. Other windows may change the library while the dialog stands, and each
    // such change rebuilds the view under it, which may leave another selection or none: Change
    // never reads the selection again. Open calls it just before the dialog is shown.
    void KeepSelectedItems();

    QLabel* lblBigInfo(int index) const { return index == 0 ? mInfoTop : mInfoList; }
    QCheckBox* chkChangeItemType() const { return mChangeType; }
    PopupMenuQOZ* popNewType() const { return mNewType; }
    QFrame* sepMain() const { return mSeparator; }
    SidebarListbox* lstChanges() const { return mChanges; }
    UtilityButtonBar* btnBarAdd() const { return mBarAdd; }
    UtilityButtonBar* btnBarEdit() const { return mBarEdit; }
    UtilityButtonBar* btnBarRemove() const { return mBarRemove; }
    UtilityButtonBar* btnBarSpacer() const { return mBarSpacer; }
    QPushButton* btnCancel() const { return mCancel; }
    QPushButton* btnChange() const { return mChange; }

    // Fills the kind pop-up (Book first and chosen).
    void ConfigureControls();

    // Adds a change row for the field (also one already listed) and selects it.
    void AddChangeRow(const QString& key);
    // The kind of value cell a field's row gets: 2/3/4/5 number, 8 text, 38 date, 11 check box,
    // anything else a plain row that takes no value.
    static qint64 RowTypeForField(const QString& key);
    // Normalises a row's value once its edit ended (number and date rows).
    void lstChanges_CellAction(qint64 row, qint64 column);
    // The value a row applies; an invalid QVariant for a row that holds none.
    QVariant RowValue(qint64 row);
    // A date row's text read as a date: a bare four-digit number is that year's 1 January, any
    // other bare number no date, everything else as stored time stamps are read. Invalid for none.
    static QDateTime ParseDateRowText(const QString& text);

    void btnBarAdd_Action(qint64 x, qint64 y);
    void btnBarEdit_Action();
    void btnBarRemove_Action();
    void btnChange_Action();
    bool lstChanges_KeyDown(const QString& key);
    void lstChanges_Change();
    void lstChanges_DoubleClick();

    // Pops a menu up at a screen point and answers the chosen entry; tests replace it.
    std::function<QAction*(QMenu* menu, const QPoint& position)> PopUpMenuQOZ;

    // Opens a new dialog for the library window, as Item > Bulk Edit... does.
    static wndBulkEdit* Open(wndLibrary& library);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool cellBackgroundPaint(SidebarListboxGraphics& g, qint64 row, qint64 column);

    QLabel* mInfoTop = nullptr;
    QCheckBox* mChangeType = nullptr;
    PopupMenuQOZ* mNewType = nullptr;
    QFrame* mSeparator = nullptr;
    QLabel* mInfoList = nullptr;
    SidebarListbox* mChanges = nullptr;
    UtilityButtonBar* mBarAdd = nullptr;
    UtilityButtonBar* mBarEdit = nullptr;
    UtilityButtonBar* mBarRemove = nullptr;
    UtilityButtonBar* mBarSpacer = nullptr;
    QPushButton* mCancel = nullptr;
    QPushButton* mChange = nullptr;
    AnchoredControlsQOZ* mAnchors = nullptr;
    // The items Change writes to (KeepSelectedItems).
    QList<std::shared_ptr<TK3Record>> mItems;
};
