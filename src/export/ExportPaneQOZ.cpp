#include "ExportPaneQOZ.h"

#include "ExportHost.h"
#include "FieldListMenu.h"
#include "wndExport.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "FileType.h"
#include "FolderItemExtension.h"
#include "OpenDocumentGuard.h"
#include "PopupMenuQOZ.h"
#include "ThreadQOZ.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

ExportPaneQOZ::ExportPaneQOZ(QWidget* parent)
    : ContainerQOZ(parent)
{
    setFixedSize(550, 500);
    panMain = new QStackedWidget(this);
    panMain->setGeometry(0, 0, 550, 500);
    pageOptions = new QWidget(panMain);
    pageProgress = new QWidget(panMain);
    panMain->addWidget(pageOptions);
    panMain->addWidget(pageProgress);

    btnImportStop = new QPushButton(QStringLiteral("Stop"), pageProgress);
    btnImportStop->setGeometry(235, 259, 80, 20);
    lblBigText = new QLabel(QStringLiteral("Exporting..."), pageProgress);
    lblBigText->setTextFormat(Qt::PlainText);
    lblBigText->setGeometry(78, 196, 394, 19);
    lblBigText->setAlignment(Qt::AlignCenter);
    QFont big = lblBigText->font();
    big.setBold(true);
    big.setPointSize(16);
    lblBigText->setFont(big);
    progImporting = new QProgressBar(pageProgress);
    progImporting->setGeometry(78, 227, 394, 20);
    progImporting->setRange(0, 0);
    progImporting->setTextVisible(false);

    tmrCheckThreadFinished = new QTimer(this);
    tmrCheckThreadFinished->setInterval(1);

    connect(btnImportStop, &QPushButton::clicked, this, &ExportPaneQOZ::btnImportStop_Action);
    connect(tmrCheckThreadFinished, &QTimer::timeout, this, &ExportPaneQOZ::tmrCheckThreadFinished_Action);
}

ExportHost* ExportPaneQOZ::Host() const
{
    auto* exportWindow = qobject_cast<wndExport*>(window());
    return exportWindow ? exportWindow->Host() : nullptr;
}

std::optional<ExportPaneQOZ::ExportStart> ExportPaneQOZ::ChooseDestination(const QString& suffix,
                                                                          const QString& selectedOnlyKey,
                                                                          bool replacesFolder) const
{
    ExportStart start;
    start.library = Host();
    if (!start.library)
        return std::nullopt;
    start.destination = FolderItemExtension::GetSaveFileQOZ(QStringLiteral("Export Database"), QString(),
                                                            start.library->ExportHostDatabaseName() + suffix);
    if (start.destination.isNull())
        return std::nullopt;
    if (OpenDocumentGuard::Refuses(start.destination, replacesFolder,
                                   replacesFolder ? QStringLiteral("Could not export to this folder.")
                                                  : QStringLiteral("Could not export to this file.")))
        return std::nullopt;
    start.candidates = CorePreferences::GetPrefsBoolValue(selectedOnlyKey)
        ? start.library->ExportHostSelectedItems()
        : start.library->ExportHostLibrary().xInventoryItems();
    return start;
}

void ExportPaneQOZ::UseSortPopup(PopupMenuQOZ* popup, const QString& sortKey)
{
    mSortPopup = popup;
    mSortKey = sortKey;
    popup->installEventFilter(this);
}

void ExportPaneQOZ::LoadSortPopup(bool enabled)
{
    mSortPopup->setEnabled(enabled);
    FieldListMenu::ShowSortKey(mSortPopup, CorePreferences::GetPrefsStrValue(mSortKey));
}

bool ExportPaneQOZ::eventFilter(QObject* watched, QEvent* event)
{
    if (mSortPopup && FieldListMenu::IsSortPopupClick(watched, event, mSortPopup)) {
        FieldListMenu::ChooseSortKeyFor(mSortPopup, mSortKey, false);
        return true;
    }
    return ContainerQOZ::eventFilter(watched, event);
}

void ExportPaneQOZ::StartExport(ThreadQOZ& thread)
{
    panMain->setCurrentIndex(1);
    btnImportStop->setEnabled(true);
    thread.start();
    tmrCheckThreadFinished->start();
}

void ExportPaneQOZ::btnImportStop_Action()
{
    btnImportStop->setEnabled(false);
    if (ThreadQOZ* thread = ExportThread())
        thread->AskedToStop = true;
}

void ExportPaneQOZ::tmrCheckThreadFinished_Action()
{
    ThreadQOZ* thread = ExportThread();
    if (!thread) {
        tmrCheckThreadFinished->stop();
        return;
    }
    const std::optional<RunEnd> end = serviceExportThread(*thread);
    if (!end)
        return;
    RunEnded(*end);
    ReleaseExportThread();
    // A finished export never stops another page's export: the window closes once none runs.
    ToolbarPagesWindowQOZ::RunEndedOnPage(this, *end);
}

std::optional<ExportPaneQOZ::RunEnd> ExportPaneQOZ::serviceExportThread(ThreadQOZ& thread)
{
    const auto result = thread.ServicePause([&](qint64 reason) {
        if (reason == -1) {
            lblBigText->setText(thread.LastMajorStatus);
            progImporting->setMaximum(int(thread.ProgressMaximum));
            progImporting->setValue(int(thread.ProgressValue));
        }
    });
    if (result != ThreadQOZ::ServiceResult::Ended)
        return std::nullopt;
    tmrCheckThreadFinished->stop();
    panMain->setCurrentIndex(0);
    if (thread.HadErrors)
        CoreBasicUI::MsgBoxQOZ(thread.ErrorMessage, false, true, false, nullptr);
    return RunEnd{thread.HadErrors, thread.AskedToStop, thread.WantsToCloseWindow};
}

