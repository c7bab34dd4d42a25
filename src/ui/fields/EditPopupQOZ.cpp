#include "EditPopupQOZ.h"

#include "ExtensionMenu.h"
#include "SpeechQOZ.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

void EditPopupQOZ::Fill(QMenu* base, const Target& target)
{
    const bool mayEdit = target.PopupMayEditQOZ();
    const bool password = target.PopupPasswordQOZ();
    const QString text = target.PopupTextQOZ();
    const qsizetype selected = target.PopupSelectedTextQOZ().size();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    const bool speech = SpeechQOZ::Available();
    using ExtensionMenu::AppendQOZ;
    if (target.PopupShowsUndoQOZ())
        AppendQOZ(base, QStringLiteral("Undo"), QStringLiteral("Undo"), target.PopupCanUndoQOZ());
    ExtensionMenu::AddSeparatorQOZ(base);
    AppendQOZ(base, QStringLiteral("Cut"), QStringLiteral("Cut"), mayEdit && selected > 0 && !password);
    AppendQOZ(base, QStringLiteral("Copy"), QStringLiteral("Copy"), selected > 0 && !password);
    AppendQOZ(base, QStringLiteral("Paste"), QStringLiteral("Paste"), mayEdit && clip && clip->hasText());
    AppendQOZ(base, QStringLiteral("Delete"), QStringLiteral("Delete"), mayEdit && selected > 0);
    ExtensionMenu::AddSeparatorQOZ(base);
    AppendQOZ(base, QStringLiteral("Select All"), QStringLiteral("Select All"),
              selected != text.size() && !text.isEmpty());
    ExtensionMenu::AddSeparatorQOZ(base);
    QMenu* speechMenu = base->addMenu(QStringLiteral("Speech"));
    AppendQOZ(speechMenu, QStringLiteral("Start Speaking"), QStringLiteral("Start Speaking"),
              speech && !text.isEmpty() && !password);
    AppendQOZ(speechMenu, QStringLiteral("Stop Speaking"), QStringLiteral("Stop Speaking"), speech);
}

void EditPopupQOZ::Show(Target& target, QWidget* owner, const QPoint& globalPosition)
{
    QMenu menu(owner);
    Fill(&menu, target);
    // The platform may report a focus change for the menu's window meanwhile, which moves the
    // selection; the menu acts on the one shown when it opened.
    const QString shown = target.PopupTextQOZ();
    const auto [start, length] = target.PopupSelectionQOZ();
    QAction* chosen = menu.exec(globalPosition);
    if (target.PopupTextQOZ() == shown)
        target.PopupSetSelectionQOZ(start, length);
    if (chosen)
        Handle(target, chosen->data().toString());
}

void EditPopupQOZ::Handle(Target& target, const QString& tag)
{
    QClipboard* clipboard = QApplication::clipboard();
    const bool mayEdit = target.PopupMayEditQOZ();
    const bool password = target.PopupPasswordQOZ();
    const QString selected = target.PopupSelectedTextQOZ();
    if (tag == QLatin1String("Undo")) {
        target.PopupUndoQOZ();
    } else if (tag == QLatin1String("Cut")) {
        if (mayEdit && !password && !selected.isEmpty()) {
            clipboard->setText(selected);
            target.PopupReplaceSelectionQOZ(QString());
        }
    } else if (tag == QLatin1String("Copy")) {
        if (!password && !selected.isEmpty())
            clipboard->setText(selected);
    } else if (tag == QLatin1String("Paste")) {
        if (mayEdit)
            target.PopupPasteQOZ(clipboard->text());
    } else if (tag == QLatin1String("Delete")) {
        if (mayEdit)
            target.PopupReplaceSelectionQOZ(QString());
    } else if (tag == QLatin1String("Select All")) {
        target.PopupSelectAllQOZ();
    } else if (tag == QLatin1String("Start Speaking")) {
        if (!password)
            target.PopupSpeakQOZ();
    } else if (tag == QLatin1String("Stop Speaking")) {
        SpeechQOZ::Speak(QStringLiteral(" "));
    }
}
