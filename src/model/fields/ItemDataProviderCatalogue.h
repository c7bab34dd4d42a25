#pragma once

#include "Dictionary.h"
#include "PictureQOZ.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the field menus need of the item field catalogue: the item kinds, the field keys of a kind
// or of every kind, their English labels and the kinds' small icons. The field catalogue provides
// it; menus are built from whatever catalogue they are given.
class ItemDataProviderCatalogue
{
public:
    virtual ~ItemDataProviderCatalogue() = default;
    // Every item kind: code and English name, in ascending order of the name.
    virtual QList<QPair<qint64, QString>> AllRecordTypes() const = 0;
    // The item field keys for a kind (-1 every kind, -2 none); kindOnly leaves out the fields that
    // every kind has. The three flags leave out internal and computed keys as the catalogue defines.
    virtual QStringList GetAllDataProviders(bool first, qint64 recordType, bool kindOnly, bool fourth,
                                            bool fifth) const = 0;
    // Each key -> its English label (the key itself when it has none), entries in label order.
    virtual Dictionary DataProviders2SortedEnglish(const QStringList& keys) const = 0;
    // The kind's 16-pixel generic icon pair.
    virtual PictureQOZ GetGenericIcon(qint64 recordType) const = 0;
};
