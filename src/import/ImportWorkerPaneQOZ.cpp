#include "ImportWorkerPaneQOZ.h"

#include "ImportHost.h"
#include "ThreadQOZ.h"
#include "wndImport.h"

#include "CoreBasicUI.h"
#include "ToolbarPagesWindowQOZ.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace {
constexpr qint64 kServiceSliceMicroseconds = 16000;
} // namespace

ImportWorkerPaneQOZ::ImportWorkerPaneQOZ(QWidget* parent)
    : ImportPaneQOZ(parent)
{
    panMain = new QStackedWidget(this);
    panMain->setGeometry(0, 0, 550, 500);
    pageOptions = new QWidget(panMain);
    pageProgress = new QWidget(panMain);
    panMain->addWidget(pageOptions);
    panMain->addWidget(pageProgress);
    panMain->setCurrentIndex(0);

    btnImportStop = new QPushButton(QStringLiteral("Stop"), pageProgress);
    btnImportStop->setGeometry(235, 221, 80, 20);
    lblBigText = new QLabel(QStringLiteral("Importing..."), pageProgress);
    lblBigText->setTextFormat(Qt::PlainText);
    lblBigText->setGeometry(50, 158, 449, 19);
    lblBigText->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QFont big = lblBigText->font();
    big.setBold(true);
    big.setPointSize(16);
    lblBigText->setFont(big);
    progImporting = new QProgressBar(pageProgress);
    progImporting->setGeometry(50, 189, 449, 20);
    progImporting->setRange(0, 0);
    progImporting->setValue(0);
    progImporting->setTextVisible(false);
    setTabOrder(lblBigText, btnImportStop);
    setTabOrder(btnImportStop, progImporting);

    tmrCheckThreadFinished = new QTimer(this);
    tmrCheckThreadFinished->setInterval(1);

    connect(btnImportStop, &QPushButton::clicked, this, &ImportWorkerPaneQOZ::btnImportStop_Action);
    connect(tmrCheckThreadFinished, &QTimer::timeout, this, &ImportWorkerPaneQOZ::tmrCheckThreadFinished_Action);
}

ImportWorkerPaneQOZ::~ImportWorkerPaneQOZ()
{
    // Nobody serves the worker's hand-overs any more: a stop makes every pause return at once, and
    // the worker is released only after it has ended.
    if (xThreadImport)
        xThreadImport->StopAndWait();
    xThreadImport.reset();
}

void ImportWorkerPaneQOZ::StartImport(std::unique_ptr<ThreadQOZ> thread)
{
    panMain->setCurrentIndex(1);
    btnImportStop->setEnabled(true);
    xThreadImport = std::move(thread);
    // A worker that hands its status over often (once per track) is answered as soon as it
    // pauses or ends, not at the next poll.
    if (AnswerPausesAtOnce) {
        connect(xThreadImport.get(), &ThreadQOZ::Paused, this, &ImportWorkerPaneQOZ::tmrCheckThreadFinished_Action,
                Qt::QueuedConnection);
        connect(xThreadImport.get(), &QThread::finished, this, &ImportWorkerPaneQOZ::tmrCheckThreadFinished_Action,
                Qt::QueuedConnection);
    }
    xThreadImport->start();
    tmrCheckThreadFinished->start();
}

void ImportWorkerPaneQOZ::TakeNewRecords(ImportHost* host, QList<std::shared_ptr<TK3Record>>& records)
{
    wndImport::CompleteItemImport(host, records);
    records.clear();
}

void ImportWorkerPaneQOZ::btnImportStop_Action()
{
    btnImportStop->setEnabled(false);
    if (xThreadImport)
        xThreadImport->AskToStop();
}

void ImportWorkerPaneQOZ::tmrCheckThreadFinished_Action()
{
    if (!xThreadImport) {
        tmrCheckThreadFinished->stop();
        return;
    }
    // A wake-up that arrives while the end is being taken over (its message box runs an event
    // loop) must not take it over twice.
    if (mFinishing)
        return;
    ThreadQOZ* thread = xThreadImport.get();
    // A worker that hands over once per item is answered item after item for up to a frame's time
    // before the page returns to the event loop to paint and to take a click on Stop.
    const auto showStatus = [this, thread](qint64 reason) {
        if (reason == -1) {
            lblBigText->setText(thread->LastMajorStatus);
            progImporting->setMaximum(int(qBound(qint64(0), thread->ProgressMaximum, qint64(INT_MAX))));
            progImporting->setValue(int(qBound(qint64(0), thread->ProgressValue, qint64(INT_MAX))));
        }
    };
    const auto result = AnswerPausesAtOnce ? thread->ServicePauses(showStatus, kServiceSliceMicroseconds)
                                           : thread->ServicePause(showStatus);
    if (result == ThreadQOZ::ServiceResult::Ended)
        finishImport();
}

void ImportWorkerPaneQOZ::finishImport()
{
    tmrCheckThreadFinished->stop();
    mFinishing = true;
    auto* importWindow = qobject_cast<wndImport*>(window());
    TakeOver(*xThreadImport, importWindow ? importWindow->Host() : nullptr);
    panMain->setCurrentIndex(0);
    // The thread stays held while a message shows, so a close meanwhile is only noted.
    if (xThreadImport->HadErrors)
        CoreBasicUI::MsgBoxQOZ(xThreadImport->ErrorMessage, false, true, false, nullptr);
    if (const QString note = CompletionNote(*xThreadImport); !note.isEmpty())
        CoreBasicUI::MsgBoxQOZ(note, false, true, false, nullptr);
    const ToolbarPagesWindowQOZ::RunEnd end{xThreadImport->HadErrors, xThreadImport->AskedToStop,
                                            xThreadImport->WantsToCloseWindow};
    xThreadImport.reset();
    mFinishing = false;
    // A finished import never stops another page's import: the window closes once none runs.
    ToolbarPagesWindowQOZ::RunEndedOnPage(this, end);
}
