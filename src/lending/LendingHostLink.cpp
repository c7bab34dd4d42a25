#include "LendingHostLink.h"

#include "LendingHost.h"

#include <QVariant>

void LendingHostLink::Set(LendingHost* host, QObject* owner)
{
    mHost = host;
    mWindow = host ? host->LendingHostWindow() : nullptr;
    if (owner)
        owner->setProperty("wParentLibraryQOZ", QVariant::fromValue<QObject*>(mWindow.data()));
}
