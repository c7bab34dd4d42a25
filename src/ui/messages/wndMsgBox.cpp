#include "wndMsgBox.h"

#include "ccMsgBox.h"
#include "MsgBoxWindowSetup.h"

wndMsgBox::wndMsgBox(QWidget* parent)
    : WindowQOZ(parent, FrameDocument)
    , m_content(new ccMsgBox(this))
{
    MsgBoxWindowSetup::Prepare(this, m_content, /*closeBox=*/true);
}

void wndMsgBox::Activate()
{
    // Redraw the whole box for its new activation look.
    update();
}

