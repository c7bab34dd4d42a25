#pragma once

#include <QString>

class ccMsgBox;

// The window side of the program's message boxes (CoreBasicUI::MsgBoxQOZ lives in the core layer).
class QWidget;

namespace CoreBasicUI {

// Installs the presenter that shows every message in a message-box window. The application calls
// it once at start-up.
void InstallMsgBoxWindowsQOZ();

// The question an editor window asks when it closes with unsaved changes, as a sheet on the window:
// 0 Save, 1 Don't Save, 2 Cancel (also for any other way the question is left).
int AskSaveChangesQOZ(QWidget* window);

// Fills a message box's content with the message and sizes its window to the text, capped at the
// height of the screen's available area (the detail then scrolls).
void MsgBoxQOZ_Setup(ccMsgBox* pane, const QString& text, bool quotesToDouble);

} // namespace CoreBasicUI
