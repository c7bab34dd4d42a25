// Every road a picture takes into the program, on a real library window over a document on disk:
// bytes whole and cut short (as a download that broke off leaves them), tagged to be turned, and
// of each format, against the reader itself, the import covers, a document that already holds
// them, a borrower's stored photo, and the item editor's paste, drop, Choose Image... (through the
// file dialog seam), dropped file and artwork download (from 127.0.0.1). A picture that is not
// whole is no picture and leaves the item's own one byte for byte; a taken one stands upright;
// stored bytes are shown as far as they decode and saved back unchanged.

#include "Bounded.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "Database.h"
#include "EncodedPicture.h"
#include "ExtensionGraphics.h"
#include "FileDialogPresenter.h"
#include "HTTPSocketQOZ.h"
#include "ImportCoverBytes.h"
#include "ImportCoverQOZ.h"
#include "LibraryBorrowerEditors.h"
#include "LibraryDocument.h"
#include "LibraryItemEditors.h"
#include "PictureFixtures.h"
#include "ProductImageCanvasQOZ.h"
#include "RowSet.h"
#include "ScratchPreferences.h"
#include "TK3BorrowerAccount.h"
#include "TK3DragItemData.h"
#include "TK3Record.h"
#include "TlsTestServer.h"
#include "UtilityButtonBar.h"
#include "XMLCoding.h"
#include "XMLExtension.h"
#include "wndBorrowerDetails.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <sys/stat.h>

using PictureFixtures::declaring;
using PictureFixtures::Fixture;
using PictureFixtures::threeComponents;

namespace {

// Answers every open dialog with one file.
class ChosenFile : public FileDialogPresenter
{
public:
    QString path;
    int asked = 0;
    QList<FolderItem> showDialog(const FileDialogRequest& request) override
    {
        ++asked;
        if (request.kind != FileDialogRequest::OpenFile || path.isEmpty())
            return {};
        return {FolderItem(path)};
    }
};

QImage decoded(const QByteArray& bytes)
{
    return QImage::fromData(bytes);
}

// An uncompressed 24-bit TGA of the picture, its rows from the top: a format without a signature,
// known only by its name.
QByteArray tga(const QImage& picture)
{
    QByteArray out(18, '\0');
    out[2] = 2; // true colour, uncompressed
    out[12] = char(picture.width() & 0xFF);
    out[13] = char(picture.width() >> 8);
    out[14] = char(picture.height() & 0xFF);
    out[15] = char(picture.height() >> 8);
    out[16] = 24;
    out[17] = 0x20; // the first row is the top one
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            out += char(qBlue(pixel));
            out += char(qGreen(pixel));
            out += char(qRed(pixel));
        }
    }
    // The footer that makes it a TGA 2.0 file, the only kind the reader takes.
    return out + QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18);
}

// Writes the bytes and, when size is larger, makes the file that long without writing the rest (a
// sparse file: no disk taken).
bool writeFile(const QString& path, const QByteArray& bytes, qint64 size = 0)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
           (size <= bytes.size() || file.resize(size));
}

// A 24-bit BMP header of that size whose pixel rows are all left unwritten: zero, black.
QByteArray bmpHeader(int width, int height)
{
    using PictureFixtures::littleEndian;
    const quint32 rowBytes = quint32((width * 24 + 31) / 32 * 4);
    const quint32 data = rowBytes * quint32(height);
    QByteArray out("BM");
    out += littleEndian(54 + data, 4) + QByteArray(4, '\0') + littleEndian(54, 4);
    out += littleEndian(40, 4) + littleEndian(quint32(width), 4) + littleEndian(quint32(height), 4);
    out += littleEndian(1, 2) + littleEndian(24, 2) + littleEndian(0, 4) + littleEndian(data, 4);
    out += littleEndian(2835, 4) + littleEndian(2835, 4) + QByteArray(8, '\0');
    return out;
}

// Qt's image allocation limit, lowered while the object lives so that a small fixture stands for
// a camera's full-sized photo.
class LoweredAllocationLimit
{
public:
    explicit LoweredAllocationLimit(bool lower, int megabytes) : previous(QImageReader::allocationLimit())
    {
        if (lower)
            QImageReader::setAllocationLimit(megabytes);
    }
    ~LoweredAllocationLimit() { QImageReader::setAllocationLimit(previous); }
    LoweredAllocationLimit(const LoweredAllocationLimit&) = delete;
    LoweredAllocationLimit& operator=(const LoweredAllocationLimit&) = delete;

private:
    int previous;
};

// 2000 x 1500 x 4 bytes is 12 MB: over this, as 8000 x 6000 is over Qt's own limit.
constexpr int kLoweredLimitMB = 8;

// Encoded as Qt writes JPEGs: interleaved, colour at 4:2:0.
QByteArray jpegOf(const QImage& picture, bool progressive)
{
    return PictureFixtures::encode(picture, "jpeg", progressive);
}

QImage grey(const QImage& picture)
{
    return picture.convertToFormat(QImage::Format_Grayscale8);
}

// Data another program offers, as Qt gives it here: beside the bytes under each type, a picture
// object that Qt builds of the bytes under the first type that is "image/" and a reader's name,
// PNG first (as it does for the display's clipboard and drops from outside).
class OtherProgramData : public QMimeData
{
public:
    bool hasFormat(const QString& type) const override
    {
        return type == QLatin1String("application/x-qt-image") ? !imageBytes().isEmpty() : QMimeData::hasFormat(type);
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType metaType) const override
    {
        if (type == QLatin1String("application/x-qt-image"))
            return QImage::fromData(imageBytes());
        return QMimeData::retrieveData(type, metaType);
    }

private:
    QByteArray imageBytes() const
    {
        QStringList types;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            types.append(QStringLiteral("image/") + QString::fromLatin1(format.toLower()));
        types.move(types.indexOf(QStringLiteral("image/png")), 0);
        for (const QString& type : types)
            if (QMimeData::hasFormat(type))
                return data(type);
        return QByteArray();
    }
};

// Hands the well the data (taken over) as the road says: put on the clipboard and Paste Image
// chosen from the well's menu ("paste"), or dropped on it. Whether the well offered the paste or
// accepted the drop.
bool offerToWell(ProductImageCanvasQOZ& well, QMimeData* data, const QString& road)
{
    if (road == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setMimeData(data);
        if (!well.MenuCaptionsQOZ().contains(QStringLiteral("Paste Image")))
            return false;
        well.HandleMenuChoiceQOZ(QStringLiteral("Paste Image"));
        return true;
    }
    const bool accepted = well.DropMimeDataQOZ(data);
    delete data;
    return accepted;
}

// The size of the picture the road makes of the bytes (written at path for the file road), upright;
// invalid for none. "import bytes" is a store's cover (QSize(0, 0): bytes kept that decode to
// nothing), "import cover" the cover another program's store names read from its bytes, "stored"
// the stored road at 128 x 128, "stored whole" at the size the bytes hold, "header size" the size
// read from the bytes' header, or by decoding them whole where it gives none, and "header only" the
// size read from the header alone. On the import roads, the item given (a new book when none is)
// takes the cover, and assigned tells whether the road took it.
QSize sizeOnRoad(const QString& road, const QByteArray& bytes, const QString& path, TK3Record* item = nullptr,
                 bool* assigned = nullptr)
{
    const auto sizeOf = [](const QImage& picture) { return picture.isNull() ? QSize() : picture.size(); };
    if (road == QLatin1String("file"))
        return sizeOf(ExtensionGraphics::ReadPictureFileQOZ(FolderItem(path)));
    if (road == QLatin1String("bytes"))
        return sizeOf(ExtensionGraphics::ReadPictureBytesQOZ(bytes));
    TK3Record book(TK3Record::KindBook);
    TK3Record& cover = item ? *item : book;
    if (road == QLatin1String("import bytes")) {
        ImportCoverBytes::AssignCoverBytes(cover, bytes);
        if (assigned)
            *assigned = true;
        return cover.ProductImage.isNull() ? QSize() : cover.ProductImage.image().size();
    }
    if (road == QLatin1String("import cover")) {
        const bool taken = ImportCoverQOZ::AssignFromBytes(cover, bytes);
        if (assigned)
            *assigned = taken;
        if (!taken)
            return QSize();
        return cover.ProductImage.image().isNull() ? QSize(0, 0) : cover.ProductImage.image().size();
    }
    if (road == QLatin1String("stored"))
        return sizeOf(ExtensionGraphics::DecodeStoredPictureQOZ(bytes, QSize(128, 128)));
    if (road == QLatin1String("stored whole"))
        return sizeOf(ExtensionGraphics::DecodeStoredPictureQOZ(bytes));
    if (road == QLatin1String("header size"))
        return ExtensionGraphics::PictureHeaderSizeQOZ(bytes, true);
    if (road == QLatin1String("header only"))
        return ExtensionGraphics::PictureHeaderSizeQOZ(bytes, false);
    qWarning("no road %s", qPrintable(road));
    return QSize(-2, -2);
}

// The type of an ICNS entry that Qt's reader warns for as it parses it: no icon's name.
constexpr char kUnnamedEntry[] = "bad!";

// The entries Qt's ICNS reader parses while the object lives, counted by the warning it gives for
// each entry of a type it does not know. Its other warnings are dropped, and every other message
// goes on to the handler before.
class IcnsEntriesParsed
{
public:
    IcnsEntriesParsed()
    {
        parsed = 0;
        previous = qInstallMessageHandler(&IcnsEntriesParsed::handle);
    }
    ~IcnsEntriesParsed() { qInstallMessageHandler(previous); }
    IcnsEntriesParsed(const IcnsEntriesParsed&) = delete;
    IcnsEntriesParsed& operator=(const IcnsEntriesParsed&) = delete;
    // The entries parsed since the last ask.
    int take() { return std::exchange(parsed, 0); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.startsWith(QLatin1String("parseIconEntryInfo(): Failed, OSType doesn't match"))) {
            ++parsed;
            return;
        }
        for (const char* reader : {"parseIconEntryInfo(", "QICNSHandler::", "Scan of the icon variant container", "readMask(",
                                   "QBuffer::seek: Invalid pos", "QIODevice::skip (QBuffer): Called with maxSize < 0"})
            if (message.startsWith(QLatin1String(reader)))
                return;
        if (previous)
            previous(type, context, message);
    }
    static inline int parsed = 0;
    static inline QtMessageHandler previous = nullptr;
};

// An ICNS's own header declaring that length, then the blocks.
QByteArray icnsDeclaring(quint32 declared, const QByteArray& blocks)
{
    return QByteArray("icns") + PictureFixtures::bigEndian(declared, 4) + blocks;
}

// A block header of that type and length, whatever the bytes after it.
QByteArray icnsHeader(const char* type, quint32 length)
{
    return QByteArray(type, 4) + PictureFixtures::bigEndian(length, 4);
}

// That many entries of 8 bytes that the reader warns for.
QByteArray unnamedEntries(int count)
{
    return icnsHeader(kUnnamedEntry, 8).repeated(count);
}

// An ICNS of random blocks, of the five icon variant containers, a table of contents, 'icnV',
// 'icns', 'clut' and entries of the type the reader warns for. A length is exact, 0, under a
// header, a few bytes off or 0xFFFFFFFF; a container or table holds up to 400 entries, now and then
// with 1 to 7 stray bytes after them; the file's own header declares 8, 16, any length up to the
// bytes' own, or theirs.
QByteArray randomIcns(QRandomGenerator& random)
{
    static const char* const types[] = {"tile", "over", "open", "drop", "odrp", "TOC ", "icnV", "icns", "clut", kUnnamedEntry};
    const auto lengthOf = [&](qsizetype exact) -> quint32 {
        switch (random.bounded(10)) {
        case 0:
            return 0;
        case 1:
            return 1 + random.bounded(7);
        case 2:
            return quint32(std::max<qsizetype>(exact + random.bounded(-4, 5), 0));
        case 3:
            return 0xFFFFFFFF;
        default:
            return quint32(exact);
        }
    };
    QByteArray blocks;
    for (int i = 0, count = 1 + random.bounded(5); i < count; ++i) {
        const char* type = types[random.bounded(int(std::size(types)))];
        const QByteArray name(type, 4);
        QByteArray data;
        if (name == "tile" || name == "over" || name == "open" || name == "drop" || name == "odrp" || name == "TOC ") {
            data = unnamedEntries(random.bounded(401));
            if (random.bounded(4) == 0)
                data += QByteArray(1 + random.bounded(7), 'x');
        } else {
            data = QByteArray(name == "icnV" ? 4 : random.bounded(17), 'x');
        }
        blocks += icnsHeader(type, lengthOf(8 + data.size())) + data;
    }
    const quint32 size = quint32(8 + blocks.size());
    switch (random.bounded(4)) {
    case 0:
        return icnsDeclaring(8, blocks);
    case 1:
        return icnsDeclaring(16, blocks);
    case 2:
        return icnsDeclaring(random.bounded(size + 1), blocks);
    default:
        return icnsDeclaring(size, blocks);
    }
}

} // namespace

class tst_PictureRoads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyRoadTakesAWholePictureUpright_data();
    void everyRoadTakesAWholePictureUpright();
    void filesAreJudgedByTheirFirstBytesAndKeptWithinBounds_data();
    void filesAreJudgedByTheirFirstBytesAndKeptWithinBounds();
    void multiScanJpegsAreDecodedWithinTheirCoefficients_data();
    void multiScanJpegsAreDecodedWithinTheirCoefficients();
    void theWellJudgesEveryPictureOfferedAsAFiles_data();
    void theWellJudgesEveryPictureOfferedAsAFiles();
    void everyPictureCostsWhatItsBytesHold_data();
    void everyPictureCostsWhatItsBytesHold();
    void theHeaderRoadGivesTheSizeTheDecoderBuilds();
    void icnsWalkBoundsWhatTheReaderParses();

private:
    QList<Fixture> fixtures;
    QTemporaryDir dir;
    FolderItem pristine;
    QString itemID;
    QString borrowerID;
    // The item's own picture, as the document stores it.
    QByteArray ownBytes;
    TlsTest::TlsServer server;
    std::shared_ptr<ChosenFile> chooser = std::make_shared<ChosenFile>();
    std::shared_ptr<FileDialogPresenter> previousChooser;
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<wndLibrary> window;
    CoreBasicUI::MsgBoxPresenter previousPresenter;

    QString fileOf(int index) const
    {
        return dir.filePath(QStringLiteral("fixture-%1.%2").arg(index).arg(fixtures.at(index).extension));
    }
    // A copy of the document to work on, opened in a new window; null when it could not be made.
    // With picture bytes, another program stored them in the copy as the item's picture and the
    // borrower's.
    FolderItem openCopy(const QString& name, const std::optional<QByteArray>& storedPicture = std::nullopt)
    {
        const FolderItem copy(dir.filePath(name));
        QFile::remove(copy.path());
        if (!QFile::copy(pristine.path(), copy.path()))
            return FolderItem();
        if (storedPicture) {
            Database db;
            if (!db.open(copy.path())
                || !db.execute(QStringLiteral("UPDATE ItemFields SET ValuePicture = ? WHERE ParentRecordUID = ? AND "
                                              "Name = 'ProductImage'"),
                               {*storedPicture, itemID})
                || !db.execute(QStringLiteral("UPDATE BorrowerAccounts SET UserIcon = ? WHERE UniqueID = ?"),
                               {*storedPicture, borrowerID}))
                return FolderItem();
        }
        window = std::make_unique<wndLibrary>();
        window->LoadFile(copy);
        return copy;
    }
    LibraryContents::ItemPtr item() const { return window->Document().ItemWithID(itemID); }
    wndBorrowerDetails* openBorrower()
    {
        const LibraryDocument& doc = window->Document();
        window->BorrowerEdit(doc.xBorrowers().at(doc.ReturnBorrowerArrayPosFromUID(borrowerID)));
        const QList<wndBorrowerDetails*> editors = wndBorrowerDetails::OpenWindows(window.get());
        return editors.size() == 1 ? editors.first() : nullptr;
    }
    // A value of the saved document, read with SQL.
    static QByteArray storedBlob(const FolderItem& file, const QString& sql, const QString& id)
    {
        Database db;
        if (!db.open(file.path(), Database::OpenMode::ReadOnly))
            return "unreadable";
        RowSet rows = db.select(sql, {id});
        return rows.atEnd() ? QByteArray("no row") : rows.blob(0);
    }
    // Runs the steps on the bytes, written to a file named ".jpg" at the path they are given, in a
    // child process that may take no more than extraMemory (256 MB unless told) above this one's
    // memory; with lowLimit, under Qt's allocation limit lowered to stand for a camera's full-sized
    // photo. Whether they passed.
    bool withinBound(const QByteArray& bytes, bool lowLimit, const std::function<void(const QString&)>& steps,
                     qint64 extraMemory = qint64(256) << 20)
    {
        const LoweredAllocationLimit limit(lowLimit, kLoweredLimitMB);
        const QString path = dir.filePath(QStringLiteral("bounded picture.jpg"));
        if (!writeFile(path, bytes))
            return false;
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Insufficient memory")));
        // Qt converts and scales a large picture on its thread pool; the child has none of this
        // process's threads, so none may be left in the pool for it to wait on.
        QThreadPool::globalInstance()->waitForDone();
        return TestSupport::RunBounded([&] { steps(path); }, TestSupport::Bounds{30, qint64(64) << 20, extraMemory});
    }
    QByteArray storedItemPicture(const FolderItem& file) const
    {
        return storedBlob(file,
                          QStringLiteral("SELECT ValuePicture FROM ItemFields WHERE ParentRecordUID = ? AND "
                                         "Name = 'ProductImage'"),
                          itemID);
    }
};

void tst_PictureRoads::initTestCase()
{
    QVERIFY(dir.isValid());
    fixtures = PictureFixtures::all();
    for (int i = 0; i < fixtures.size(); ++i) {
        QFile file(fileOf(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(fixtures.at(i).bytes), fixtures.at(i).bytes.size());
    }
    previousChooser = FileDialogPresenter::install(chooser);
    LibraryBorrowerEditors::SetHooks();

    // Files judged by their first bytes, and files too large to read: the sparse ones take no disk.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("served")));
    const auto served = [this](const char* name) { return dir.filePath(QStringLiteral("served/") + QLatin1String(name)); };
    const QImage picture = PictureFixtures::banded();
    const QByteArray jpeg = PictureFixtures::encode(picture, "jpeg");
    const QByteArray png = PictureFixtures::encode(picture, "png");
    const QByteArray camera = PictureFixtures::encode(PictureFixtures::banded(2000, 1500), "jpeg");
    QVERIFY(writeFile(served("film.mkv"), QByteArray::fromHex("1a45dfa3a3428681") + "matroska", qint64(1536) << 20));
    QVERIFY(writeFile(served("film.jpg"), QByteArray::fromHex("1a45dfa3a3428681") + "matroska", qint64(1536) << 20));
    QVERIFY(writeFile(served("photo and more.jpg"), jpeg, qint64(300) << 20));
    QVERIFY(writeFile(served("black.bmp"), bmpHeader(5000, 5000), 54 + qint64(15000) * 5000));
    QVERIFY(writeFile(served("camera.jpg"), camera));
    QVERIFY(::mkfifo(QFile::encodeName(served("pipe.jpg")).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), served("zero.jpg")));
    // Fine detail over the bands, so that it takes about 100 KB.
    QImage detailed = PictureFixtures::banded(1000, 1000);
    for (int y = 150; y < 350; ++y)
        for (int x = 0; x < 1000; ++x)
            detailed.setPixel(x, y, (x * 7 + y * 13) % 11 < 5 ? qRgb(30, 90, 30) : qRgb(255, 255, 255));
    const QByteArray photo = PictureFixtures::encode(detailed, "jpeg");
    QVERIFY2(photo.size() > 80000 && photo.size() < 200000, QByteArray::number(photo.size()));
    QVERIFY(writeFile(served("photo.jpg"), photo));
    QVERIFY(writeFile(served("grey camera.jpg"),
                      PictureFixtures::encode(PictureFixtures::banded(2000, 1500).convertToFormat(QImage::Format_Grayscale8),
                                              "jpeg")));
    QVERIFY(writeFile(served("camera tagged 6.jpg"), PictureFixtures::withExif(camera, 6)));
    QVERIFY(writeFile(served("small camera.jpg"), PictureFixtures::encode(PictureFixtures::banded(1200, 900), "jpeg")));
    QVERIFY(writeFile(served("camera.png"), PictureFixtures::encode(PictureFixtures::banded(2000, 1500), "png")));
    QVERIFY(writeFile(served("red.jpg"), png));
    if (QImageWriter::supportedImageFormats().contains("webp"))
        QVERIFY(writeFile(served("red-webp.jpg"), PictureFixtures::encode(picture, "webp")));
    QVERIFY(writeFile(served("jpeg.png"), jpeg));
    QVERIFY(writeFile(served("cut jpeg.png"), jpeg.left(jpeg.size() / 2)));
    QVERIFY(writeFile(served("picture"), png));
    QVERIFY(writeFile(served("picture.tga"), tga(picture)));
    // The same bytes under names a reader is registered under, names none is, and no name.
    const QByteArray mng16 = PictureFixtures::named(QStringLiteral("mng")).bytes;
    for (const char* folder : {"mng", "large-mng", "png", "camera"})
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("served/") + QLatin1String(folder)));
    for (const char* name :
         {"mng/cover.xyz", "mng/cover.php", "mng/cover.image", "mng/cover.mng", "mng/cover.jpg", "mng/cover"})
        QVERIFY(writeFile(served(name), mng16));
    QVERIFY(writeFile(served("large-mng/cover.xyz"), PictureFixtures::mngOfAJngDeclaring(8000)));
    const QByteArray png16 = PictureFixtures::encode(PictureFixtures::banded(16, 16), "png");
    QVERIFY(writeFile(served("png/cover.xyz"), png16));
    QVERIFY(writeFile(served("png/cover.php"), png16));
    QVERIFY(writeFile(served("camera/cover.jfif"), camera));
    const QByteArray ico16 = PictureFixtures::encode(PictureFixtures::banded(16, 16), "ico");
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("served/ico")));
    QVERIFY(writeFile(served("ico/cover.xyz"), ico16));
    QVERIFY(writeFile(served("ico/cover"), ico16));
    QVERIFY(writeFile(served("camera/cover.php"), camera));
    // Whole by its structure, but its first Huffman table claims three codes one bit long, which
    // the decoder refuses once it starts: a header and a walk alone take it.
    QByteArray damaged = jpeg;
    const qsizetype table = damaged.indexOf(QByteArray("\xFF\xC4", 2));
    QVERIFY(table > 0);
    const qsizetype counts = table + 5;
    int longer = 1; // a longer length with three codes or more, which gives them
    while (longer < 16 && quint8(damaged.at(counts + longer)) < 3)
        ++longer;
    QVERIFY(longer < 16);
    damaged[counts] = char(damaged.at(counts) + 3);
    damaged[counts + longer] = char(damaged.at(counts + longer) - 3);
    QVERIFY(writeFile(served("damaged table.jpg"), damaged));

    // Downloads are served by name from the fixtures.
    if (QSslSocket::supportsSsl()) {
        QVERIFY(server.start());
        HTTPSocketQOZ::SetExtraCaCertificates(
            QSslCertificate::fromData(TlsTest::readFixture(QStringLiteral("test-ca.pem"))));
        server.handler = [this](const TlsTest::Request& request) {
            TlsTest::Response response;
            for (int i = 0; i < fixtures.size(); ++i)
                if (request.path == "/" + QFileInfo(fileOf(i)).fileName().toLatin1())
                    response.body = fixtures.at(i).bytes;
            // The files of the served folder, under any name.
            if (response.body.isEmpty() && request.path.startsWith("/served/")) {
                QFile file(dir.filePath(QStringLiteral("served/") + QString::fromLatin1(request.path.mid(8))));
                if (file.open(QIODevice::ReadOnly))
                    response.body = file.readAll();
            }
            response.status = response.body.isEmpty() ? 404 : 200;
            return response;
        };
    }

    // "The Door's Voyage" with a picture of its own and a borrower with a photo, saved.
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    pristine = FolderItem(dir.filePath(QStringLiteral("Pristine.tk3")));
    wndLibrary first;
    first.LoadFile(FolderItem());
    auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
    book->Title = QStringLiteral("The Door's Voyage");
    QImage own(120, 160, QImage::Format_RGB32);
    own.fill(Qt::darkGreen);
    ownBytes = PictureFixtures::encode(own, "png");
    book->ProductImage = EncodedPicture::fromEncoded(ownBytes);
    book->UniqueID = first.Document().GenerateNewUIDItem();
    itemID = book->UniqueID;
    first.Document().AddItem(book);
    auto ann = std::make_shared<TK3BorrowerAccount>();
    ann->UniqueID = first.Document().GenerateNewUIDBorrowerAccount();
    ann->FirstName = QStringLiteral("Ann");
    ann->SetUserIcon(own);
    borrowerID = ann->UniqueID;
    first.Document().AddBorrower(ann);
    QVERIFY(first.SaveDocument(pristine, false));
    QCOMPARE(storedItemPicture(pristine), ownBytes);
    prefs.reset();
}

void tst_PictureRoads::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
    LibraryItemEditors::SetHooks();
    chooser->path.clear();
    chooser->asked = 0;
}

void tst_PictureRoads::cleanup()
{
    for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
        delete editor;
    for (wndBorrowerDetails* editor : wndBorrowerDetails::OpenWindows()) {
        editor->doNotSave = true;
        delete editor;
    }
    window.reset();
    QGuiApplication::clipboard()->clear();
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    prefs.reset();
}

void tst_PictureRoads::everyRoadTakesAWholePictureUpright_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("red"); // the edge the red lies on; empty: not looked at
    QTest::addColumn<QString>("blue");
    // What is then stored: "own" (the bytes given), "png" (the picture taken, as PNG), "before"
    // (the item's own picture, untouched), "none" (no picture).
    QTest::addColumn<QString>("stores");

    const QStringList roads = {"reader", "import bytes", "import cover", "stored",      "paste",
                               "choose", "download",     "drop",         "dropped file"};
    // The drops read the bytes as the paste does, and the download its file as Choose Image...
    // does: a few kinds show it.
    const QStringList fewer = {"jpeg", "jpeg cut at half", "progressive jpeg cut before its third scan",
                               "jpeg tagged 6", "png cut", "gif cut", "bmp cut"};
    const QList<Fixture> all = PictureFixtures::all();
    for (int i = 0; i < all.size(); ++i) {
        const Fixture& f = all.at(i);
        for (const QString& road : roads) {
            if ((road.startsWith(QLatin1String("drop")) || road == QLatin1String("download")) && !fewer.contains(f.name))
                continue;
            // Stored bytes are decoded as far as they go: the decoders give a picture for a cut
            // JPEG, GIF or BMP, none for a cut PNG; what a cut file shows is theirs to say. An MNG
            // is decoded on no road.
            const bool stored = road == QLatin1String("stored");
            const bool cutShows = QList<QByteArray>{"image/jpeg", "image/gif", "image/bmp"}.contains(f.mimeType);
            const bool taken = f.whole || (stored && cutShows);
            QSize size = f.size;
            const QString red = f.whole ? f.redEdge : QString();
            const QString blue = f.whole ? f.blueEdge : QString();
            QString stores;
            if (road.startsWith(QLatin1String("import"))) {
                // A cover that fits keeps its own bytes; a larger one is reduced.
                const bool fits = f.size.width() <= 1024 && f.size.height() <= 1024;
                size = ExtensionGraphics::FittedSizeQOZ(f.size, 1024, 1024);
                stores = !taken ? "none" : fits ? "own" : "png";
            } else if (stored) {
                stores = "own";
            } else if (road != QLatin1String("reader")) {
                size = ExtensionGraphics::FittedSizeQOZ(f.size, 1024, 1024);
                stores = taken ? "png" : "before";
            }
            QTest::newRow(qPrintable(f.name + QStringLiteral(" / ") + road))
                << i << road << taken << size << red << blue << stores;
        }
    }
}

void tst_PictureRoads::everyRoadTakesAWholePictureUpright()
{
    QFETCH(int, index);
    QFETCH(QString, road);
    QFETCH(bool, taken);
    QFETCH(QSize, size);
    QFETCH(QString, red);
    QFETCH(QString, blue);
    QFETCH(QString, stores);
    const Fixture& f = fixtures.at(index);
    QImage shown;
    QByteArray kept;
    bool storedSomething = false;

    if (road == QLatin1String("reader")) {
        shown = ExtensionGraphics::ReadPictureBytesQOZ(f.bytes);
        QCOMPARE(ExtensionGraphics::ReadPictureFileQOZ(FolderItem(fileOf(index))).size(), shown.size());
    } else if (road == QLatin1String("import bytes") || road == QLatin1String("import cover")) {
        TK3Record cover(TK3Record::KindBook);
        if (road == QLatin1String("import bytes"))
            ImportCoverBytes::AssignCoverBytes(cover, f.bytes);
        else
            QCOMPARE(ImportCoverQOZ::AssignFromBytes(cover, f.bytes), taken);
        shown = cover.ProductImage.image();
        kept = cover.ProductImage.encoded();
        storedSomething = !cover.ProductImage.isNull();
    } else if (road == QLatin1String("stored")) {
        // A document written elsewhere holds the bytes as the item's picture and the borrower's.
        const FolderItem file = openCopy(QStringLiteral("Stored.tk3"), f.bytes);
        QVERIFY(!file.isNull());
        QVERIFY(item());
        shown = item()->ProductImage.image();
        // The editor's well draws that picture, fitted within 160 x 160.
        wndItemDetails* editor = LibraryItemEditors::EditorOf(*window, item());
        QVERIFY(editor);
        auto* well = editor->findChild<ProductImageCanvasQOZ*>(QStringLiteral("cvsItemImage"));
        QVERIFY(well);
        QCOMPARE(well->BackdropQOZ().isNull(), !taken);
        if (taken)
            QCOMPARE(well->BackdropQOZ().Pic.size(), ExtensionGraphics::FittedSizeQOZ(size, 160, 160));
        delete editor;
        // The borrower's photo stands the same way, whole and in the list's and the editor's
        // sizes, which are made from a reduced reading of a large photo.
        const auto& borrowers = window->Document().xBorrowers();
        QCOMPARE(borrowers.size(), 1);
        const TK3BorrowerAccount& ann = *borrowers.first();
        QCOMPARE(ann.UserIcon().size(), taken ? size : QSize(0, 0));
        for (const int box : {16, 128}) {
            const QImage small = ann.UserIconWithin(box, box);
            QCOMPARE(small.size(), taken ? ExtensionGraphics::FittedSizeQOZ(size, box, box) : QSize(0, 0));
        }
        if (!red.isEmpty())
            QCOMPARE(PictureFixtures::edgeHolding(ann.UserIcon(), QColor(255, 0, 0)), red);
        // File > Save writes the bytes back as they came.
        QVERIFY(window->SaveDocument(file, false));
        kept = storedItemPicture(file);
        storedSomething = true;
        QCOMPARE(storedBlob(file, QStringLiteral("SELECT UserIcon FROM BorrowerAccounts WHERE UniqueID = ?"),
                            borrowerID),
                 f.bytes);
    } else {
        // The item editor of "The Door's Voyage", on a copy of the document.
        const FolderItem file = openCopy(QStringLiteral("Edited.tk3"));
        QVERIFY(!file.isNull());
        wndItemDetails* editor = LibraryItemEditors::EditorOf(*window, item());
        QVERIFY(editor);
        auto* well = editor->findChild<ProductImageCanvasQOZ*>(QStringLiteral("cvsItemImage"));
        QVERIFY(well);
        const QSize before = well->BackdropQOZ().Pic.size();
        QCOMPARE(before, QSize(120, 160));
        if (road == QLatin1String("paste") || road == QLatin1String("drop")) {
            // Another program offers the file's own bytes under its type.
            auto* data = new QMimeData;
            data->setData(QString::fromLatin1(f.mimeType), f.bytes);
            QVERIFY(offerToWell(*well, data, road));
        } else if (road == QLatin1String("choose")) {
            chooser->path = fileOf(index);
            well->HandleMenuChoiceQOZ(QStringLiteral("Choose Image..."));
            QCOMPARE(chooser->asked, 1);
        } else if (road == QLatin1String("dropped file")) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(fileOf(index))});
            QVERIFY(well->DropMimeDataQOZ(&data));
        } else {
            if (!server.isListening())
                QSKIP("No TLS backend available");
            editor->item_copy->ArtworkURL = server.url(QStringLiteral("/") + QFileInfo(fileOf(index)).fileName());
            editor->LoadArtwork();
            QVERIFY(editor->BusyBarShowingQOZ());
            QTRY_VERIFY_WITH_TIMEOUT(!editor->BusyBarShowingQOZ(), 15000);
        }
        QCOMPARE(editor->Changed(), taken);
        QCOMPARE(well->BackdropQOZ().Pic.size(), taken ? ExtensionGraphics::FittedSizeQOZ(size, 160, 160) : before);
        shown = editor->item_copy->ProductImage.image();
        // Saved from the editor into the library, then File > Save.
        QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
        QVERIFY(window->SaveDocument(file, false));
        kept = storedItemPicture(file);
        storedSomething = true;
        if (!taken) {
            // The item keeps its own picture.
            QCOMPARE(shown.size(), QSize(120, 160));
            shown = QImage();
        }
    }

    QCOMPARE(!shown.isNull(), taken);
    if (taken) {
        QCOMPARE(shown.size(), size);
        if (!red.isEmpty())
            QCOMPARE(PictureFixtures::edgeHolding(shown, QColor(255, 0, 0)), red);
        if (!blue.isEmpty())
            QCOMPARE(PictureFixtures::edgeHolding(shown, QColor(0, 0, 255)), blue);
    }
    if (stores == QLatin1String("own")) {
        QCOMPARE(kept, f.bytes);
    } else if (stores == QLatin1String("before")) {
        QCOMPARE(kept, ownBytes);
    } else if (stores == QLatin1String("none")) {
        QVERIFY(!storedSomething);
    } else if (stores == QLatin1String("png")) {
        QVERIFY(kept.startsWith("\x89PNG"));
        const QImage back = decoded(kept);
        QCOMPARE(back.size(), size);
        if (!red.isEmpty())
            QCOMPARE(PictureFixtures::edgeHolding(back, QColor(255, 0, 0)), red);
    }
}

void tst_PictureRoads::filesAreJudgedByTheirFirstBytesAndKeptWithinBounds_data()
{
    QTest::addColumn<QString>("file"); // in the served folder
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QSize>("size"); // as the reader gives it, upright
    QTest::addColumn<QString>("red");
    QTest::addColumn<QColor>("centre"); // invalid: not looked at
    QTest::addColumn<bool>("lowLimit");
    // Read under a bound of 64 MB more memory: a file read whole ends the steps.
    QTest::addColumn<bool>("bounded");

    const QStringList wells = {"choose", "dropped file", "borrower choose", "borrower dropped file", "borrower add button"};
    struct File {
        const char* row;
        const char* name;
        bool taken;
        QSize size;
        const char* red;
        QColor centre;
        bool lowLimit;
        QStringList roads;
        bool bounded = false;
    };
    const QColor white(255, 255, 255);
    const QStringList all = QStringList{"reader"} + wells;
    QList<File> files = {
        {"a 1.5 GB film", "film.mkv", false, {}, "", {}, false, all + QStringList{"cover file"}, true},
        {"a 1.5 GB film named .jpg", "film.jpg", false, {}, "", {}, false, {"reader", "choose", "cover file"}, true},
        {"a 300 MB file beginning with a whole jpeg", "photo and more.jpg", false, {}, "", {}, false,
         all + QStringList{"cover file"}, true},
        {"a named pipe", "pipe.jpg", false, {}, "", {}, false, {"reader", "choose", "cover file"}, true},
        {"a link to /dev/zero", "zero.jpg", false, {}, "", {}, false, {"reader", "choose", "cover file"}, true},
        // Read as large as it is, never as large as the largest file taken.
        {"a 100 KB jpeg", "photo.jpg", true, {1000, 1000}, "top", {}, false, {"reader", "cover file"}, true},
        {"a 5000 x 5000 bmp of 75 MB", "black.bmp", true, {5000, 5000}, "", QColor(0, 0, 0), false, {"reader", "choose", "borrower choose"}},
        {"a 5000 x 5000 bmp of 75 MB, as a cover file", "black.bmp", false, {}, "", {}, false, {"cover file"}},
        {"a jpeg over the allocation limit", "camera.jpg", true, {1024, 768}, "top", white, true,
         all + QStringList{"import bytes", "import cover", "stored"}},
        {"a grey jpeg over the allocation limit", "grey camera.jpg", true, {1024, 768}, "", {}, true,
         {"reader", "choose", "import bytes"}},
        {"a jpeg over the allocation limit tagged 6", "camera tagged 6.jpg", true, {768, 1024}, "right", white, true,
         {"reader", "choose", "borrower choose", "import bytes", "import cover", "stored"}},
        {"a jpeg within the allocation limit", "small camera.jpg", true, {1200, 900}, "top", white, true,
         {"reader", "choose", "borrower choose", "import bytes"}},
        {"a png over the allocation limit", "camera.png", false, {}, "", {}, true, {"reader", "choose", "import bytes"}},
        {"a png named .jpg", "red.jpg", true, {400, 300}, "top", white, false,
         {"reader", "choose", "dropped file", "download", "borrower choose"}},
        {"a jpeg named .png", "jpeg.png", true, {400, 300}, "top", white, false, {"reader", "choose"}},
        {"a cut jpeg named .png", "cut jpeg.png", false, {}, "", {}, false, {"reader", "choose", "cover file"}},
        {"a png without extension", "picture", true, {400, 300}, "top", white, false, {"reader", "choose"}},
        {"a whole jpeg whose table does not decode", "damaged table.jpg", false, {}, "", {}, false,
         {"reader", "import cover"}},
        // The cover import keeps such bytes, as their structure is whole, and shows the kind's box.
        {"a whole jpeg whose table does not decode, kept", "damaged table.jpg", true, {}, "", {}, false, {"import bytes"}},
        {"a tga", "picture.tga", true, {400, 300}, "top", white, false, {"reader", "choose"}},
        {"a tga, by the wells and a download", "picture.tga", true, {400, 300}, "top", white, false,
         wells.mid(1) + QStringList{"download"}},
        // A name no reader is registered under says nothing: the content decides, as without one.
        // The MNG is no picture under any name; the large one would take half a gigabyte.
        {"a 16 x 16 mng as cover.xyz", "mng/cover.xyz", false, {}, "", {}, false, all, true},
        {"a 16 x 16 mng as cover.php", "mng/cover.php", false, {}, "", {}, false, all + QStringList{"download"}, true},
        {"a 16 x 16 mng as cover.image", "mng/cover.image", false, {}, "", {}, false, {"reader", "choose"}, true},
        {"a 16 x 16 mng as cover.mng", "mng/cover.mng", false, {}, "", {}, false, {"reader", "choose"}, true},
        {"a 16 x 16 mng as cover.jpg", "mng/cover.jpg", false, {}, "", {}, false, {"reader", "choose"}, true},
        {"a 16 x 16 mng as cover", "mng/cover", false, {}, "", {}, false, {"reader", "choose"}, true},
        {"an mng declaring 8000 x 8000 as cover.xyz", "large-mng/cover.xyz", false, {}, "", {}, false, all, true},
        {"a 16 x 16 png as cover.xyz", "png/cover.xyz", true, {16, 16}, "", {}, false, all},
        {"a 16 x 16 png served as cover.php", "png/cover.php", true, {16, 16}, "", {}, false, {"download"}},
        // The content's reader is the icon's.
        {"a 16 x 16 ico as cover.xyz", "ico/cover.xyz", true, {16, 16}, "", {}, false, {"reader", "choose"}},
        {"a 16 x 16 ico without extension", "ico/cover", true, {16, 16}, "", {}, false, {"reader", "choose"}},
        // Under the lowered limit, a camera's full-sized photo.
        {"a jpeg over the allocation limit as cover.jfif", "camera/cover.jfif", true, {1024, 768}, "top", white, true,
         all},
        {"a jpeg over the allocation limit served as cover.php", "camera/cover.php", true, {1024, 768}, "top", white,
         true, {"download"}},
    };
    if (QImageWriter::supportedImageFormats().contains("webp"))
        files.append({"a webp named .jpg", "red-webp.jpg", true, {400, 300}, "top", white, false, {"reader", "choose", "download"}});
    for (const File& f : files) {
        for (const QString& road : f.roads)
            QTest::newRow(qPrintable(QString::fromLatin1(f.row) + QStringLiteral(" / ") + road))
                << QString::fromLatin1(f.name) << road << f.taken << f.size << QString::fromLatin1(f.red) << f.centre
                << f.lowLimit << f.bounded;
    }
}

// A file is read no further than its first bytes until a reader here knows them as a picture, the
// one its name gives first and else the one its content shows, and no further than the largest
// file read whole; a JPEG too large for Qt to decode whole is decoded at the size an item keeps.
void tst_PictureRoads::filesAreJudgedByTheirFirstBytesAndKeptWithinBounds()
{
    QFETCH(QString, file);
    QFETCH(QString, road);
    QFETCH(bool, taken);
    QFETCH(QSize, size);
    QFETCH(QString, red);
    QFETCH(QColor, centre);
    QFETCH(bool, lowLimit);
    QFETCH(bool, bounded);
    const QString path = dir.filePath(QStringLiteral("served/") + file);
    const LoweredAllocationLimit limit(lowLimit, kLoweredLimitMB);
    // A reader refused the memory it asks under the bound says so: the bytes reached a reader
    // that sets aside what they only declare.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Out of memory|Insufficient memory")));
    const auto looksRight = [&](const QImage& shown, const QSize& expected) {
        QCOMPARE(shown.size(), expected);
        if (!red.isEmpty())
            QCOMPARE(PictureFixtures::edgeHolding(shown, QColor(255, 0, 0)), red);
        if (centre.isValid())
            QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), centre);
    };
    const QSize kept = ExtensionGraphics::FittedSizeQOZ(size, 1024, 1024);
    // Runs the steps, in a child process under the memory bound where asked; they must not need
    // the worker threads, which a child does not have.
    const auto run = [&](const std::function<void()>& steps) {
        if (bounded)
            QVERIFY(TestSupport::RunBounded(steps, TestSupport::Bounds{30, qint64(64) << 20, qint64(64) << 20}));
        else
            steps();
    };

    if (road == QLatin1String("reader")) {
        run([&] {
            const QImage shown = ExtensionGraphics::ReadPictureFileQOZ(FolderItem(path));
            QCOMPARE(!shown.isNull(), taken);
            if (taken)
                looksRight(shown, size);
        });
    } else if (road == QLatin1String("cover file")) {
        // A cover file another program's store names.
        run([&] {
            TK3Record cover(TK3Record::KindBook);
            QCOMPARE(ImportCoverQOZ::AssignFromFile(cover, FolderItem(path)), taken);
            if (taken)
                looksRight(cover.ProductImage.image(), kept);
        });
    } else if (road.startsWith(QLatin1String("import"))) {
        QFile source(path);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        TK3Record cover(TK3Record::KindBook);
        if (road == QLatin1String("import bytes"))
            ImportCoverBytes::AssignCoverBytes(cover, bytes);
        else
            QCOMPARE(ImportCoverQOZ::AssignFromBytes(cover, bytes), taken);
        QCOMPARE(!cover.ProductImage.isNull(), taken);
        if (!taken)
            return;
        if (!size.isValid()) {
            // Kept undecoded, as its own bytes.
            QVERIFY(cover.ProductImage.hasSourceBytes());
            QCOMPARE(cover.ProductImage.encoded(), bytes);
            QVERIFY(cover.ProductImage.image().isNull());
            return;
        }
        looksRight(cover.ProductImage.image(), kept);
        // Each of these is larger than 1024 x 1024 as its bytes hold it: kept as the reduced
        // picture, never as its own bytes.
        QVERIFY(!cover.ProductImage.hasSourceBytes());
        QVERIFY(cover.ProductImage.encoded().startsWith("\x89PNG"));
        looksRight(decoded(cover.ProductImage.encoded()), kept);
    } else if (road == QLatin1String("stored")) {
        // A document written elsewhere holds the photo as the item's picture and the borrower's.
        QFile source(path);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        const FolderItem stored = openCopy(QStringLiteral("Stored photo.tk3"), bytes);
        QVERIFY(!stored.isNull());
        QVERIFY(item());
        looksRight(item()->ProductImage.image(), kept);
        const TK3BorrowerAccount& ann = *window->Document().xBorrowers().first();
        looksRight(ann.UserIcon(), kept);
        QVERIFY(window->SaveDocument(stored, false));
        QCOMPARE(storedItemPicture(stored), bytes);
    } else if (road.startsWith(QLatin1String("borrower"))) {
        const FolderItem copy = openCopy(QStringLiteral("Borrower.tk3"));
        QVERIFY(!copy.isNull());
        wndBorrowerDetails* editor = openBorrower();
        QVERIFY(editor);
        ProductImageCanvasQOZ* well = editor->cvsIcon();
        well->ChooseFileQOZ = [&] { return path; };
        run([&] {
            if (road == QLatin1String("borrower choose")) {
                well->HandleMenuChoiceQOZ(QStringLiteral("Choose Image..."));
            } else if (road == QLatin1String("borrower add button")) {
                auto* bar = editor->findChild<UtilityButtonBar*>(QStringLiteral("btnIconPick"));
                QVERIFY(bar);
                emit bar->Action(5, 5);
            } else {
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(path)});
                well->DropMimeDataQOZ(&data);
            }
            QCOMPARE(editor->Changed(), taken);
            // The borrower's photo is held at the size it is read.
            if (taken)
                looksRight(editor->xBorrowerCopy->UserIcon(), size);
            else
                QCOMPARE(editor->xBorrowerCopy->UserIcon().size(), QSize(120, 160));
        });
    } else {
        // The item editor of "The Door's Voyage", on a copy of the document.
        const FolderItem copy = openCopy(QStringLiteral("Edited.tk3"));
        QVERIFY(!copy.isNull());
        wndItemDetails* editor = LibraryItemEditors::EditorOf(*window, item());
        QVERIFY(editor);
        auto* well = editor->findChild<ProductImageCanvasQOZ*>(QStringLiteral("cvsItemImage"));
        QVERIFY(well);
        if (road == QLatin1String("download")) {
            if (!server.isListening())
                QSKIP("No TLS backend available");
            // The address ends as the file's name, ".jpg".
            editor->item_copy->ArtworkURL = server.url(QStringLiteral("/served/") + file);
            editor->LoadArtwork();
            QTRY_VERIFY_WITH_TIMEOUT(!editor->BusyBarShowingQOZ(), 15000);
        }
        run([&] {
            if (road == QLatin1String("choose")) {
                chooser->path = path;
                well->HandleMenuChoiceQOZ(QStringLiteral("Choose Image..."));
                QCOMPARE(chooser->asked, 1);
            } else if (road == QLatin1String("dropped file")) {
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(path)});
                QVERIFY(well->DropMimeDataQOZ(&data));
            }
            QCOMPARE(editor->Changed(), taken);
            // The well draws the picture as large as fits within 160 x 160, a small one enlarged.
            const QSize drawn = taken ? kept : QSize(120, 160);
            const double f = std::min(160.0 / drawn.width(), 160.0 / drawn.height());
            QCOMPARE(well->BackdropQOZ().Pic.size(), QSize(std::max(int(std::floor(drawn.width() * f)), 1),
                                                           std::max(int(std::floor(drawn.height() * f)), 1)));
            const QImage shown = editor->item_copy->ProductImage.image();
            if (taken)
                looksRight(shown, kept);
            else
                QCOMPARE(shown.size(), QSize(120, 160));
        });
        if (bounded)
            return;
        // Saved from the editor into the library, then File > Save.
        QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
        QVERIFY(window->SaveDocument(copy, false));
        const QByteArray saved = storedItemPicture(copy);
        if (taken) {
            QVERIFY(saved.startsWith("\x89PNG"));
            looksRight(decoded(saved), kept);
        } else {
            QCOMPARE(saved, ownBytes);
        }
    }
}

void tst_PictureRoads::multiScanJpegsAreDecodedWithinTheirCoefficients_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("road");
    // What the file and bytes roads give, upright; invalid: no picture on any road.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("lowLimit");

    const QImage small = PictureFixtures::banded(16, 16);
    const QByteArray progressive = jpegOf(small, true);
    const QByteArray camera420 = jpegOf(PictureFixtures::banded(2000, 1500), true);
    struct Bytes {
        const char* row;
        QByteArray bytes;
        QSize size;
        bool lowLimit;
    };
    const QList<Bytes> table = {
        {"progressive grey declaring 20000 x 20000", declaring(jpegOf(grey(small), true), 20000, 20000), {}, false},
        {"progressive colour declaring 20000 x 20000", declaring(progressive, 20000, 20000), {}, false},
        {"baseline colour one scan a component declaring 20000 x 20000",
         declaring(threeComponents(jpegOf(grey(small), false)), 20000, 20000), {}, false},
        // One scan holds every row: no buffer of coefficients, the data ending early filled in.
        {"baseline grey declaring 20000 x 20000", declaring(jpegOf(grey(small), false), 20000, 20000), {1024, 1024},
         false},
        {"a 4032 x 3024 progressive photo", jpegOf(PictureFixtures::banded(4032, 3024), true), {4032, 3024}, false},
        {"a 4032 x 3024 photo one scan a component",
         threeComponents(jpegOf(grey(PictureFixtures::banded(4032, 3024)), true)), {4032, 3024}, false},
        // Under the lowered limit, these stand for 48-megapixel photos.
        {"a progressive photo over the limit at 4:2:0", camera420, {1024, 768}, true},
        {"a progressive photo over the limit at 4:2:0 tagged 6", PictureFixtures::withExif(camera420, 6), {768, 1024}, true},
        {"a progressive photo over the limit at 4:4:4",
         threeComponents(jpegOf(grey(PictureFixtures::banded(2000, 1500)), true)), {}, true},
        {"a progressive photo within the limit at 4:4:4",
         threeComponents(jpegOf(grey(PictureFixtures::banded(1600, 1200)), true)), {1600, 1200}, true},
        {"a progressive jpeg whose exif thumbnail declares 20000 x 20000",
         PictureFixtures::withExif(jpegOf(PictureFixtures::banded(), true), 1, declaring(progressive, 20000, 20000)),
         {400, 300}, false},
    };
    for (const Bytes& b : table) {
        QVERIFY(!b.bytes.isEmpty());
        for (const char* road : {"file", "bytes", "import bytes", "stored"})
            QTest::newRow(qPrintable(QString::fromLatin1(b.row) + QStringLiteral(" / ") + QLatin1String(road)))
                << b.bytes << QString::fromLatin1(road) << b.size << b.lowLimit;
    }
    // The program's own drag payload, from another program, holding such a picture.
    QTest::newRow("progressive grey declaring 20000 x 20000 / drag payload")
        << table.first().bytes << "drag payload" << QSize() << false;
}

// A JPEG that must be seen in more than one scan makes its decoder hold every coefficient of the
// frame its header declares, whatever size it is decoded at: one whose coefficients take more than
// twice Qt's allocation limit is no picture on any road, and none takes more memory than a bound
// of 256 MB, beyond which the decoder is refused what it asks.
void tst_PictureRoads::multiScanJpegsAreDecodedWithinTheirCoefficients()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, road);
    QFETCH(QSize, size);
    QFETCH(bool, lowLimit);
    QVERIFY(withinBound(bytes, lowLimit, [&](const QString& path) {
        if (road == QLatin1String("drag payload")) {
            // No picture is handed to a decoder, which would refuse this one aloud.
            QTest::failOnWarning(QRegularExpression(QStringLiteral("Rejecting image")));
            // This process's payload and another program's, each with the picture put in.
            TK3DragItemData ours;
            ours.ParentWindowUID = 7;
            QMimeData own;
            ours.ApplyDragItemData(own);
            Dictionary values = Dictionary::fromVariant(
                XMLExtension::AsDictionaryFromXMLStringQOZ(QString::fromUtf8(own.data(TK3DragItemData::MimeType()))));
            for (const bool fromHere : {true, false}) {
                if (!fromHere)
                    values.insert(QStringLiteral("ProcessToken"), QStringLiteral("another-program"));
                QByteArray xml = XMLExtension::AsXMLStringQOZ(values).toUtf8();
                xml.insert(xml.lastIndexOf("</root>"),
                           "<Cover datatype=\"Picture\">" + XMLCoding::EncodingToURL(bytes) + "</Cover>");
                QMimeData data;
                data.setData(TK3DragItemData::MimeType(), xml);
                const TK3DragItemData payload(&data);
                QCOMPARE(payload.IsFromThisProcess(), fromHere);
                QCOMPARE(payload.ParentWindowUID, fromHere ? 7 : 0);
            }
            return;
        }
        QSize expected = size;
        if (road == QLatin1String("import bytes"))
            expected = ExtensionGraphics::FittedSizeQOZ(size, 1024, 1024);
        else if (road == QLatin1String("stored"))
            expected = size.isValid() ? QSize(128, 128) : QSize();
        QCOMPARE(sizeOnRoad(road, bytes, path), expected);
    }));
}

void tst_PictureRoads::theWellJudgesEveryPictureOfferedAsAFiles_data()
{
    // What is offered: type=bytes pairs, or "copied" for a picture copied inside the program.
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QSize>("size"); // the picture taken; invalid: the item's own is kept
    const QList<std::tuple<const char*, QStringList, QSize>> rows = {
        {"an mng offered as image/mng only", {"image/mng=mng"}, {}},
        {"an mng offered as image/x-mng", {"image/x-mng=mng"}, {}},
        {"an mng offered as image/mng and image/x-mng", {"image/mng=mng", "image/x-mng=mng"}, {}},
        {"a png offered as image/png", {"image/png=png"}, {16, 16}},
        {"a jpeg then a png", {"image/jpeg=jpeg", "image/png=png"}, {16, 16}},
        {"a jpeg offered as image/jpeg", {"image/jpeg=jpeg"}, {24, 24}},
        {"a picture copied inside the program", {"copied"}, {20, 20}},
    };
    for (const auto& [row, offered, size] : rows)
        for (const char* road : {"paste", "drop"})
            QTest::newRow(qPrintable(QString::fromLatin1(row) + QStringLiteral(" / ") + QLatin1String(road)))
                << offered << QString::fromLatin1(road) << size;
}

// A picture pasted or dropped from another program is taken from its own bytes, judged as a file's
// are, under every type Qt would build a picture of: Qt's picture object of the same bytes is
// neither judged nor bounded, and is taken only for a picture copied inside the program.
void tst_PictureRoads::theWellJudgesEveryPictureOfferedAsAFiles()
{
    QFETCH(QStringList, offered);
    QFETCH(QString, road);
    QFETCH(QSize, size);
    const QMap<QString, QByteArray> bytes = {
        {"mng", PictureFixtures::named(QStringLiteral("mng")).bytes},
        {"png", PictureFixtures::encode(PictureFixtures::banded(16, 16), "png")},
        {"jpeg", jpegOf(PictureFixtures::banded(24, 24), false)},
    };
    const FolderItem file = openCopy(QStringLiteral("Offered.tk3"));
    QVERIFY(!file.isNull());
    wndItemDetails* editor = LibraryItemEditors::EditorOf(*window, item());
    QVERIFY(editor);
    auto* well = editor->findChild<ProductImageCanvasQOZ*>(QStringLiteral("cvsItemImage"));
    QVERIFY(well);
    QMimeData* data = nullptr;
    if (offered == QStringList{"copied"}) {
        data = new QMimeData;
        data->setImageData(PictureFixtures::banded(20, 20));
    } else {
        data = new OtherProgramData;
        for (const QString& offer : offered)
            data->setData(offer.section(QLatin1Char('='), 0, 0), bytes.value(offer.section(QLatin1Char('='), 1)));
    }
    QVERIFY(offerToWell(*well, data, road));
    QCOMPARE(editor->Changed(), size.isValid());
    QCOMPARE(editor->item_copy->ProductImage.image().size(), size.isValid() ? size : QSize(120, 160));
    QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
    QVERIFY(window->SaveDocument(file, false));
    const QByteArray saved = storedItemPicture(file);
    if (size.isValid())
        QCOMPARE(decoded(saved).size(), size);
    else
        QCOMPARE(saved, ownBytes);
}

void tst_PictureRoads::everyPictureCostsWhatItsBytesHold_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QSize>("size"); // what the road gives, upright; invalid: no picture
    QTest::addColumn<bool>("lowLimit");
    // On the import roads: 1, the cover keeps the bytes themselves; 0, a reduced copy; -1, not looked at.
    QTest::addColumn<int>("keeps");
    QTest::addColumn<int>("boundMB"); // the memory the road may take beyond this process's
    QTest::addColumn<int>("parsedMost"); // the ICNS entries the road may let its reader parse

    using PictureFixtures::bigEndian;
    using PictureFixtures::cutInsideFirstScanHeader;
    using PictureFixtures::mng;
    using PictureFixtures::pngChunk;
    using PictureFixtures::pngObject;
    const QImage small = PictureFixtures::banded(16, 16);
    const QByteArray threeScans = threeComponents(jpegOf(grey(small), false));
    const QByteArray progressive444 = threeComponents(jpegOf(grey(small), true));
    const QByteArray baseline = jpegOf(small, false);
    const QByteArray progressive = jpegOf(small, true);
    // An object of one colour, declared 20000 x 20000: size, depth 8, colour, no interlace, then
    // red, green, blue, alpha and shown.
    const QByteArray basi = bigEndian(20000, 4) + bigEndian(20000, 4) + QByteArray("\x08\x02\0\0\0", 5) +
                            bigEndian(0x80, 2) + bigEndian(0x40, 2) + bigEndian(0x20, 2) + bigEndian(0xFF, 2) + char(1);
    // Objects from 0 on magnified 1000 times across and down, by replication.
    QByteArray magn = bigEndian(0, 2) + bigEndian(0, 2) + char(1);
    for (int i = 0; i < 6; ++i)
        magn += bigEndian(1000, 2);
    magn += char(1);
    const QByteArray blackRows16(16 * (1 + 16 * 3), '\0');
    // The 20000 x 20000 baseline file with its scan header whole and a few bytes of its data.
    const QByteArray baseline20000 = declaring(baseline, 20000, 20000);
    const qsizetype scan = PictureFixtures::scanOffset(baseline20000, 1);
    const QByteArray dataCut = baseline20000.left(scan + 2 + PictureFixtures::bigEndianAt(baseline20000, scan + 2) + 6);

    const QStringList roads = {"file",   "bytes",        "import bytes", "import cover",
                               "stored", "stored whole", "header size",  "header only"};
    struct Bytes {
        QByteArray row;
        QByteArray bytes;
        QSize taken;  // from a file, bytes or a store's cover
        QSize stored; // stored, decoded whole; the stored road at 128 x 128 gives that when valid
        QSize header;
        bool lowLimit = false;
        QStringList roads = {};
        // Whether the header alone gives the size; else only a decode does.
        bool headerTells = true;
        int keeps = -1;
        int boundMB = 256;
        int parsedMost = 256;
    };
    const QSize none;
    const QSize s16(16, 16);
    QList<Bytes> table = {
        // Qt reads these, at their canvas's size, only by building each object at the size it declares.
        {"an mng holding a jng declaring 8000 x 8000",
         mng(100, 100, PictureFixtures::jng(declaring(progressive444, 8000, 8000), 8000, 8000, true)), none, none, none},
        {"an mng holding a 16 x 16 jng", PictureFixtures::named(QStringLiteral("mng")).bytes, none, none, none},
        {"an mng of a 20000 x 20000 object of one colour",
         mng(100, 100, pngChunk("BASI", basi) + pngChunk("IEND", QByteArray())), none, none, none},
        {"an mng holding a png declaring 20000 x 20000", mng(100, 100, pngObject(20000, 20000, QByteArray(4, '\0'))),
         none, none, none},
        {"an mng magnifying a 16 x 16 png 1000 times", mng(100, 100, pngChunk("MAGN", magn) + pngObject(16, 16, blackRows16)),
         none, none, none},
        {"a png", PictureFixtures::encode(small, "png"), s16, s16, s16},
        {"a bmp", PictureFixtures::encode(small, "bmp"), s16, s16, s16},
        {"a tiff", PictureFixtures::encode(small, "tiff"), s16, s16, s16},
        {"a progressive jpeg", progressive, s16, s16, s16},
        {"a 1 x 1 gif", PictureFixtures::gif(PictureFixtures::banded(1, 1)), {1, 1}, {1, 1}, {1, 1}},
        // Cut inside the first scan header: no coded data, and a frame over the bound.
        {"a three-scan jpeg declaring 12000 x 12000 cut inside its first scan header",
         cutInsideFirstScanHeader(declaring(threeScans, 12000, 12000)), none, none, {12000, 12000}},
        {"a progressive jpeg declaring 20000 x 20000 cut inside its first scan header",
         cutInsideFirstScanHeader(declaring(progressive, 20000, 20000)), none, none, {20000, 20000}},
        {"a baseline jpeg declaring 20000 x 20000 cut inside its scan header",
         cutInsideFirstScanHeader(baseline20000), none, none, {20000, 20000}},
        {"a baseline jpeg declaring 20000 x 20000 cut inside its data", dataCut, none, {1024, 1024}, {20000, 20000}},
        {"a 16 x 16 three-scan jpeg cut inside its first scan header", cutInsideFirstScanHeader(threeScans), none, s16,
         s16},
        {"a jpeg whose frame header is cut short", baseline.left(PictureFixtures::frameOffset(baseline) + 8), none, none,
         none},
        // Under the lowered limit, these stand for 48-megapixel photos; the other roads are the table
        // above's.
        {"a progressive photo over the limit at 4:2:0", jpegOf(PictureFixtures::banded(2000, 1500), true), {}, {1024, 768},
         {2000, 1500}, true, {"stored whole", "header size"}},
        {"a progressive photo over the limit at 4:4:4",
         threeComponents(jpegOf(grey(PictureFixtures::banded(2000, 1500)), true)), {}, none, {2000, 1500}, true,
         {"stored whole", "header size"}},
    };
    if (QImageWriter::supportedImageFormats().contains("webp"))
        table.append({"a webp", PictureFixtures::encode(small, "webp"), s16, s16, s16});
    // Every other format Qt writes here is read as before; an icon's size is known by its decode.
    for (const char* format : {"cur", "icns", "ico", "pbm", "pgm", "ppm", "wbmp", "xbm", "xpm"}) {
        const bool icon = QByteArray(format) == "cur" || QByteArray(format) == "icns" || QByteArray(format) == "ico";
        table.append({format, PictureFixtures::encode(small, format), s16, s16, s16, false, {}, !icon});
    }

    // An ICNS's reader scans every block header before it reads an entry: one holding more than a
    // few hundred is no picture, before a reader is made.
    using PictureFixtures::gifOnScreen;
    using PictureFixtures::icnsOfEmptyEntries;
    const QImage dot = PictureFixtures::banded(1, 1);
    const QByteArray flat3000 = PictureFixtures::flatPng(3000, 3000);
    table += QList<Bytes>{
        {"an icns of one entry and 100000 empty ones", icnsOfEmptyEntries(100000), none, none, none},
        {"an icns of one entry and 100000 empty ones in a tile", icnsOfEmptyEntries(100000, true), none, none, none},
        {"an icns of 257 headers", icnsOfEmptyEntries(256), none, none, none},
        {"an icns of 256 headers", icnsOfEmptyEntries(255), s16, s16, s16, false, {}, false},
        {"an icns of one entry", icnsOfEmptyEntries(0), s16, s16, s16, false, {}, false},
        // Past the length its own header declares, Qt's reader hardly checks a length; a few
        // blocks there are read.
        {"an icns declaring 8 then a tile ending within the bytes of 8 entries",
         icnsDeclaring(8, PictureFixtures::icnsBlock("tile", PictureFixtures::icnsBlock("ic04", PictureFixtures::encode(small, "png"))
                                                                  + unnamedEntries(8))),
         s16, s16, s16, false, {}, false},
        // A GIF is built as large as its logical screen, whatever its first frame covers; a cover
        // larger than an item keeps is reduced on both import roads.
        {"a gif of a 5000 x 5000 screen holding 1 x 1", gifOnScreen(dot, 5000, 5000), {5000, 5000}, {5000, 5000},
         {5000, 5000}, false, {}, true, 0},
        {"a gif of a 3000 x 2400 screen holding 240 x 160", gifOnScreen(PictureFixtures::banded(240, 160), 3000, 2400),
         {3000, 2400}, {3000, 2400}, {3000, 2400}, false, {}, true, 0},
        {"a gif of a 2100 x 2100 screen holding 1 x 1 at (2000, 2000)", gifOnScreen(dot, 2100, 2100, 2000, 2000),
         {2100, 2100}, {2100, 2100}, {2100, 2100}, false, {}, true, 0},
        {"a gif of a 2011 x 2011 screen holding 1 x 1", gifOnScreen(dot, 2011, 2011), {2011, 2011}, {2011, 2011},
         {2011, 2011}, false, {}, true, 0},
        // Decoded on no road: more than Qt lets a picture take.
        {"a gif of a 6000 x 6000 screen holding 1 x 1", gifOnScreen(dot, 6000, 6000), none, none, {6000, 6000}},
        {"a gif of a 1500 x 1500 screen holding 1 x 1", gifOnScreen(dot, 1500, 1500), {1500, 1500}, {1500, 1500},
         {1500, 1500}, false, {}, true, 0},
        {"a gif of a 100 x 100 screen holding 200 x 200", gifOnScreen(PictureFixtures::banded(200, 200), 100, 100),
         {100, 100}, {100, 100}, {100, 100}},
        {"a gif of a 0 x 0 screen holding 30 x 20 at (10, 5)",
         gifOnScreen(PictureFixtures::banded(30, 20), 0, 0, 10, 5), {40, 25}, {40, 25}, {40, 25}},
        {"a 200 x 200 gif", PictureFixtures::gif(PictureFixtures::banded(200, 200)), {200, 200}, {200, 200},
         {200, 200}, false, {}, true, 1},
        {"a 1 x 1 gif, kept", PictureFixtures::gif(dot), {1, 1}, {1, 1}, {1, 1}, false,
         {"import bytes", "import cover"}, true, 1},
        {"a cut gif", PictureFixtures::gif(PictureFixtures::banded(200, 200)).left(500), none, {200, 200}, {200, 200},
         false, {"import bytes", "import cover"}},
        // An icon's directory says one size and its decoder builds the embedded PNG's own.
        {"an ico whose directory says 16 x 16 holding a 3000 x 3000 png",
         PictureFixtures::icoHolding(flat3000, 16), {3000, 3000}, {3000, 3000},
         {3000, 3000}, false, {}, false, 0},
        {"an ico whose directory says 256 x 256 holding a 3000 x 3000 png",
         PictureFixtures::icoHolding(flat3000, 0), {3000, 3000}, {3000, 3000},
         {3000, 3000}, false, {}, false, 0},
        // By its content alone, Qt takes a TGA for a cursor that does not read.
        {"a tga's bytes", tga(PictureFixtures::banded()), none, none, none, false, {}, false},
        // A JPEG's header gives its stored frame; it is shown turned.
        {"a jpeg tagged 6", PictureFixtures::withExif(jpegOf(PictureFixtures::banded(2000, 1500), false), 6),
         {1500, 2000}, {1500, 2000}, {2000, 1500}},
        {"a whole jpeg within 1024 x 1024", baseline, s16, s16, s16, false, {"import bytes", "import cover"}, true, 1},
        {"a whole bmp within 1024 x 1024", PictureFixtures::encode(small, "bmp"), s16, s16, s16, false,
         {"import bytes", "import cover"}, true, 1},
        // The header alone is read, never the pixels.
        {"a 5000 x 5000 png", PictureFixtures::flatPng(5000, 5000), {}, {}, {5000, 5000}, false,
         {"header size", "header only"}, true, -1, 16},
    };

    // Layouts whose reader parses 20000 entries or more that the walk of the headers does not come
    // to: none is a picture, and each is refused before a reader is made.
    const QByteArray pngEntry = PictureFixtures::icnsBlock("ic04", PictureFixtures::encode(small, "png"));
    const auto noneParsed = [&](const QByteArray& row, const QByteArray& bytes) {
        Bytes b{row, bytes, none, none, none, false, {}, false};
        b.parsedMost = 0;
        return b;
    };
    for (const char* container : {"tile", "over", "open", "drop", "odrp"})
        table.append(noneParsed(QByteArray("an icns declaring 8 then a '") + container + "' of 20000 entries past its end",
                                PictureFixtures::icnsPastItsDeclaredEnd(20000, kUnnamedEntry, container)));
    for (const char* block : {"TOC ", "tile"})
        for (const quint32 length : {0, 3})
            table.append(noneParsed(QByteArray("an icns declaring 8 then a '") + block + "' of length " +
                                        QByteArray::number(length) + " and 20000 entries",
                                    icnsDeclaring(8, icnsHeader(block, length) + unnamedEntries(20000))));
    table.append(noneParsed("an icns declaring 16 after an 'icnV' then a 'tile' of 20000 entries past its end",
                            icnsDeclaring(16, icnsHeader("icnV", 8) + icnsHeader("tile", 0xFFFFFFFF) + pngEntry +
                                                  unnamedEntries(20000))));
    {
        // A table of length 12 holds no whole entry: read from its end, the chain is one block of
        // the rest; read from its data, where the reader goes on, 20002 entries of 8 bytes.
        const quint32 size = 16 + 8 * 20002;
        const QByteArray blocks = icnsHeader("TOC ", 12) + QByteArray(kUnnamedEntry, 4) + PictureFixtures::bigEndian(8, 4) +
                                  PictureFixtures::bigEndian(size - 20, 4) + PictureFixtures::bigEndian(8, 4) +
                                  unnamedEntries(20000);
        table.append(noneParsed("an icns of a 'TOC ' of length 12 whose chain read from its data is 20002 entries",
                                icnsDeclaring(size, blocks)));
    }

    for (const Bytes& b : table) {
        QVERIFY(!b.bytes.isEmpty());
        for (const QString& road : b.roads.isEmpty() ? roads : b.roads) {
            QSize size = b.taken;
            if (road.startsWith(QLatin1String("import")))
                size = ExtensionGraphics::FittedSizeQOZ(b.taken, 1024, 1024);
            else if (road == QLatin1String("stored"))
                size = b.stored.isValid() ? QSize(128, 128) : none;
            else if (road == QLatin1String("stored whole"))
                size = b.stored;
            else if (road == QLatin1String("header size"))
                size = b.header;
            else if (road == QLatin1String("header only"))
                size = b.headerTells ? b.header : none;
            QTest::newRow(qPrintable(QString::fromLatin1(b.row) + QStringLiteral(" / ") + road))
                << b.bytes << road << size << b.lowLimit << (road.startsWith(QLatin1String("import")) ? b.keeps : -1)
                << b.boundMB << b.parsedMost;
        }
    }
}

// Whatever format carries a picture and wherever its bytes end, no road takes more memory for it
// than its bytes hold: bytes that would make a reader set aside what they only declare are no
// picture, and none takes more than a bound of 256 MB.
void tst_PictureRoads::everyPictureCostsWhatItsBytesHold()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, road);
    QFETCH(QSize, size);
    QFETCH(bool, lowLimit);
    QFETCH(int, keeps);
    QFETCH(int, boundMB);
    QFETCH(int, parsedMost);
    QVERIFY(withinBound(
        bytes, lowLimit,
        [&](const QString& path) {
            // The cover the road made, judged by its size and then by what it keeps.
            TK3Record cover(TK3Record::KindBook);
            bool assigned = false;
            IcnsEntriesParsed parsed;
            QCOMPARE(sizeOnRoad(road, bytes, path, &cover, &assigned), size);
            const int entries = parsed.take();
            QVERIFY2(entries <= parsedMost,
                     qPrintable(QStringLiteral("the road let an icns's reader parse %1 entries").arg(entries)));
            if (keeps < 0)
                return;
            QVERIFY(assigned);
            QCOMPARE(cover.ProductImage.hasSourceBytes(), keeps == 1);
            QCOMPARE(cover.ProductImage.encoded() == bytes, keeps == 1);
        },
        qint64(boundMB) << 20));
}

// Generated pictures (seeded) of every kind whose header may say another size than its decoder
// builds, and of kinds whose header says it: the header road gives the decoded size, and a store's
// cover read from the bytes alone is the one read with its file's, within 1024 x 1024.
void tst_PictureRoads::theHeaderRoadGivesTheSizeTheDecoderBuilds()
{
    QRandomGenerator random(170);
    const auto side = [&](int most) { return int(random.bounded(1, most + 1)); };
    for (int i = 0; i < 80; ++i) {
        QByteArray bytes;
        QString what;
        switch (i % 5) {
        case 0:
        case 1: {
            // A small frame somewhere on a screen of any size, a side of it left 0 now and then.
            const QImage frame = PictureFixtures::banded(side(40), side(40));
            const int width = random.bounded(5) == 0 ? 0 : side(1300);
            const int height = random.bounded(5) == 0 ? 0 : side(1300);
            const int left = int(random.bounded(1300));
            const int top = int(random.bounded(1300));
            bytes = PictureFixtures::gifOnScreen(frame, width, height, left, top);
            what = QStringLiteral("a gif of a %1 x %2 screen holding %3 x %4 at (%5, %6)")
                       .arg(width).arg(height).arg(frame.width()).arg(frame.height()).arg(left).arg(top);
            break;
        }
        case 2: {
            const int png = side(1300);
            const int directory = int(random.bounded(256));
            bytes = PictureFixtures::icoHolding(PictureFixtures::flatPng(png, side(1300)), directory);
            what = QStringLiteral("an ico whose directory says %1 holding a png %2 wide").arg(directory).arg(png);
            break;
        }
        default: {
            const char* format = i % 5 == 3 ? "jpeg" : "bmp";
            const QImage picture = PictureFixtures::banded(side(1300), side(1300));
            bytes = PictureFixtures::encode(picture, format);
            what = QStringLiteral("a %1 x %2 %3")
                       .arg(picture.width())
                       .arg(picture.height())
                       .arg(QLatin1String(format));
            break;
        }
        }
        const QImage decoded = ExtensionGraphics::DecodeStoredPictureQOZ(bytes);
        QVERIFY2(!decoded.isNull(), qPrintable(what));
        QCOMPARE(ExtensionGraphics::PictureHeaderSizeQOZ(bytes, true), decoded.size());
        const QSize header = ExtensionGraphics::PictureHeaderSizeQOZ(bytes);
        QVERIFY2(!header.isValid() || header == decoded.size(), qPrintable(what));
        TK3Record fromBytes(TK3Record::KindBook);
        TK3Record fromFile(TK3Record::KindBook);
        ImportCoverBytes::AssignCoverBytes(fromBytes, bytes);
        QVERIFY2(ImportCoverQOZ::AssignFromBytes(fromFile, bytes), qPrintable(what));
        const QSize kept = fromBytes.ProductImage.image().size();
        QVERIFY2(kept == fromFile.ProductImage.image().size() && kept.width() <= 1024 && kept.height() <= 1024,
                 qPrintable(what));
        QCOMPARE(kept, ExtensionGraphics::FittedSizeQOZ(decoded.size(), 1024, 1024));
        QCOMPARE(fromBytes.ProductImage.hasSourceBytes(), fromFile.ProductImage.hasSourceBytes());
    }
}

// ICNS layouts drawn from fixed seeds, with Qt's own reader as the judge: for none of them does the
// bytes road or the header road let the reader parse more than 256 entries, while a reader made
// on the bytes alone parses more for some of them.
void tst_PictureRoads::icnsWalkBoundsWhatTheReaderParses()
{
    // Enough layouts that a few dozen hold more than the bound and several pass a walk that misses
    // one of the reader's roads; few enough to take about a second.
    constexpr int kLayouts = 300;
    constexpr int kMost = 256;
    IcnsEntriesParsed parsed;
    QStringList unbounded;
    int overAlone = 0;
    for (quint32 seed = 1; seed <= kLayouts; ++seed) {
        QRandomGenerator random(seed);
        const QByteArray bytes = randomIcns(random);
        {
            QBuffer buffer;
            buffer.setData(bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            QImageReader(&buffer).read();
        }
        const int alone = parsed.take();
        overAlone += alone > kMost;
        ExtensionGraphics::ReadPictureBytesQOZ(bytes);
        const int onBytes = parsed.take();
        ExtensionGraphics::PictureHeaderSizeQOZ(bytes, true);
        const int onHeader = parsed.take();
        if (onBytes > kMost || onHeader > kMost)
            unbounded.append(QStringLiteral("seed %1 (%2 bytes declaring %3): %4 on the bytes road, %5 on the header road")
                                 .arg(seed)
                                 .arg(bytes.size())
                                 .arg(PictureFixtures::bigEndianAt(bytes, 4) << 16 | PictureFixtures::bigEndianAt(bytes, 6))
                                 .arg(onBytes)
                                 .arg(onHeader));
    }
    QVERIFY2(unbounded.isEmpty(), qPrintable(QStringLiteral("%1 of %2 layouts let the reader parse more than %3 entries: ")
                                                 .arg(unbounded.size())
                                                 .arg(kLayouts)
                                                 .arg(kMost)
                                             + unbounded.mid(0, 5).join(QStringLiteral("; "))));
    QVERIFY2(overAlone > 0, "no layout holds more entries than the bound lets through");
}

QTEST_MAIN(tst_PictureRoads)
#include "tst_PictureRoads.moc"
