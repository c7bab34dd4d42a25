#include "ExportPaneQOZ.h"

#include "wndExport.h"

#include "CoreBasicUI.h"
#include "ThreadQOZ.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>

ExportPaneQOZ::ExportPaneQOZ(QWidget* parent)
    : ContainerQOZ(parent)
{
    setFixedSize(550, 500);
}

std::optional<ExportPaneQOZ::RunEnd> ExportPaneQOZ::ServiceExportThread(ThreadQOZ& thread, QTimer* poll,
                                                                        QStackedWidget* pages, QLabel* status,
                                                                        QProgressBar* progress)
{
    const auto result = thread.ServicePause([&](qint64 reason) {
        if (reason == -1) {
            status->setText(thread.LastMajorStatus);
            progress->setMaximum(int(thread.ProgressMaximum));
            progress->setValue(int(thread.ProgressValue));
        }
    });
    if (result != ThreadQOZ::ServiceResult::Ended)
        return std::nullopt;
    poll->stop();
    pages->setCurrentIndex(0);
    if (thread.HadErrors)
        CoreBasicUI::MsgBoxQOZ(thread.ErrorMessage, false, true, false, nullptr);
    return RunEnd{thread.HadErrors, thread.AskedToStop, thread.WantsToCloseWindow};
}

void ExportPaneQOZ::CloseWindowAfter(const RunEnd& end)
{
    QWidget* w = window();
    if (!w || w == this)
        return;
    // A close the user asked for during the run goes on as asked: it stops the other runs too.
    if (end.wantsClose) {
        w->close();
        return;
    }
    if (end.stopped || end.hadErrors)
        return;
    // A finished export never stops another page's export: the window closes once none runs.
    if (auto* exportWindow = qobject_cast<wndExport*>(w))
        exportWindow->CloseAfterFinishedRun();
    else
        w->close();
}
