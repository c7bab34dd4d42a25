#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace TestSupport {

// The page's first shown, enabled control that takes the focus by Tab and is no push button (a
// focused push button takes Return itself); null where it has none.
inline QWidget* FirstKeyControl(QWidget* page)
{
    for (QWidget* control : page->findChildren<QWidget*>()) {
        if (control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)
            && !qobject_cast<QPushButton*>(control))
            return control;
    }
    return nullptr;
}

// Gives the keyboard focus to the control, or to no control where it is the window itself;
// whether the focus is there within the time given.
inline bool FocusOn(QWidget* target, QWidget* window, int timeoutMs = 5000)
{
    if (target == window) {
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        return QTest::qWaitFor([] { return !QApplication::focusWidget(); }, timeoutMs);
    }
    target->setFocus(Qt::TabFocusReason);
    return QTest::qWaitFor([target] { return QApplication::focusWidget() == target; }, timeoutMs);
}

// Types the keys over all of the focused field's text, as after Ctrl+A; with leave, Tab then takes
// the focus on. Whether the focus left the field within the time given, where it was to.
inline bool TypeOver(QWidget* field, const QString& keys, bool leave, int timeoutMs = 5000)
{
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, keys);
    if (!leave)
        return true;
    QTest::keyClick(field, Qt::Key_Tab);
    return QTest::qWaitFor([field] { return QApplication::focusWidget() != field; }, timeoutMs);
}

// Types the keys into the field one by one, "T" standing for Tab (from one date segment to the next).
inline void TypeWithTabs(QWidget* field, const QString& keys)
{
    for (const QChar c : keys) {
        if (c == QLatin1Char('T'))
            QTest::keyClick(field, Qt::Key_Tab);
        else
            QTest::keyClicks(field, QString(c));
    }
}

// Presses Qt::Key_Return, or Qt::Key_Enter as the keypad sends it.
inline void PressReturnKey(QWidget* target, int key)
{
    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
}

} // namespace TestSupport
