#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QObject;
class QWidget;

// The seven kind check boxes of an export page or of the print window, each with its kind's icon
// before it, and the settings they stand for: a page's key prefix followed by the kind's name
// ("ExportHTMLInclude" and "Books"). Only the name of the miscellaneous kind differs between the
// pages, in its key and in its caption.
class ExportKindBoxes
{
public:
    struct Entry {
        QCheckBox* box = nullptr;
        QString key;
        qint64 kind = 0; // the items' RecordType
    };

    ExportKindBoxes(const QString& keyPrefix, const QString& miscellaneousName);

    // Makes the column of boxes on parent, one under the other 24 points apart, in the order Books,
    // Movies, Music, Miscellaneous, Electronics, Software, Video Games, and sets the page's box
    // pointers in that order. The first icon stands at firstIcon, the first box in firstBox.
    void Build(QWidget* parent, const std::array<QCheckBox**, 7>& boxes, const QPoint& firstIcon, const QRect& firstBox,
               const QString& miscellaneousCaption, bool checked);
    // The kinds in the order the field lists append their sections: Books, Electronics,
    // Miscellaneous, Movies, Music, Software, Video Games.
    const QList<Entry>& Entries() const { return mEntries; }
    // Each box writes its setting as the user ticks it (not while assigning is set), then changed
    // runs when there is one.
    void BindSettings(QObject* context, const bool& assigning, const std::function<void()>& changed = {}) const;
    // Ticks each box as its setting says.
    void LoadSettings() const;
    // Whether the settings include each kind, by RecordType 0 to 7 (2 is no kind of item).
    std::array<bool, 8> IncludedKinds() const;

private:
    QList<Entry> mEntries;
};
