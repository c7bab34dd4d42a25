#pragma once

#include "WindowQOZ.h"

class ccMsgBox;

// A free-standing message box that does not block; it has a close box.
class wndMsgBox : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndMsgBox(QWidget* parent = nullptr);

    ccMsgBox* ctnMsgBox() const { return m_content; }

protected:
    void Activate() override;

private:
    ccMsgBox* m_content;
};
