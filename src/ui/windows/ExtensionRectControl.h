#pragma once

#include <QString>

class QLabel;
class QWidget;

// Questions about a control.
namespace ExtensionRectControl {

// Whether the control's class, or a class it derives from, has the name className.
bool ControlClassMatchesQOZ(const QWidget* control, const QString& className);
// The height the label's text needs wrapped to the label's width in its font (size cut to whole points).
qint64 GetBestHeightQOZ(const QLabel* label);
// The width of the label's text on one line in its font, plus 8.
qint64 GetBestWidthQOZ(const QLabel* label);
// A dotted path naming the control for messages: the window's class, the containing controls, the control.
QString PathToControlQOZ(const QWidget* control);

} // namespace ExtensionRectControl
