#include "ccExportDorrisan.h"

#include "ExportHost.h"
#include "ThreadExportDorrisan.h"
#include "wndExport.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "FolderItemExtension.h"
#include "PictureQOZ.h"
#include "TK3Record.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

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

void dqxKindIcon(QWidget* parent, qint64 kind, const QPoint& at)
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

struct DqxKind {
    const char* key;
    qint64 kind;
};
constexpr DqxKind kDqxKinds[] = {{"ExportDQXIncludeBooks", 1},         {"ExportDQXIncludeMovies", 0},
                                 {"ExportDQXIncludeMusic", 3},         {"ExportDQXIncludeElectronics", 4},
                                 {"ExportDQXIncludeMiscellaneous", 7}, {"ExportDQXIncludeSoftware", 5},
                                 {"ExportDQXIncludeVideoGames", 6}};

} // namespace

ccExportDorrisan::ccExportDorrisan(QWidget* parent)
    : ExportPaneQOZ(parent)
{
    panMain = new QStackedWidget(this);
    panMain->setGeometry(0, 0, 550, 500);
    auto* options = new QWidget(panMain);
    auto* progress = new QWidget(panMain);
    panMain->addWidget(options);
    panMain->addWidget(progress);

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
    const struct {
        QCheckBox** box;
        const char* caption;
        qint64 kind;
    } kinds[] = {{&chkIncludeBooks, "Books", 1},
                 {&chkIncludeMovies, "Movies", 0},
                 {&chkIncludeMusic, "Music", 3},
                 {&chkIncludeMiscellaneous, "Miscellaneous Items", 7},
                 {&chkIncludeElectronics, "Electronics", 4},
                 {&chkIncludeSoftware, "Software", 5},
                 {&chkIncludeVideoGames, "Video Games", 6}};
    int top = 152;
    for (const auto& k : kinds) {
        dqxKindIcon(options, k.kind, QPoint(20, top + 2));
        *k.box = dqxCheck(options, QString::fromLatin1(k.caption), QRect(44, top, 172, 20));
        top += 24;
    }
    dqxLabel(options, QStringLiteral("Export"), QRect(228, 127, 250, 17), true);
    chkSelectedOnly = dqxCheck(options, QStringLiteral("Selected items only"), QRect(228, 152, 250, 20));
    chkCollections = dqxCheck(options, QStringLiteral("Collections"), QRect(228, 176, 250, 20));
    chkProductImages = dqxCheck(options, QStringLiteral("Item images"), QRect(228, 200, 250, 20));
    btnExport = new QPushButton(QStringLiteral("Export"), options);
    btnExport->setGeometry(450, 460, 80, 20);
    btnExport->setDefault(true);

    btnImportStop = new QPushButton(QStringLiteral("Stop"), progress);
    btnImportStop->setGeometry(209, 259, 132, 20);
    lblBigText = dqxLabel(progress, QStringLiteral("Exporting..."), QRect(78, 196, 394, 19), true, 16);
    lblBigText->setAlignment(Qt::AlignCenter);
    progImporting = new QProgressBar(progress);
    progImporting->setGeometry(78, 227, 394, 20);
    progImporting->setRange(0, 0);
    progImporting->setTextVisible(false);

    tmrCheckThreadFinished = new QTimer(this);
    tmrCheckThreadFinished->setInterval(1);

    for (const SettingBox& s : settingBoxes()) {
        QCheckBox* box = s.box;
        const char* key = s.key;
        connect(box, &QCheckBox::toggled, this, [this, box, key] {
            if (!assigning_values)
                CorePreferences::SetPrefsValue(QString::fromLatin1(key), box->isChecked());
        });
    }
    connect(btnExport, &QPushButton::clicked, this, &ccExportDorrisan::btnExport_Action);
    connect(btnImportStop, &QPushButton::clicked, this, &ccExportDorrisan::btnImportStop_Action);
    connect(tmrCheckThreadFinished, &QTimer::timeout, this, &ccExportDorrisan::tmrCheckThreadFinished_Action);
}

ccExportDorrisan::~ccExportDorrisan() = default;

QList<ccExportDorrisan::SettingBox> ccExportDorrisan::settingBoxes() const
{
    return {{chkSelectedOnly, "ExportDQXOptionsSelectedOnly"},
            {chkCollections, "ExportDQXOptionsCollections"},
            {chkProductImages, "ExportDQXOptionsItemImages"},
            {chkIncludeBooks, "ExportDQXIncludeBooks"},
            {chkIncludeMovies, "ExportDQXIncludeMovies"},
            {chkIncludeMusic, "ExportDQXIncludeMusic"},
            {chkIncludeMiscellaneous, "ExportDQXIncludeMiscellaneous"},
            {chkIncludeElectronics, "ExportDQXIncludeElectronics"},
            {chkIncludeSoftware, "ExportDQXIncludeSoftware"},
            {chkIncludeVideoGames, "ExportDQXIncludeVideoGames"}};
}

ThreadQOZ* ccExportDorrisan::ExportThread() const
{
    return xThreadExport.get();
}

ExportHost* ccExportDorrisan::host() const
{
    auto* exportWindow = qobject_cast<wndExport*>(window());
    return exportWindow ? exportWindow->Host() : nullptr;
}

void ccExportDorrisan::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    for (const SettingBox& s : settingBoxes())
        s.box->setChecked(CorePreferences::GetPrefsBoolValue(QString::fromLatin1(s.key)));
    assigning_values = was;
}

QList<LibraryContents::ItemPtr> ccExportDorrisan::CollectItems(const QList<LibraryContents::ItemPtr>& candidates)
{
    bool include[8] = {};
    for (const DqxKind& k : kDqxKinds)
        include[k.kind] = CorePreferences::GetPrefsBoolValue(QString::fromLatin1(k.key));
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
    ExportHost* library = host();
    if (!library)
        return;
    const FolderItem destination = FolderItemExtension::GetSaveFileQOZ(
        QStringLiteral("Export Database"), QString(), library->ExportHostDatabaseName() + QStringLiteral(" Export.dqx3"));
    if (destination.isNull())
        return;
    const LibraryContents& contents = library->ExportHostLibrary();
    const QList<LibraryContents::ItemPtr> items =
        CollectItems(CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportDQXOptionsSelectedOnly"))
                         ? library->ExportHostSelectedItems()
                         : contents.xInventoryItems());
    if (items.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("There are no items that match the specified critera in the database.\r\n\r\n"
                                              "Please try again."),
                               false, true, false, nullptr);
        return;
    }
    panMain->setCurrentIndex(1);
    btnImportStop->setEnabled(true);
    xThreadExport = std::make_unique<ThreadExportDorrisan>();
    xThreadExport->DestinationFile = destination;
    xThreadExport->IncludeCollections = CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportDQXOptionsCollections"));
    xThreadExport->IncludeItemImages = CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportDQXOptionsItemImages"));
    xThreadExport->TakeSnapshot(contents, items);
    xThreadExport->start();
    tmrCheckThreadFinished->start();
}

void ccExportDorrisan::btnImportStop_Action()
{
    btnImportStop->setEnabled(false);
    if (xThreadExport)
        xThreadExport->AskedToStop = true;
}

void ccExportDorrisan::tmrCheckThreadFinished_Action()
{
    if (!xThreadExport) {
        tmrCheckThreadFinished->stop();
        return;
    }
    const std::optional<RunEnd> end =
        ServiceExportThread(*xThreadExport, tmrCheckThreadFinished, panMain, lblBigText, progImporting);
    if (!end)
        return;
    xThreadExport.reset();
    CloseWindowAfter(*end);
}
