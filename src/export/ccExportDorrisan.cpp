#include "ccExportDorrisan.h"

#include "ExportHost.h"
#include "ThreadExportDorrisan.h"
#include "wndExport.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "FolderItemExtension.h"
#include "TK3Record.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

QLabel* dqxLabel(QWidget* parent, const QString& text, const QRect& frame, bool bold, double pointSize = 0)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(frame);
    QFont font = label->font();
    font.setBold(bold);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    label->setFont(font);
    return label;
}

QCheckBox* dqxCheck(QWidget* parent, const QString& text, const QRect& frame)
{
    auto* box = new QCheckBox(text, parent);
    box->setGeometry(frame);
    return box;
}

} // namespace

ccExportDorrisan::ccExportDorrisan(QWidget* parent)
    : ExportPaneQOZ(parent)
    , mKinds(QStringLiteral("ExportDQXInclude"), QStringLiteral("Miscellaneous"))
{
    QWidget* options = pageOptions;

    dqxLabel(options, QStringLiteral("Export items to a Dorrisan database."), QRect(20, 14, 510, 17), true);
    auto* small = dqxLabel(
        options,
        QStringLiteral("Dorrisan is another Quorvel Software software title designed to handle flexible databases. "
                       "It also has the ability to transfer its databases to iOS devices like the iPhone and iPad."
                       "\r\n\r\nAfter exporting to Dorrisan format, see the program's documentation for how to sync it "
                       "over to the iOS device."),
        QRect(20, 37, 510, 70), false);
    small->setWordWrap(true);
    small->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont smallFont = small->font();
    smallFont.setPointSizeF(smallFont.pointSizeF() * 0.85);
    small->setFont(smallFont);

    dqxLabel(options, QStringLiteral("Types"), QRect(20, 127, 196, 17), true);
    mKinds.Build(options,
                 {&chkIncludeBooks, &chkIncludeMovies, &chkIncludeMusic, &chkIncludeMiscellaneous,
                  &chkIncludeElectronics, &chkIncludeSoftware, &chkIncludeVideoGames},
                 QPoint(20, 154), QRect(44, 152, 172, 20), QStringLiteral("Miscellaneous Items"), false);
    dqxLabel(options, QStringLiteral("Export"), QRect(228, 127, 250, 17), true);
    chkSelectedOnly = dqxCheck(options, QStringLiteral("Selected items only"), QRect(228, 152, 250, 20));
    chkCollections = dqxCheck(options, QStringLiteral("Collections"), QRect(228, 176, 250, 20));
    chkProductImages = dqxCheck(options, QStringLiteral("Item images"), QRect(228, 200, 250, 20));
    btnExport = new QPushButton(QStringLiteral("Export"), options);
    btnExport->setGeometry(450, 460, 80, 20);
    btnExport->setDefault(true);

    btnImportStop->setGeometry(209, 259, 132, 20);

    for (const SettingBox& s : settingBoxes()) {
        QCheckBox* box = s.box;
        const char* key = s.key;
        connect(box, &QCheckBox::toggled, this, [this, box, key] {
            if (!assigning_values)
                CorePreferences::SetPrefsValue(QString::fromLatin1(key), box->isChecked());
        });
    }
    mKinds.BindSettings(this, assigning_values);
    connect(btnExport, &QPushButton::clicked, this, &ccExportDorrisan::btnExport_Action);
}

ccExportDorrisan::~ccExportDorrisan() = default;

QList<ccExportDorrisan::SettingBox> ccExportDorrisan::settingBoxes() const
{
    return {{chkSelectedOnly, "ExportDQXOptionsSelectedOnly"},
            {chkCollections, "ExportDQXOptionsCollections"},
            {chkProductImages, "ExportDQXOptionsItemImages"}};
}

void ccExportDorrisan::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    for (const SettingBox& s : settingBoxes())
        s.box->setChecked(CorePreferences::GetPrefsBoolValue(QString::fromLatin1(s.key)));
    mKinds.LoadSettings();
    assigning_values = was;
}

QList<LibraryContents::ItemPtr> ccExportDorrisan::CollectItems(const QList<LibraryContents::ItemPtr>& candidates)
{
    const std::array<bool, 8> include =
        ExportKindBoxes(QStringLiteral("ExportDQXInclude"), QStringLiteral("Miscellaneous")).IncludedKinds();
    QList<LibraryContents::ItemPtr> items;
    items.reserve(candidates.size());
    for (const LibraryContents::ItemPtr& item : candidates) {
        if (!item || item->WasInTrash || item->RecordType < 0 || item->RecordType > 7 || !include[item->RecordType])
            continue;
        items.append(item);
    }
    return items;
}

void ccExportDorrisan::btnExport_Action()
{
    if (xThreadExport)
        return;
    const std::optional<ExportStart> start =
        ChooseDestination(QStringLiteral(" Export.dqx3"), QStringLiteral("ExportDQXOptionsSelectedOnly"));
    if (!start)
        return;
    const LibraryContents& contents = start->library->ExportHostLibrary();
    const QList<LibraryContents::ItemPtr> items = CollectItems(start->candidates);
    if (items.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("There are no items that match the specified critera in the database.\r\n\r\n"
                                              "Please try again."),
                               false, true, false, nullptr);
        return;
    }
    xThreadExport = std::make_unique<ThreadExportDorrisan>();
    xThreadExport->DestinationFile = start->destination;
    xThreadExport->IncludeCollections = CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportDQXOptionsCollections"));
    xThreadExport->IncludeItemImages = CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportDQXOptionsItemImages"));
    xThreadExport->TakeSnapshot(contents, items);
    StartExport(*xThreadExport);
}
