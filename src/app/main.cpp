#include "App.h"
#include "CoreBasicUIMsgBox.h"
#include "CoreFileTypes.h"
#include "CrashGuardApplication.h"
#include "FreedMemory.h"
#include "GlobalMethods.h"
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

    // The start-up runs from the event loop, as the document requests of the command line do
    // (they wait for the start-up to finish).
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QTimer::singleShot(0, &app, [&app, arguments] {
        app.HandleCommandLine(arguments);
        app.Event_Open();
    });
    const int code = QCoreApplication::exec();
    MenuBarMain::DestroyShared();
    return code;
}
