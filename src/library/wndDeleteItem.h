#pragma once

#include "WindowQOZ.h"

#include <QPointer>

class ApplicationIconCanvas;
class QLabel;
class QPushButton;
class wndLibrary;

// The question before items are deleted from a library window: move them to the Trash, only take
// them out of the viewed collection, or cancel; in the Trash, whether to empty it. The window only
// records the button chosen in iDeleteMode and closes; its opener acts on the answer.
class wndDeleteItem : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndDeleteItem(QWidget* parent = nullptr);

    // The library window that asks; set by the opener.
    QPointer<wndLibrary> wParent;
    // 0 cancel (also any other way of closing), 1 remove from the collection only, 2 the right-hand
    // button (move to the Trash, or empty the Trash).
    qint64 iDeleteMode = 0;

    ApplicationIconCanvas* cvsAppIcon() const { return mAppIcon; }
    QLabel* lblBigInfo() const { return mBigInfo; }
    QLabel* lblSmallInfo() const { return mSmallInfo; }
    QPushButton* btnCancel() const { return mCancel; }
    QPushButton* btnRemoveFromCollectionOnly() const { return mRemoveOnly; }
    QPushButton* btnDelete() const { return mDelete; }

    void btnDelete_Action();
    void btnRemoveFromCollectionOnly_Action();
    void btnCancel_Action();

    // Asks the library window's question in a new dialog shown modally within it and answers the
    // button chosen (see iDeleteMode). An empty detail or caption keeps the dialog's own text.
    static qint64 Ask(wndLibrary& window, const QString& headline, const QString& detail,
                      bool showRemoveFromCollectionOnly, const QString& deleteCaption);
    // Shows a filled dialog and returns once it has closed; tests install their own (the default
    // shows it modally within its library window).
    using Presenter = std::function<void(wndDeleteItem* dialog)>;
    static Presenter SetPresenter(Presenter presenter);

private:
    ApplicationIconCanvas* mAppIcon = nullptr;
    QLabel* mBigInfo = nullptr;
    QLabel* mSmallInfo = nullptr;
    QPushButton* mCancel = nullptr;
    QPushButton* mRemoveOnly = nullptr;
    QPushButton* mDelete = nullptr;
};
