#include "WSLglobals.h"

#include "CoreBasicUI.h"
#include "GlobalMethods.h"
#include "Logging.h"
#include "RuntimeException.h"

#include <QApplication>

namespace WSLglobals {

namespace {

DeveloperErrorReporter& installedReporter()
{
    static DeveloperErrorReporter reporter;
    return reporter;
}

FaultInjector& installedInjector()
{
    static FaultInjector injector;
    return injector;
}

void programReporter(const QString& title, const QString& message)
{
    qCInfo(lcStackhaven).noquote() << "Web answer not read:" << title << "-" << message;
    if (!GlobalMethods::DebuggingEnabledQOZ())
        return;
    QApplication::beep();
    // An empty line parts the headline from the detail in the program's message box.
    CoreBasicUI::MsgBoxQOZ(title + QStringLiteral(": \n\n") + message, false, true, false, nullptr);
}

} // namespace

void DeveloperErrorMsg(const QString& title, const QString& message)
{
    const DeveloperErrorReporter reporter = installedReporter();
    if (reporter)
        reporter(title, message);
    else
        programReporter(title, message);
}

DeveloperErrorReporter SetDeveloperErrorReporter(DeveloperErrorReporter reporter)
{
    return std::exchange(installedReporter(), std::move(reporter));
}

FaultInjector SetFaultInjectorForTesting(FaultInjector injector)
{
    return std::exchange(installedInjector(), std::move(injector));
}

QString XMLErrorMessage()
{
    return QStringLiteral("Amazon's servers encountered an internal error or misconfiguration and were unable to "
                          "complete your request. Please try again.");
}

QString NilObjectErrorMessage()
{
    return QStringLiteral("The XML data received by Amazon could not be properly read.  Please try again.");
}

bool ReadStep(const char* place, const std::function<void()>& step)
{
    const QString where = QString::fromLatin1(place);
    try {
        if (installedInjector() && installedInjector()(where))
            throw NilObjectException(QStringLiteral("A node the reading relies on is missing."));
        step();
        return true;
    } catch (const XMLException&) {
        DeveloperErrorMsg(QStringLiteral("XML Error in ") + where, XMLErrorMessage());
    } catch (const NilObjectException&) {
        DeveloperErrorMsg(QStringLiteral("NOE Error in ") + where, NilObjectErrorMessage());
    } catch (const std::exception& error) {
        qCInfo(lcStackhaven).noquote() << "Web answer not read in" << where << "-" << error.what();
    }
    return false;
}

} // namespace WSLglobals
