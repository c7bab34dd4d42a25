#include "ProductImageCanvasQOZ.h"

#include "ExtensionGraphics.h"
#include "ExtensionGraphicsDraw.h"
#include "FileType.h"
#include "FolderItemExtension.h"
#include "PictureWellHost.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <algorithm>

namespace {

const QString kCopy = QStringLiteral("Copy Image");
const QString kPaste = QStringLiteral("Paste Image");
const QString kClear = QStringLiteral("Clear Image");
const QString kChoose = QStringLiteral("Choose Image...");

// Whether a MIME type names an image format read here: one of the readers' own types, or one Qt
// builds its picture object of the data from ("image/" and a reader's name, "image/mng" among
// them), so that no bytes reach a reader without being judged as the others are.
bool readableImageType(const QString& type)
{
    if (!type.startsWith(QLatin1String("image/")))
        return false;
    const QByteArray name = type.toLatin1();
    if (QImageReader::supportedMimeTypes().contains(name))
        return true;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return std::any_of(formats.cbegin(), formats.cend(),
                       [&name](const QByteArray& format) { return name == "image/" + format.toLower(); });
}

// The image types the data offers with bytes of a format read here, in the order it offers them,
// PNG first when it is among them: another program often offers one picture in several formats,
// and PNG loses nothing of it.
QStringList offeredImageTypes(const QMimeData& data)
{
    QStringList types;
    for (const QString& type : data.formats()) {
        if (!readableImageType(type))
            continue;
        if (type == QLatin1String("image/png"))
            types.prepend(type);
        else
            types.append(type);
    }
    return types;
}

// Whether the data offers a picture: encoded bytes of a format read here, or a picture object (one
// copied inside the program).
bool offersPicture(const QMimeData* data)
{
    return data && (data->hasImage() || !offeredImageTypes(*data).isEmpty());
}

// The picture the data offers. Its own encoded bytes are read as a file's are, whole and upright as
// their orientation tag says (null when they are no whole picture, or of a format not decoded
// here); Qt's picture object of the same data is neither checked nor turned nor bounded, so it is
// taken only when the data holds no bytes under any of those types: a picture copied inside the
// program.
QImage offeredPicture(const QMimeData* data)
{
    if (!data)
        return QImage();
    for (const QString& type : offeredImageTypes(*data)) {
        const QByteArray bytes = data->data(type);
        if (!bytes.isEmpty())
            return ExtensionGraphics::CloneQOZ(ExtensionGraphics::ReadPictureBytesQOZ(bytes));
    }
    if (data->hasImage())
        return qvariant_cast<QImage>(data->imageData()).copy();
    return QImage();
}

bool clipboardHasPicture()
{
    return offersPicture(QGuiApplication::clipboard()->mimeData());
}

// A file read as a picture; null when it is none (no message: a well accepts any file and ignores
// what it cannot read).
QImage readPicture(const QString& path)
{
    if (path.isEmpty())
        return QImage();
    return ExtensionGraphics::ReadPictureFileQOZ(FolderItem(path));
}

} // namespace

ProductImageCanvasQOZ::ProductImageCanvasQOZ(QWidget* parent) : CanvasQOZ(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    PopUpMenuQOZ = [](QMenu* menu, const QPoint& position) { return menu->exec(position); };
    ChooseFileQOZ = [] {
        const FolderItem file = FolderItemExtension::GetOpenFileQOZ(QStringLiteral("Choose an Image"), QString());
        return file.isNull() ? QString() : file.path();
    };
}

QImage ProductImageCanvasQOZ::CurrentRecordPictureQOZ() const
{
    const auto* host = dynamic_cast<const PictureWellHost*>(PictureWellHost::HostOf(this));
    return host ? host->PictureWellRecordPictureQOZ() : QImage();
}

QStringList ProductImageCanvasQOZ::MenuCaptionsQOZ() const
{
    const auto* host = dynamic_cast<const PictureWellHost*>(PictureWellHost::HostOf(this));
    const bool hasPicture = host && host->PictureWellHasRecordPictureQOZ();
    QStringList captions;
    if (hasPicture)
        captions << kCopy;
    if (clipboardHasPicture())
        captions << kPaste;
    if (hasPicture)
        captions << kClear;
    captions << kChoose;
    return captions;
}

void ProductImageCanvasQOZ::place(const QImage& picture)
{
    QWidget* host = PictureWellHost::HostOf(this);
    PictureWellHost::HandlePasteImage(picture, host ? host : parentWidget());
}

void ProductImageCanvasQOZ::ChooseImageQOZ()
{
    const QImage picture = readPicture(ChooseFileQOZ ? ChooseFileQOZ() : QString());
    if (!picture.isNull())
        place(ExtensionGraphics::CloneQOZ(picture));
}

void ProductImageCanvasQOZ::HandleMenuChoiceQOZ(const QString& caption)
{
    if (caption == kCopy) {
        const QImage picture = CurrentRecordPictureQOZ();
        if (!picture.isNull())
            QGuiApplication::clipboard()->setImage(picture);
    } else if (caption == kPaste) {
        const QImage picture = offeredPicture(QGuiApplication::clipboard()->mimeData());
        if (!picture.isNull())
            place(picture);
    } else if (caption == kClear) {
        place(QImage());
    } else if (caption == kChoose) {
        ChooseImageQOZ();
    }
}

bool ProductImageCanvasQOZ::MouseDown(qint64 x, qint64 y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    const bool contextual = (buttons & Qt::RightButton) ||
                            ((buttons & Qt::LeftButton) && (QGuiApplication::keyboardModifiers() & Qt::MetaModifier));
    if (!contextual)
        return false;
    QMenu menu(this);
    for (const QString& caption : MenuCaptionsQOZ())
        menu.addAction(caption);
    QAction* chosen = PopUpMenuQOZ ? PopUpMenuQOZ(&menu, QCursor::pos()) : nullptr;
    if (chosen)
        HandleMenuChoiceQOZ(chosen->text());
    return true;
}

void ProductImageCanvasQOZ::Paint(QPainter& g)
{
    if (!BackdropQOZ().isNull())
        return;
    const QRectF area(0, 0, width(), height());
    g.fillRect(area, palette().color(QPalette::Window));
    g.setPen(palette().color(QPalette::Mid));
    g.drawRect(QRectF(0, 0, width() - 1, height() - 1));
    const QFont font = ExtensionGraphics::FontQOZ(QStringLiteral("System"), 0, false);
    g.setFont(font);
    const QFontMetricsF metrics(font);
    const QString caption = QStringLiteral("Drop Image Here");
    const double W = width();
    const double H = height();
    const QString shown = metrics.elidedText(caption, Qt::ElideRight, W - 14);
    const double tw = metrics.horizontalAdvance(shown);
    const double th = metrics.boundingRect(QRectF(0, 0, W - 12, H), Qt::TextWordWrap, shown).height();
    g.drawText(QPointF((W - 12 - tw) / 2 + 7, metrics.ascent() + (H - th) / 2), shown);
}

void ProductImageCanvasQOZ::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data && (offersPicture(data) || data->hasUrls()))
        event->acceptProposedAction();
}

void ProductImageCanvasQOZ::dropEvent(QDropEvent* event)
{
    if (DropMimeDataQOZ(event->mimeData()))
        event->acceptProposedAction();
}

bool ProductImageCanvasQOZ::DropMimeDataQOZ(const QMimeData* data)
{
    if (!data)
        return false;
    if (offersPicture(data)) {
        const QImage picture = offeredPicture(data);
        if (!picture.isNull())
            place(picture);
        return true;
    }
    // Only the first of several files is read.
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return false;
    const QImage picture = readPicture(urls.first().toLocalFile());
    if (!picture.isNull())
        place(ExtensionGraphics::CloneQOZ(picture));
    return true;
}
