#pragma once

#include "WindowQOZ.h"

#include <QPointer>

class ApplicationIconCanvas;
class QLabel;
class QPushButton;
class wndLibrary;

// The question asked when the user removes a built-in collection that can only be hidden: hide it
// instead? The window only asks. The opener puts the collection's name into the headline, shows the
// window modally over the library window and reads HasAgreed once it has closed.
class wndHideCollection : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndHideCollection(QWidget* parent = nullptr);

    // The library window the prompt belongs to; set by the opener.
    QPointer<wndLibrary> wParent;
    // True once the user chose "Hide Collection"; false for Cancel or any other way of closing.
    bool HasAgreed = false;

    ApplicationIconCanvas* cvsAppIcon() const { return mAppIcon; }
    QLabel* lblBigInfo() const { return mBigInfo; }
    QLabel* lblSmallInfo() const { return mSmallInfo; }
    QPushButton* btnHideCollection() const { return mHide; }
    QPushButton* btnCancel() const { return mCancel; }

    void btnHideCollection_Action();
    void btnCancel_Action();

    // The headline as designed; "^0" stands for the collection's name.
    static QString HeadlineTemplate();

    // Asks over library with the filled headline; true when the user agreed to hide.
    static bool Ask(wndLibrary& library, const QString& headline);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ApplicationIconCanvas* mAppIcon = nullptr;
    QLabel* mBigInfo = nullptr;
    QLabel* mSmallInfo = nullptr;
    QPushButton* mHide = nullptr;
    QPushButton* mCancel = nullptr;
};
