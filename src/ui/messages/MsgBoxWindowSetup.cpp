#include "MsgBoxWindowSetup.h"

#include "WindowQOZ.h"
#include "ccMsgBox.h"

namespace MsgBoxWindowSetup {

void Prepare(WindowQOZ* window, ccMsgBox* content, bool closeBox)
{
    Qt::WindowFlags flags = (window->Frame() == WindowQOZ::FrameDocument ? Qt::Window : Qt::Dialog)
        | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox)
        flags |= Qt::WindowCloseButtonHint;
    window->setWindowFlags(flags);
    window->setWindowTitle(QString());
    window->IncludeInWindowMenu = false;
    window->setMinimumSize(64, 64);
    window->setMaximumSize(32000, 32000);
    window->setCentralWidget(content);
    window->resize(ccMsgBox::kDesignWidth, ccMsgBox::kDesignHeight);
}

} // namespace MsgBoxWindowSetup
