#pragma once

#include "ItemDetailsContainer.h"

class SidebarListbox;
class UtilityButtonBar;

// The Basics page of a miscellaneous item: title, picture, rating, summary, genre, release date,
// and the item's own list of named custom fields, edited in place and kept in the order shown.
class ccMiscellaneousItemBasics : public ItemDetailsContainer
{
    Q_OBJECT

public:
    explicit ccMiscellaneousItemBasics(QWidget* parent = nullptr);

    SidebarListbox* lstCustomFields() const;
    UtilityButtonBar* btnCustomFieldsAdd() const;
    UtilityButtonBar* btnCustomFieldsRemove() const;

    // The commands of the list: a new empty row whose name is being edited, and the removal of the
    // selected rows; each marks the editor changed.
    void AddCustomFieldQOZ();
    void RemoveSelectedCustomFieldsQOZ();

protected:
    void LoadValues() override;
    void ManualSaveOperations(bool keepOpenEdits) override;

private:
    // Ends an in-place edit still open, keeping what was typed.
    void finishCellEditQOZ();
};
