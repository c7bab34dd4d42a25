#pragma once

#include "WindowQOZ.h"

class ccMsgBox;

// A message box shown modally on its own: a movable modal dialog without a close box.
class wndMsgBoxModal : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndMsgBoxModal(QWidget* parent = nullptr);

    ccMsgBox* ctnMsgBox() const { return m_content; }

private:
    ccMsgBox* m_content;
};
