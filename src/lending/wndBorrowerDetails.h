#pragma once

#include "AnchoredControlsQOZ.h"
#include "LendingHostLink.h"
#include "LibraryContents.h"
#include "PictureWellHost.h"
#include "WindowQOZ.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolBar;
class TextAreaUndo;
class TextFieldUndo;
class UtilityButtonBar;
class ccBorrowRecordList;
class LendingHost;
class ProductImageCanvasQOZ;

// The borrower editor: one borrower on two pages, Details (name, e-mail, phone, address, notes,
// picture) and History (credits, fees owed, amount due, the borrower's loans). It works on a copy
// of the borrower (xBorrowerCopy); Save hands a copy of that to the library, so what the editor
// holds afterwards is never the library's own borrower.
class wndBorrowerDetails : public WindowQOZ, public PictureWellHost
{
    Q_OBJECT

public:
    explicit wndBorrowerDetails(QWidget* parent = nullptr);
    ~wndBorrowerDetails() override;

    // ---- opening, finding, closing ----
    // An editor of host on workingCopy; isNew: a borrower not yet in the library, selected in
    // host's check-out windows once it is saved.
    static wndBorrowerDetails* OpenBorrowerEditor(LendingHost& host, const LibraryContents::BorrowerPtr& workingCopy,
                                                  bool isNew);
    // Shows host's open editor of that borrower again; false when none is open.
    static bool BringBorrowerEditorForward(LendingHost& host, const QString& borrowerUID);
    // Closes host's editors of these borrowers (IDs in upper case) without asking.
    static void CloseBorrowerEditors(LendingHost& host, const QSet<QString>& borrowerKeys);
    static QList<wndBorrowerDetails*> OpenWindows(const LendingHost* host = nullptr);
    static void ReloadAll();

    LendingHost* wParent() const;
    void SetParent(LendingHost* host);
    LibraryContents::BorrowerPtr xBorrowerCopy;
    bool IfNewSelectInConfirmWindow = false;
    bool assigningValues = false;
    // Closing drops the edits without asking.
    bool doNotSave = false;

    bool Changed() const { return isWindowModified(); }
    // Marks the editor changed or not; the menus follow at once, so that Ctrl+S works on the
    // first edit.
    void SetChanged(bool changed);

    // ---- loading, saving, totals ----
    void PrepareWindow();
    void ReloadBorrowedItems();
    void UpdateTotals();
    // Stores the editor's fields in the library's borrower. The credits are not copied over the
    // library's: the user's edit of them (the field's amount less the amount last loaded) is
    // added to the library's current credits, so that a credit made elsewhere meanwhile (a fee
    // paid at a return) is kept.
    void SaveItem();
    void UpdateTitle();
    // Shows page 0 (Details) or 1 (History), the window sized to it.
    void ChangeTitle(qint64 page, bool animate, bool flag);
    qint64 CurrentPageQOZ() const;
    // The host of the picture well cvsIcon: a picture placed there (PictureWellHost::
    // HandlePasteImage) goes into xBorrowerCopy unscaled and marks the editor changed.
    ProductImageCanvasQOZ* PictureWellQOZ() const override;
    QImage PictureWellRecordPictureQOZ() const override;
    bool PictureWellHasRecordPictureQOZ() const override;

    // The question asked when a changed editor closes; tests install their own.
    enum class SaveQuestionAnswer { Save, DontSave, Cancel };
    using SaveQuestionPresenter = std::function<SaveQuestionAnswer(wndBorrowerDetails* editor)>;
    static SaveQuestionPresenter SetSaveQuestionPresenter(SaveQuestionPresenter presenter);

    bool HandleMenuActionQOZ(const QString& itemName) override;

    // ---- controls ----
    QStackedWidget* panMain() const { return mPages; }
    QLabel* lblSmallInfo(qint64 index) const { return mLabels.value(index); }
    TextFieldUndo* txtFirstName() const { return mFields.value(QStringLiteral("txtFirstName")); }
    TextFieldUndo* txtLastName() const { return mFields.value(QStringLiteral("txtLastName")); }
    TextFieldUndo* txtEMail() const { return mFields.value(QStringLiteral("txtEMail")); }
    TextFieldUndo* txtPhone() const { return mFields.value(QStringLiteral("txtPhone")); }
    TextFieldUndo* txtAddressLine1() const { return mFields.value(QStringLiteral("txtAddressLine1")); }
    TextFieldUndo* txtAddressLine2() const { return mFields.value(QStringLiteral("txtAddressLine2")); }
    TextFieldUndo* txtCity() const { return mFields.value(QStringLiteral("txtCity")); }
    TextFieldUndo* txtState() const { return mFields.value(QStringLiteral("txtState")); }
    TextFieldUndo* txtZip() const { return mFields.value(QStringLiteral("txtZip")); }
    TextFieldUndo* txtCountry() const { return mFields.value(QStringLiteral("txtCountry")); }
    TextFieldUndo* txtTotalCredits() const { return mFields.value(QStringLiteral("txtTotalCredits")); }
    TextAreaUndo* txtNotes() const { return mNotes; }
    QLabel* lblTotalFees() const { return mTotalFees; }
    QLabel* lblTotalDue() const { return mTotalDue; }
    QCheckBox* chkShowReturned() const { return mShowReturned; }
    QCheckBox* chkShowMissingItems() const { return mShowMissing; }
    ccBorrowRecordList* thisBorrowerBorrowedList() const { return mLoans; }
    ProductImageCanvasQOZ* cvsIcon() const { return mIcon; }
    QPushButton* btnABImport() const { return mABImport; }
    QAction* toolbarButton(qint64 page) const { return page == 0 ? mDetailsAction : mHistoryAction; }

protected:
    bool CancelClose(bool appQuitting) override;
    void Close() override;
    void EnableMenuItems() override;
    void resizeEvent(QResizeEvent* event) override;
    bool PictureWellLoadingQOZ() const override;
    void PictureWellStoreQOZ(const QImage& picture) override;

private:
    void createControls();
    void fieldChanged();
    // Shows the library's current credits of the borrower when the user has not edited the field
    // since they were last loaded; the editor is not marked changed by it, and the field's undo
    // history begins again at the amount shown.
    void takeLibraryCredits();
    // Shows an amount in the credits field without marking anything changed.
    void showCredits(double amount);
    QWidget* pageWidget(qint64 page) const;

    LendingHostLink mHostLink;
    AnchoredControlsQOZ mAnchors;
    QWidget* mContent = nullptr;
    QStackedWidget* mPages = nullptr;
    QToolBar* mToolbar = nullptr;
    QAction* mDetailsAction = nullptr;
    QAction* mHistoryAction = nullptr;
    QHash<qint64, QLabel*> mLabels;
    QHash<QString, TextFieldUndo*> mFields;
    TextAreaUndo* mNotes = nullptr;
    QLabel* mTotalFees = nullptr;
    QLabel* mTotalDue = nullptr;
    QCheckBox* mShowReturned = nullptr;
    QCheckBox* mShowMissing = nullptr;
    ccBorrowRecordList* mLoans = nullptr;
    ProductImageCanvasQOZ* mIcon = nullptr;
    QPushButton* mABImport = nullptr;
    UtilityButtonBar* mIconBar = nullptr;
    UtilityButtonBar* mIconPick = nullptr;
    UtilityButtonBar* mIconRemove = nullptr;
    // The credits as last loaded from (or saved to) the library, and whether the user has edited
    // the credits field since.
    double mLoadedCredits = 0;
    bool mCreditsEdited = false;
};
