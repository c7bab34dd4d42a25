#pragma once

#include <QList>
#include <QString>

#include <memory>

class TK3DatabaseQOZ;
class TK3Record;

// The item steps of a document's load and save: every item's "EntireInventory" row, its
// "ItemFields" rows and the rows of its five part tables. The main window runs these between its
// other tables (configuration and collections before, borrowers and loans after).
namespace LibraryItemStorage {

// Writes every item, in list order, into db's working database; run it inside the save's
// transaction. False at the first row the database refuses: nothing more is written, the failure
// is recorded on db (so the document file is not replaced) and failureMessage receives the text
// to show.
bool SaveItems(TK3DatabaseQOZ& db, const QList<std::shared_ptr<TK3Record>>& items, QString* failureMessage = nullptr);

// Reads every item of db: one per "EntireInventory" row in the order the rows come, each with its
// stored fields and its parts in their order. Rows of no loaded item are skipped. needsRepair is
// set when an item has an empty identity or one that an earlier item already has; such items are
// kept, and rows of a repeated identity go to the later item.
QList<std::shared_ptr<TK3Record>> LoadItems(TK3DatabaseQOZ& db, bool* needsRepair = nullptr);

} // namespace LibraryItemStorage
