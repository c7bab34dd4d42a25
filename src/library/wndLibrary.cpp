#include "wndLibrary.h"

#include "LibraryDocument.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimer>

namespace {
qint64 nextCreationCountNumber()
{
    static qint64 counter = 0;
    return ++counter;
}
} // namespace

wndLibrary::wndLibrary(QWidget* parent)
    : WindowQOZ(parent, FrameDocument),
      ThisDocumentCreationCountNumber(nextCreationCountNumber()),
      mDocument(std::make_unique<LibraryDocument>())
{
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    wCollections = new ViewCollections(this, central);
    panMain = new QStackedWidget(central);
    wLibrary = new ViewLibrary(this, panMain);
    wSummary = new QWidget(panMain);
    panMain->addWidget(wLibrary);
    panMain->addWidget(wSummary);
    layout->addWidget(wCollections);
    layout->addWidget(panMain, 1);
    setCentralWidget(central);

    tmrFullyLoaded = new QTimer(this);
    tmrFullyLoaded->setInterval(1);
}

wndLibrary::~wndLibrary() = default;
