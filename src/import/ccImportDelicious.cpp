#include "ccImportDelicious.h"

#include "ImportHost.h"
#include "ThreadDeliciousImport.h"
#include "wndImport.h"

#include "CorePreferences.h"
#include "FolderItemExtension.h"
#include "LibraryDocument.h"
#include "TK3Record.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

QLabel* label(QWidget* parent, const QString& text, const QRect& frame, bool bold)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(frame);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QCheckBox* checkBox(QWidget* parent, const QString& caption, const QRect& frame)
{
    auto* box = new QCheckBox(caption, parent);
    box->setGeometry(frame);
    return box;
}

QString notDetectedText()
{
    return QStringLiteral("Stackhaven could not detect any Delicious Library 3 databases on this computer.");
}

} // namespace

std::function<std::unique_ptr<ThreadDeliciousImport>()>& ccImportDelicious::ThreadFactoryForTests()
{
    static std::function<std::unique_ptr<ThreadDeliciousImport>()> factory;
    return factory;
}

ccImportDelicious::ccImportDelicious(QWidget* parent)
    : ImportWorkerPaneQOZ(parent)
{
    AnswerPausesAtOnce = false;
    QWidget* options = pageOptions;

    lblDLDetect = label(options, notDetectedText(), QRect(20, 14, 510, 17), false);
    lblDLDetect->setWordWrap(true);
    label(options, QStringLiteral("Types"), QRect(20, 51, 112, 17), true);
    const std::pair<QCheckBox**, const char*> kinds[] = {
        {&chkDLApparel, "Apparel"}, {&chkDLBooks, "Books"},       {&chkDLGadgets, "Gadgets"},
        {&chkDLMovies, "Movies"},   {&chkDLMusic, "Music"},       {&chkDLSoftware, "Software"},
        {&chkDLTools, "Tools"},     {&chkDLToys, "Toys"},         {&chkDLVideoGames, "Video Games"},
    };
    int top = 75;
    for (const auto& [box, caption] : kinds) {
        *box = checkBox(options, QString::fromLatin1(caption), QRect(20, top, 112, 20));
        top += 24;
    }
    label(options, QStringLiteral("Extras"), QRect(176, 51, 172, 17), true);
    chkImages = checkBox(options, QStringLiteral("Import images"), QRect(176, 75, 172, 20));
    chkDLImportDescriptions = checkBox(options, QStringLiteral("Import descriptions"), QRect(176, 99, 172, 20));
    label(options, QStringLiteral("Options"), QRect(176, 131, 172, 17), true);
    chkDLIgnoreDuplicates = checkBox(options, QStringLiteral("Ignore duplicates"), QRect(176, 155, 172, 20));

    btnLocateDLLibrary = new QPushButton(QStringLiteral("Locate Database..."), options);
    btnLocateDLLibrary->setGeometry(20, 460, 144, 20);
    btnImportDL = new QPushButton(QStringLiteral("Import"), options);
    btnImportDL->setGeometry(452, 460, 80, 20);
    btnImportDL->setDefault(true);
    btnImportDL->setEnabled(false);

    for (const auto& [box, key] : SettingBoxes())
        connect(box, &QCheckBox::toggled, this, [this, box = box, key = key] { checkBoxAction(box, key); });
    connect(btnLocateDLLibrary, &QPushButton::clicked, this, &ccImportDelicious::btnLocateDLLibrary_Action);
    connect(btnImportDL, &QPushButton::clicked, this, &ccImportDelicious::btnImportDL_Action);
}

ccImportDelicious::~ccImportDelicious() = default;

QList<std::pair<QCheckBox*, QString>> ccImportDelicious::SettingBoxes() const
{
    return {
        {chkDLApparel, QStringLiteral("ImportDelciousIncludeApparel")},
        {chkDLBooks, QStringLiteral("ImportDelciousIncludeBooks")},
        {chkDLGadgets, QStringLiteral("ImportDelciousIncludeGadgets")},
        {chkDLMovies, QStringLiteral("ImportDelciousIncludeMovies")},
        {chkDLMusic, QStringLiteral("ImportDelciousIncludeMusic")},
        {chkDLSoftware, QStringLiteral("ImportDelciousIncludeSoftware")},
        {chkDLTools, QStringLiteral("ImportDelciousIncludeTools")},
        {chkDLToys, QStringLiteral("ImportDelciousIncludeToys")},
        {chkDLVideoGames, QStringLiteral("ImportDelciousIncludeVideoGames")},
        {chkImages, QStringLiteral("ImportDelciousImportImages")},
        {chkDLImportDescriptions, QStringLiteral("ImportDelciousImportDescriptions")},
        {chkDLIgnoreDuplicates, QStringLiteral("ImportDelciousIgnoreDuplicates")},
    };
}

void ccImportDelicious::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    SetFoundDL(!DeliciousLibraryDB.isNull() && DeliciousLibraryDB.exists());
    for (const auto& [box, key] : SettingBoxes())
        box->setChecked(CorePreferences::GetPrefsBoolValue(key));
    assigning_values = was;
}

void ccImportDelicious::SetFoundDL(bool found)
{
    lblDLDetect->setText(found ? QStringLiteral("Stackhaven has detected a Delicious Library 3 database on this computer!")
                               : notDetectedText());
    btnImportDL->setEnabled(found);
}

void ccImportDelicious::checkBoxAction(QCheckBox* box, const QString& key)
{
    if (assigning_values)
        return;
    CorePreferences::SetPrefsValue(key, box->isChecked(), false);
}

void ccImportDelicious::btnLocateDLLibrary_Action()
{
    const FolderItem chosen = FolderItemExtension::GetOpenFileQOZ(
        QStringLiteral("Locate Delicious Library Database"),
        QStringLiteral("The file is named: Delicious Library Items.deliciouslibrary3"),
        ThreadDeliciousImport::DefaultStoreFolder());
    if (chosen.isNull())
        return;
    DeliciousLibraryDB = chosen;
    SetFoundDL(true);
}

void ccImportDelicious::btnImportDL_Action()
{
    if (xThreadImport || DeliciousLibraryDB.isNull())
        return;
    std::unique_ptr<ThreadDeliciousImport> thread =
        ThreadFactoryForTests() ? ThreadFactoryForTests()() : std::make_unique<ThreadDeliciousImport>();
    // The thread gets copies of the library's key texts: the library stays usable meanwhile.
    auto* importWindow = qobject_cast<wndImport*>(window());
    if (ImportHost* host = importWindow ? importWindow->Host() : nullptr)
        thread->xExistingItemKeys = ThreadBrujiImport::KeysOf(host->ImportHostDocument().xInventoryItems());
    thread->FDatabase = DeliciousLibraryDB;
    StartImport(std::move(thread));
}

void ccImportDelicious::TakeOver(ThreadQOZ& thread, ImportHost* host)
{
    TakeNewRecords(host, static_cast<ThreadDeliciousImport&>(thread).xNewRecords);
}

QString ccImportDelicious::CompletionNote(const ThreadQOZ& thread) const
{
    return ThreadBrujiImport::SkippedDuplicatesNote(static_cast<const ThreadDeliciousImport&>(thread).SkippedDuplicates);
}
