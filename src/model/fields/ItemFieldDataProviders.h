#pragma once

#include "ItemDataProviderCatalogue.h"

// The item field catalogue as the field menus see it: the kinds and their names, the keys of a
// kind and their English labels from ItemFieldCatalogue, and each kind's 16-pixel icon from the
// item pictures. Holds nothing; safe from any thread.
class ItemFieldDataProviders : public ItemDataProviderCatalogue
{
public:
    QList<QPair<qint64, QString>> AllRecordTypes() const override;
    // The arguments are those of ItemFieldCatalogue::GetAllDataProviders: forSearch, recordType,
    // kindFieldsOnly, forDisplay, assignableOnly.
    QStringList GetAllDataProviders(bool first, qint64 recordType, bool kindOnly, bool fourth,
                                    bool fifth) const override;
    Dictionary DataProviders2SortedEnglish(const QStringList& keys) const override;
    // A null pair for a code that is no kind.
    PictureQOZ GetGenericIcon(qint64 recordType) const override;
};
