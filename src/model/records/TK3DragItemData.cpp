#include "TK3DragItemData.h"

#include "Dictionary.h"
#include "XMLExtension.h"

#include <QMimeData>
#include <QUuid>

namespace {
const QString kParentWindowUID = QStringLiteral("ParentWindowUID");
const QString kSelectedItemUIDs = QStringLiteral("SelectedItemUIDs");
const QString kSelectedBorrowerUIDs = QStringLiteral("SelectedBorrowerUIDs");
const QString kCurrentSelectedCollectionUID = QStringLiteral("CurrentSelectedCollectionUID");
const QString kProcessToken = QStringLiteral("ProcessToken");

QStringList splitIDs(const QVariant& value)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}
} // namespace

QString TK3DragItemData::MimeType()
{
    return QStringLiteral("application/x-stackhaven-skhv");
}

const QString& TK3DragItemData::ProcessToken()
{
    static const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return token;
}

bool TK3DragItemData::CarriesPayload(const QMimeData* data)
{
    return TK3DragItemData(data).IsFromThisProcess();
}

TK3DragItemData::TK3DragItemData(const QMimeData* data)
{
    if (!data || !data->hasFormat(MimeType()))
        return;
    // Parsed before its token is compared, so any program's drag comes this far: the payload never
    // carries a picture, and one put there is not decoded.
    const QVariant parsed = XMLExtension::AsDictionaryFromXMLStringQOZ(QString::fromUtf8(data->data(MimeType())),
                                                                       XMLExtension::PictureValues::Skipped);
    if (!Dictionary::isDictionary(parsed))
        return;
    const Dictionary dict = Dictionary::fromVariant(parsed);
    if (dict.value(kProcessToken).toString() != ProcessToken())
        return;
    mFromThisProcess = true;
    ParentWindowUID = dict.value(kParentWindowUID).toLongLong();
    CurrentSelectedCollectionUID = dict.value(kCurrentSelectedCollectionUID).toString();
    SelectedItemUIDs = splitIDs(dict.value(kSelectedItemUIDs));
    SelectedBorrowerUIDs = splitIDs(dict.value(kSelectedBorrowerUIDs));
}

void TK3DragItemData::ApplyDragItemData(QMimeData& data) const
{
    Dictionary dict;
    dict.insert(kParentWindowUID, ParentWindowUID);
    if (!SelectedItemUIDs.isEmpty())
        dict.insert(kSelectedItemUIDs, SelectedItemUIDs.join(QLatin1Char(',')));
    if (!SelectedBorrowerUIDs.isEmpty())
        dict.insert(kSelectedBorrowerUIDs, SelectedBorrowerUIDs.join(QLatin1Char(',')));
    dict.insert(kCurrentSelectedCollectionUID, CurrentSelectedCollectionUID);
    dict.insert(kProcessToken, ProcessToken());
    data.setData(MimeType(), XMLExtension::AsXMLStringQOZ(dict).toUtf8());
}
