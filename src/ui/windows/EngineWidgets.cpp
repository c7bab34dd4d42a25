#include "EngineWidgets.h"

#include "CoreAutoComplete.h"
#include "DQXOverlayQOZ.h"
#include "Engine.h"
#include "Logging.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStringDecoder>
#include <QWidget>

namespace Engine {

namespace {

QPointer<DQXOverlayQOZ>& hudSlot()
{
    static QPointer<DQXOverlayQOZ> slot;
    return slot;
}

WebFinderFactory& webFinderFactory()
{
    static WebFinderFactory factory;
    return factory;
}

} // namespace

void ShowHUD(const QString& text)
{
    const QImage picture = MakeHUDPicture(text);
    QSize screenSize(0, 0);
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!screens.isEmpty())
        screenSize = screens.first()->geometry().size();
    // Centred on the main screen; a notice wider than the screen starts left of it.
    const qint64 left = qint64(screenSize.width() / 2.0 - picture.width() / 2.0);
    const qint64 top = qint64(screenSize.height() / 2.0 - picture.height() / 2.0);
    auto* notice = new DQXOverlayQOZ(left, top, picture.width(), picture.height());
    hudSlot() = notice;
    notice->SetImage(picture);
    notice->ConfigureControls();
    notice->UpdateShow();
}

QPointer<DQXOverlayQOZ> LastHUD()
{
    return hudSlot();
}

void PopulateEncodings(QComboBox* menu)
{
    if (!menu)
        return;
    auto* rows = qobject_cast<QStandardItemModel*>(menu->model());
    for (const EncodingEntry& entry : EncodingEntries()) {
        if (entry.separator) {
            menu->insertSeparator(menu->count());
            continue;
        }
        menu->addItem(entry.text, entry.encoding);
        // A row whose encoding the decoder has no converter for keeps its place but cannot be
        // chosen: its file could only be read in some other encoding.
        if (rows && !entry.encoding.isEmpty() && !QStringDecoder(entry.encoding.toLatin1().constData()).isValid())
            rows->item(menu->count() - 1)->setEnabled(false);
    }
}

namespace {

QIcon iconOf(const PictureQOZ& picture)
{
    QIcon icon;
    if (!picture.Pic.isNull())
        icon.addPixmap(QPixmap::fromImage(picture.Pic));
    if (!picture.Pic2x.isNull()) {
        QPixmap twin = QPixmap::fromImage(picture.Pic2x);
        twin.setDevicePixelRatio(2.0);
        icon.addPixmap(twin);
    }
    return icon;
}

void appendEntries(QMenu* menu, const QList<DataProviderMenuEntry>& entries)
{
    for (const DataProviderMenuEntry& entry : entries) {
        // Labels are plain text: a "&" is a character, never a mnemonic.
        const QString label = QString(entry.text).replace(QLatin1Char('&'), QLatin1String("&&"));
        switch (entry.type) {
        case DataProviderMenuEntry::Type::Separator:
            menu->addSeparator();
            break;
        case DataProviderMenuEntry::Type::SubMenu: {
            QMenu* sub = menu->addMenu(iconOf(entry.icon), label);
            sub->menuAction()->setData(entry.tag);
            appendEntries(sub, entry.children);
            break;
        }
        case DataProviderMenuEntry::Type::Field: {
            QAction* action = menu->addAction(label);
            action->setData(entry.tag);
            if (entry.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            break;
        }
        }
    }
}

} // namespace

void PopulatePopup(QMenu* menu, qint64 mode, qint64 kind, bool flag, const QStringList& marked,
                   const ItemDataProviderCatalogue& catalogue)
{
    Q_UNUSED(flag)
    if (!menu)
        return;
    appendEntries(menu, DataProviderMenuEntries(mode, kind, marked, catalogue));
}

void SetWebFinderFactory(const WebFinderFactory& factory)
{
    webFinderFactory() = factory;
}

void SearchForNewWebItem(const QString& searchText, const QString& scope)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* finder = dynamic_cast<WebFinderWindow*>(window);
        if (!finder || !window->isVisible())
            continue;
        if (!searchText.isEmpty()) {
            finder->SetCurrentSearchProvider(scope);
            finder->SetSearchText(searchText);
        }
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    const WebFinderFactory& factory = webFinderFactory();
    QWidget* window = factory ? factory() : nullptr;
    auto* finder = dynamic_cast<WebFinderWindow*>(window);
    if (!finder) {
        qCWarning(lcStackhaven) << "No online lookup window is available";
        delete window;
        return;
    }
    finder->ConfigureControls();
    window->show();
    window->raise();
    window->activateWindow();
    finder->SetCurrentSearchProvider(scope);
    finder->SetSearchText(searchText);
}

} // namespace Engine

namespace CoreAutoComplete {

void PopulateComboBox(QComboBox* combo, const QString& listKey, const QString& dataProvider)
{
    if (!combo)
        return;
    const auto* editor = dynamic_cast<const ItemEditorContext*>(combo->window());
    const QStringList values = ComboBoxValues(editor, listKey, dataProvider);
    // Filling an editable combo box would change its text and signal a change the user never made.
    const QString typed = combo->currentText();
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(values);
    if (combo->isEditable())
        combo->setEditText(typed);
    else
        combo->setCurrentIndex(-1);
}

} // namespace CoreAutoComplete
