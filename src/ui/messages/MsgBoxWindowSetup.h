#pragma once

class ccMsgBox;
class WindowQOZ;

// What the three message-box windows share: their frame, size limits and content.
namespace MsgBoxWindowSetup {

void Prepare(WindowQOZ* window, ccMsgBox* content, bool closeBox);

} // namespace MsgBoxWindowSetup
