#include "ExportKindBoxes.h"

#include "CorePreferences.h"
#include "PictureQOZ.h"
#include "TK3Record.h"

#include <QCheckBox>
#include <QLabel>

#include <algorithm>
#include <iterator>

namespace {

// The kinds in the column's order, with their names in settings keys and their captions; the
// miscellaneous kind's name and caption are the page's own.
struct KindName {
    qint64 kind;
    const char* name;
    const char* caption;
};
constexpr KindName kShownKinds[7] = {{1, "Books", "Books"},          {0, "Movies", "Movies"},
                                     {3, "Music", "Music"},          {7, nullptr, nullptr},
                                     {4, "Electronics", "Electronics"}, {5, "Software", "Software"},
                                     {6, "VideoGames", "Video Games"}};
// The field lists' order.
constexpr qint64 kListedKinds[7] = {1, 4, 7, 0, 3, 5, 6};

const KindName& kindName(qint64 kind)
{
    return *std::find_if(std::begin(kShownKinds), std::end(kShownKinds), [kind](const KindName& k) { return k.kind == kind; });
}

void addKindIcon(QWidget* parent, qint64 kind, const QPoint& at)
{
    auto* icon = new QLabel(parent);
    icon->setGeometry(at.x(), at.y(), 16, 16);
    const PictureQOZ picture = TK3Record::GetGenericIcon(kind, true);
    const qreal ratio = parent->devicePixelRatioF();
    const QImage image = ratio > 1 && !picture.Pic2x.isNull() ? picture.Pic2x : picture.Pic;
    if (!image.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(
            image.scaled(int(16 * ratio), int(16 * ratio), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        icon->setPixmap(pixmap);
    }
}

} // namespace

ExportKindBoxes::ExportKindBoxes(const QString& keyPrefix, const QString& miscellaneousName)
{
    for (const qint64 kind : kListedKinds) {
        const char* name = kindName(kind).name;
        mEntries.append({nullptr, keyPrefix + (name ? QString::fromLatin1(name) : miscellaneousName), kind});
    }
}

void ExportKindBoxes::Build(QWidget* parent, const std::array<QCheckBox**, 7>& boxes, const QPoint& firstIcon,
                            const QRect& firstBox, const QString& miscellaneousCaption, bool checked)
{
    for (int i = 0; i < 7; ++i) {
        const qint64 kind = kShownKinds[i].kind;
        const char* caption = kShownKinds[i].caption;
        addKindIcon(parent, kind, firstIcon + QPoint(0, 24 * i));
        auto* box = new QCheckBox(caption ? QString::fromLatin1(caption) : miscellaneousCaption, parent);
        box->setGeometry(firstBox.translated(0, 24 * i));
        box->setChecked(checked);
        *boxes[size_t(i)] = box;
        for (Entry& entry : mEntries) {
            if (entry.kind == kind)
                entry.box = box;
        }
    }
}

void ExportKindBoxes::BindSettings(QObject* context, const bool& assigning, const std::function<void()>& changed) const
{
    for (const Entry& entry : mEntries) {
        QCheckBox* box = entry.box;
        const QString key = entry.key;
        QObject::connect(box, &QCheckBox::toggled, context, [box, key, &assigning, changed] {
            if (assigning)
                return;
            CorePreferences::SetPrefsValue(key, box->isChecked());
            if (changed)
                changed();
        });
    }
}

void ExportKindBoxes::LoadSettings() const
{
    for (const Entry& entry : mEntries)
        entry.box->setChecked(CorePreferences::GetPrefsBoolValue(entry.key));
}

std::array<bool, 8> ExportKindBoxes::IncludedKinds() const
{
    std::array<bool, 8> included{};
    for (const Entry& entry : mEntries)
        included[size_t(entry.kind)] = CorePreferences::GetPrefsBoolValue(entry.key);
    return included;
}
