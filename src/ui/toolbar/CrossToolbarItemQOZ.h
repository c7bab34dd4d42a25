#pragma once

#include "PictureQOZ.h"

#include <QString>
#include <QVariant>

// The description of one toolbar button. Windows build a list of these, hand it to
// CrossToolbarQOZ::CreateToolbar and keep sharing the descriptions with the toolbar.
// Styles are the toolbar-button styles: 0 push button, 1 separator, 2 toggle button, 3 drop-down
// menu button, 5 fixed space, 6 flexible space.
class CrossToolbarItemQOZ
{
public:
    enum Styles : qint64 { PushButton = 0, Separator = 1, ToggleButton = 2, DropDownMenu = 3, FixedSpace = 5,
                           FlexibleSpace = 6 };

    CrossToolbarItemQOZ(const QString& identifier, const QString& caption, const QVariant& tag,
                        const PictureQOZ& icon, qint64 style, bool enabled, bool pressed);
    CrossToolbarItemQOZ(const QString& identifier, const QString& caption, const QVariant& tag,
                        const PictureQOZ& icon, const PictureQOZ& selectedIcon, qint64 style, bool enabled,
                        bool pressed);

    QString Identifier;
    QVariant Tag;
    QString Caption;
    bool Enabled = false;
    qint64 Style = 0;
    PictureQOZ Icon; // a null pair: no icon
    bool Pressed = false;
    PictureQOZ SelectedIcon; // shown while highlighted; a null pair: none
    bool Highlighted = false;
};
