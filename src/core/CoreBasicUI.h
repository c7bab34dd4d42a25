#pragma once

#include <QString>

#include <functional>

class QWidget;

// Program-wide interface operations. The message box itself is drawn by the window layer, which
// installs a presenter; layers below it only call MsgBoxQOZ.
namespace CoreBasicUI {

// One message, split into its bold headline and its detail.
struct MsgBoxMessage {
    QString headline;
    QString detail;
    bool modal = true;
    bool asSheet = false;
    QWidget* parent = nullptr;
};

using MsgBoxPresenter = std::function<void(const MsgBoxMessage&)>;

// Installs the presenter that shows every message box and returns the one it replaces. Without a
// presenter, messages go to the debug log. Tests install one that records the messages.
MsgBoxPresenter SetMsgBoxPresenter(MsgBoxPresenter presenter);

// Splits a message at its first empty line: the text before is the headline, the rest the detail.
// Line ends are normalised first; with quotesToDouble every apostrophe becomes a double quote.
MsgBoxMessage SplitMessageQOZ(const QString& text, bool quotesToDouble);

// Shows a message that needs no answer: a headline, an empty line, then the detail or advice.
void MsgBoxQOZ(const QString& text, bool quotesToDouble = false, bool modal = true, bool asSheet = false,
               QWidget* parent = nullptr);

// Shows the whole text as one message with an OK button and no headline taken from it: the form
// of a report whose first paragraph is no headline (a parse report). Line ends are normalised.
void MsgBoxWholeTextQOZ(const QString& text);

// The program's drawn buttons never take keyboard focus.
bool ButtonsAcceptFocus();

} // namespace CoreBasicUI
