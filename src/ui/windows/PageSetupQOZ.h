#pragma once

#include <QByteArray>

#include <functional>

class QPageLayout;
class QPrinter;
class QWidget;

// The printer set-up kept under "PageSetup": one stored form (a versioned stream of the page
// layout) for the application's Page Setup command, the print window's button and the print
// itself, and the two printing dialogs, which tests answer through the presenters.
class PageSetupQOZ
{
public:
    // A dialog shown for the printer; true when the user confirmed. Tests install their own.
    using Presenter = std::function<bool(QPrinter& printer, QWidget* parent)>;

    static QByteArray EncodePageLayout(const QPageLayout& layout);
    // False (layout untouched) for data that is not a stored layout.
    static bool DecodePageLayout(const QByteArray& data, QPageLayout& layout);

    // The page set-up dialog; an empty presenter restores the platform's dialog.
    static void SetPageSetupPresenter(Presenter presenter);
    // The printer dialog; an empty presenter restores the platform's dialog.
    static void SetPrintDialogPresenter(Presenter presenter);
    static bool ShowPageSetupDialog(QPrinter& printer, QWidget* parent);
    // The printer dialog; an output file that is the document of an open library is refused with
    // a message and the dialog shown again. True when confirmed with a printer or another file.
    static bool ShowPrintDialog(QPrinter& printer, QWidget* parent);

    // Gives the printer the stored layout; false when none is stored (or it cannot be read).
    static bool RestoreInto(QPrinter& printer);
    // Stores the printer's layout as "PageSetup".
    static void Store(const QPrinter& printer);
    // The Page Setup command: the stored layout, the dialog, and the layout stored when confirmed.
    static bool RunPageSetup(QWidget* parent);
};
