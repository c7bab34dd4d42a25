#include "App.h"
#include "CoreBasicUIMsgBox.h"
#include "CoreFileTypes.h"
#include "CrashGuardApplication.h"
#include "FreedMemory.h"
#include "GlobalMethods.h"
#include "InstanceHandOver.h"
#include "MenuBarMain.h"
#include "QtFileDialogPresenter.h"

#include <QTimer>

int main(int argc, char* argv[])
{
    FreedMemory::SetUpAllocator();
    GlobalMethods::PinLocalTimeZone();
    CrashGuardApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Stackhaven"));
    QCoreApplication::setApplicationVersion(App::ShortVersion());

    // A start while the program runs hands its documents and URL commands to the running program
    // and ends, before it shows or changes anything.
    const QStringList requests = App::CommandLineRequests(QCoreApplication::arguments().mid(1));
    InstanceHandOver handOver;
    if (handOver.HandToRunningProgram(requests))
        return 0;

    // Messages and file dialogs are the real windows from here on.
    CoreBasicUI::InstallMsgBoxWindowsQOZ();
    QtFileDialogPresenter::installAsDefault();

    CoreFileTypes::_Initialize();
    App app;
    // A logout or shutdown ends the run as Quit does when nothing is unsaved.
    app.InstallTerminationHandler();
    // The one menu bar, built once; every window shows it through a bar of its own.
    MenuBarMain::Shared();
    app._ApplicationAddMenuHandlers();

    // Later starts hand their requests to this one, which obeys them as its own: at once, or,
    // where this start opened by itself beside a program that took nothing, once that one is gone.
    handOver.Listen([&app](const QStringList& handed) { return app.AcceptHandedOverRequests(handed); });

    // The start-up runs from the event loop, as the document requests of the command line do
    // (they wait for the start-up to finish).
    QTimer::singleShot(0, &app, [&app, requests] {
        app.HandleCommandLine(requests);
        app.Event_Open();
    });
    const int code = QCoreApplication::exec();
    MenuBarMain::DestroyShared();
    return code;
}
