#include "CoreBasicUIMsgBox.h"

#include "CoreBasicUI.h"
#include "WindowQOZ.h"
#include "ccMsgBox.h"
#include "wndMsgBox.h"
#include "wndMsgBoxModal.h"
#include "wndMsgBoxSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QThread>

namespace {

// The tallest the box may be: the available height of its screen less the window's title bar.
qint64 heightCapFor(WindowQOZ* window, QWidget* parent)
{
    const QList<ScreenInfoQOZ> screens = WindowQOZ::ScreensQOZ();
    if (screens.isEmpty())
        return 0;
    qint64 index = -1;
    if (parent)
        index = WindowQOZ::ScreenIndexForRectQOZ(parent->window()->geometry(), screens);
    if (index < 0 || index >= screens.size())
        index = 0;
    return std::max<qint64>(screens.at(index).Available.height() - window->GetWindowFrameHeight(), 0);
}

void fill(ccMsgBox* pane, const QString& headline, const QString& detail, QWidget* parent)
{
    auto* window = qobject_cast<WindowQOZ*>(pane->window());
    const qint64 cap = window ? heightCapFor(window, parent) : 0;
    const qint64 height = pane->FillQOZ(headline, detail, cap);
    if (window) {
        window->SetHeight(height);
        // Message boxes are not resizable.
        window->setFixedSize(ccMsgBox::kDesignWidth, static_cast<int>(height));
    }
}

void present(const CoreBasicUI::MsgBoxMessage& message)
{
    if (QThread::currentThread() != qApp->thread()) {
        // Windows live on the main thread only; a message from elsewhere is shown from there.
        QMetaObject::invokeMethod(qApp, [message] { present(message); }, Qt::QueuedConnection);
        return;
    }
    const bool sheet = message.asSheet && message.parent;
    if (message.modal && sheet) {
        auto* box = new wndMsgBoxSheet;
        fill(box->ctnMsgBox(), message.headline, message.detail, message.parent);
        QPointer<wndMsgBoxSheet> alive(box);
        box->ShowModalWithin(message.parent);
        if (alive)
            alive->deleteLater();
    } else if (message.modal) {
        auto* box = new wndMsgBoxModal;
        box->SetAnimationStyle(2);
        fill(box->ctnMsgBox(), message.headline, message.detail, nullptr);
        QPointer<wndMsgBoxModal> alive(box);
        box->ShowModal();
        if (alive)
            alive->deleteLater();
    } else if (sheet) {
        auto* box = new wndMsgBoxSheet;
        box->setAttribute(Qt::WA_DeleteOnClose);
        fill(box->ctnMsgBox(), message.headline, message.detail, message.parent);
        box->ShowWithin(message.parent, -1);
    } else {
        auto* box = new wndMsgBox;
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->SetAnimationStyle(2);
        fill(box->ctnMsgBox(), message.headline, message.detail, nullptr);
        box->Show(QString(), false);
    }
}

} // namespace

namespace CoreBasicUI {

void InstallMsgBoxWindowsQOZ()
{
    SetMsgBoxPresenter(present);
}

void MsgBoxQOZ_Setup(ccMsgBox* pane, const QString& text, bool quotesToDouble)
{
    if (!pane)
        return;
    const MsgBoxMessage message = SplitMessageQOZ(text, quotesToDouble);
    QWidget* window = pane->window();
    fill(pane, message.headline, message.detail, window ? window->parentWidget() : nullptr);
}

} // namespace CoreBasicUI

namespace CoreBasicUI {

int AskSaveChangesQOZ(QWidget* window)
{
    QMessageBox box(QMessageBox::Warning, window->windowTitle().remove(QStringLiteral("[*]")),
                    QStringLiteral("Do you want to save these changes before closing?"), QMessageBox::NoButton, window);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(QStringLiteral("If you don't save, your changes will be lost. "));
    box.setWindowModality(Qt::WindowModal);
    QAbstractButton* save = box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QAbstractButton* dontSave = box.addButton(QStringLiteral("&Don't Save"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(qobject_cast<QPushButton*>(save));
    box.exec();
    if (box.clickedButton() == save)
        return 0;
    if (box.clickedButton() == dontSave)
        return 1;
    return 2;
}

} // namespace CoreBasicUI
