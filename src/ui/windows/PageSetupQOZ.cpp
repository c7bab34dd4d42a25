#include "PageSetupQOZ.h"

#include "CorePreferences.h"
#include "OpenDocumentGuard.h"
#include "SystemPath.h"

#include <QDataStream>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

const QString kKey = QStringLiteral("PageSetup");

PageSetupQOZ::Presenter& pageSetupPresenter()
{
    static PageSetupQOZ::Presenter presenter;
    return presenter;
}

PageSetupQOZ::Presenter& printDialogPresenter()
{
    static PageSetupQOZ::Presenter presenter;
    return presenter;
}

} // namespace

QByteArray PageSetupQOZ::EncodePageLayout(const QPageLayout& layout)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(1) << layout.pageSize().id() << layout.pageSize().size(QPageSize::Point)
        << qint32(layout.orientation()) << qint32(layout.units()) << layout.margins();
    return data;
}

bool PageSetupQOZ::DecodePageLayout(const QByteArray& data, QPageLayout& layout)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 version = 0;
    QSizeF points;
    qint32 orientation = 0;
    qint32 units = 0;
    QMarginsF margins;
    in >> version;
    if (version != 1)
        return false;
    int idValue = 0;
    in >> idValue >> points >> orientation >> units >> margins;
    if (in.status() != QDataStream::Ok)
        return false;
    const auto id = static_cast<QPageSize::PageSizeId>(idValue);
    const QPageSize size = id == QPageSize::Custom ? QPageSize(points, QPageSize::Point) : QPageSize(id);
    if (!size.isValid() || (orientation != QPageLayout::Portrait && orientation != QPageLayout::Landscape)
        || units < QPageLayout::Millimeter || units > QPageLayout::Cicero)
        return false;
    layout = QPageLayout(size, QPageLayout::Orientation(orientation), margins, QPageLayout::Unit(units));
    return layout.isValid();
}

void PageSetupQOZ::SetPageSetupPresenter(Presenter presenter)
{
    pageSetupPresenter() = std::move(presenter);
}

void PageSetupQOZ::SetPrintDialogPresenter(Presenter presenter)
{
    printDialogPresenter() = std::move(presenter);
}

bool PageSetupQOZ::ShowPageSetupDialog(QPrinter& printer, QWidget* parent)
{
    if (const Presenter& presenter = pageSetupPresenter())
        return presenter(printer, parent);
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool PageSetupQOZ::ShowPrintDialog(QPrinter& printer, QWidget* parent)
{
    // A print to a file never writes over the document of an open library: the dialog comes back,
    // as it was left, so that another file or a printer can be chosen, or the print cancelled.
    for (;;) {
        bool confirmed = false;
        if (const Presenter& presenter = printDialogPresenter()) {
            confirmed = presenter(printer, parent);
        } else {
            QPrintDialog dialog(&printer, parent);
            confirmed = dialog.exec() == QDialog::Accepted;
        }
        if (!confirmed)
            return false;
        // The printer writes the file the system names by the output name, the one checked here.
        const QString typed = printer.outputFileName();
        const QString output = SystemPath::Resolved(typed);
        if (output != typed)
            printer.setOutputFileName(output);
        if (output.isEmpty()
            || !OpenDocumentGuard::Refuses(FolderItem(output), false, QStringLiteral("Could not print to this file.")))
            return true;
    }
}

bool PageSetupQOZ::RestoreInto(QPrinter& printer)
{
    const QByteArray stored = CorePreferences::GetPrefsBinaryValue(kKey);
    QPageLayout layout;
    if (stored.isEmpty() || !DecodePageLayout(stored, layout))
        return false;
    printer.setPageLayout(layout);
    return true;
}

void PageSetupQOZ::Store(const QPrinter& printer)
{
    CorePreferences::SetPrefsBinaryValue(kKey, EncodePageLayout(printer.pageLayout()));
}

bool PageSetupQOZ::RunPageSetup(QWidget* parent)
{
    QPrinter printer;
    RestoreInto(printer);
    if (!ShowPageSetupDialog(printer, parent))
        return false;
    Store(printer);
    return true;
}
