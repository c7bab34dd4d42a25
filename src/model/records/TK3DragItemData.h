#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QMimeData;

// What a drag of items or borrowers out of a library view carries: the dragged IDs, the number of
// the main window it started in and the collection that window showed. It travels as data private
// to the program (type "SKHV", a dictionary as XML text), stamped with a token made once per run of
// the program: a drag from another running copy of the program, whose window numbers also start at
// 1, is not taken for one of ours.
class TK3DragItemData
{
public:
    TK3DragItemData() = default;
    // Reads the payload of a drag. An absent payload, one that is not ours, or one from another run
    // of the program leaves it empty and IsFromThisProcess false.
    explicit TK3DragItemData(const QMimeData* data);

    // The drag data type of the payload.
    static QString MimeType();
    // True when the drag carries a payload of this run of the program.
    static bool CarriesPayload(const QMimeData* data);

    bool HasItems() const { return !SelectedItemUIDs.isEmpty() || !SelectedBorrowerUIDs.isEmpty(); }
    bool IsFromThisProcess() const { return mFromThisProcess; }

    // Writes the payload into the drag as data of type MimeType only.
    void ApplyDragItemData(QMimeData& data) const;

    QStringList SelectedItemUIDs;
    QStringList SelectedBorrowerUIDs;
    qint64 ParentWindowUID = 0;
    QString CurrentSelectedCollectionUID;
    QImage DragPicture;

private:
    static const QString& ProcessToken();
    bool mFromThisProcess = false;
};
