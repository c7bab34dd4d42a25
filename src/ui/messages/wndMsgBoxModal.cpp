#include "wndMsgBoxModal.h"

#include "ccMsgBox.h"
#include "MsgBoxWindowSetup.h"

wndMsgBoxModal::wndMsgBoxModal(QWidget* parent)
    : WindowQOZ(parent, FrameMovableModal)
    , m_content(new ccMsgBox(this))
{
    MsgBoxWindowSetup::Prepare(this, m_content, /*closeBox=*/false);
}

