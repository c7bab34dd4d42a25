#include "CrossToolbarItemQOZ.h"

CrossToolbarItemQOZ::CrossToolbarItemQOZ(const QString& identifier, const QString& caption, const QVariant& tag,
                                         const PictureQOZ& icon, qint64 style, bool enabled, bool pressed)
    : Identifier(identifier)
    , Tag(tag)
    , Caption(caption)
    , Enabled(enabled)
    , Style(style)
    , Icon(icon)
    , Pressed(pressed)
{
}

CrossToolbarItemQOZ::CrossToolbarItemQOZ(const QString& identifier, const QString& caption, const QVariant& tag,
                                         const PictureQOZ& icon, const PictureQOZ& selectedIcon, qint64 style,
                                         bool enabled, bool pressed)
    : CrossToolbarItemQOZ(identifier, caption, tag, icon, style, enabled, pressed)
{
    SelectedIcon = selectedIcon;
}
