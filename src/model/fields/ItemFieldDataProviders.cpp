#include "ItemFieldDataProviders.h"

#include "ItemFieldCatalogue.h"
#include "TK3RecordPictures.h"

QList<QPair<qint64, QString>> ItemFieldDataProviders::AllRecordTypes() const
{
    // The catalogue lists the kinds in the order of their names already.
    const Dictionary kinds = ItemFieldCatalogue::GetAllRecordTypes();
    QList<QPair<qint64, QString>> list;
    list.reserve(kinds.count());
    for (qsizetype i = 0; i < kinds.count(); ++i)
        list.append({kinds.keyAt(i).toLongLong(), kinds.valueAt(i).toString()});
    return list;
}

QStringList ItemFieldDataProviders::GetAllDataProviders(bool first, qint64 recordType, bool kindOnly, bool fourth,
                                                        bool fifth) const
{
    return ItemFieldCatalogue::GetAllDataProviders(first, recordType, kindOnly, fourth, fifth);
}

Dictionary ItemFieldDataProviders::DataProviders2SortedEnglish(const QStringList& keys) const
{
    return ItemFieldCatalogue::DataProviders2SortedEnglish(keys);
}

PictureQOZ ItemFieldDataProviders::GetGenericIcon(qint64 recordType) const
{
    return TK3RecordPictures::GetGenericIcon(recordType, true);
}
