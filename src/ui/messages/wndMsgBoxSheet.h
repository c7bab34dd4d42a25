#pragma once

#include "WindowQOZ.h"

class ccMsgBox;

// A message box attached to a parent window, modal to that window only; no close box.
class wndMsgBoxSheet : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndMsgBoxSheet(QWidget* parent = nullptr);

    ccMsgBox* ctnMsgBox() const { return m_content; }

private:
    ccMsgBox* m_content;
};
