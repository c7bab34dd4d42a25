#include "wndMsgBoxSheet.h"

#include "ccMsgBox.h"
#include "MsgBoxWindowSetup.h"

wndMsgBoxSheet::wndMsgBoxSheet(QWidget* parent)
    : WindowQOZ(parent, FrameSheet)
    , m_content(new ccMsgBox(this))
{
    MsgBoxWindowSetup::Prepare(this, m_content, /*closeBox=*/false);
}

