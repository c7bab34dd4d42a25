#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class DQXOverlayQOZ;
class ItemDataProviderCatalogue;
class QComboBox;
class QMenu;
class QWidget;

// The routines of the Engine and CoreAutoComplete modules that work on windows and controls.
namespace Engine {

// Flashes a text in large white letters on a dark rounded panel in the middle of the main screen.
// The notice stays above every window, takes no focus, and closes after three seconds or when
// clicked. Returns at once.
void ShowHUD(const QString& text);
// The latest notice made by ShowHUD; null once it has closed.
QPointer<DQXOverlayQOZ> LastHUD();

// Appends the encodings menu of the text importers: "Automatic" (no encoding), a separator, the
// common encodings, a separator, the others. Each row's data is the encoding name (empty for
// "Automatic"). Rows already in the combo box stay; nothing is selected.
void PopulateEncodings(QComboBox* menu);

// Appends a field menu (see Engine::DataProviderMenuEntries) to menu: each action's data is its tag,
// the field key or "-1" for a sub-menu heading; marked fields are checked. The flag is not read.
void PopulatePopup(QMenu* menu, qint64 mode, qint64 kind, bool flag, const QStringList& marked,
                   const ItemDataProviderCatalogue& catalogue);

// The online lookup window ("Dov Arevoz") as the new-item lookup drives it.
class WebFinderWindow
{
public:
    virtual ~WebFinderWindow() = default;
    // Prepares the window's controls; called once, right after the window is made.
    virtual void ConfigureControls() = 0;
    // The search bar's scope: "UPC", "EAN", "ISBN", or empty for a keyword search.
    virtual void SetCurrentSearchProvider(const QString& scope) = 0;
    // The search field's text, set as if typed (the live search starts a lookup after its delay).
    virtual void SetSearchText(const QString& text) = 0;
};
// Makes a new lookup window: a top-level QWidget that implements WebFinderWindow. Installed by the
// lookup layer; until then SearchForNewWebItem only logs.
using WebFinderFactory = std::function<QWidget*()>;
void SetWebFinderFactory(const WebFinderFactory& factory);

// Brings the open lookup window to the front, with the text and scope filled in when the text is
// not empty; with no lookup window open, opens a new one with both filled in.
void SearchForNewWebItem(const QString& searchText, const QString& scope);

} // namespace Engine

namespace CoreAutoComplete {

// Replaces the rows of a combo box of the item editor by the merged, sorted values of the other
// items and the user's list (see CoreAutoComplete::ComboBoxValues). The item editor is the combo
// box's top-level window, when it implements CoreAutoComplete::ItemEditorContext. The typed text
// is kept and no change signal is sent.
void PopulateComboBox(QComboBox* combo, const QString& listKey, const QString& dataProvider);

} // namespace CoreAutoComplete
