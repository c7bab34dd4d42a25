#include "QtCameraSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>

namespace {

InventoryCameraSource::Factory& cameraFactory()
{
    static InventoryCameraSource::Factory made;
    return made;
}

} // namespace

void InventoryCameraSource::SetFactory(const Factory& made)
{
    cameraFactory() = made;
}

std::unique_ptr<InventoryCameraSource> InventoryCameraSource::Create()
{
    if (cameraFactory())
        return cameraFactory()();
    return std::make_unique<QtCameraSource>();
}

QtCameraSource::QtCameraSource(QObject* parent)
    : InventoryCameraSource(parent)
{
}

QtCameraSource::~QtCameraSource()
{
    Stop();
}

QStringList QtCameraSource::VideoInputs()
{
    QStringList names;
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        names.append(device.description());
    return names;
}

bool QtCameraSource::Start(const QString& name)
{
    Stop();
    QCameraDevice chosen;
    bool found = false;
    // Two cameras of one name: the first in the system's order is always the one used.
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        if (device.description().compare(name, Qt::CaseInsensitive) == 0) {
            chosen = device;
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    mSession = std::make_unique<QMediaCaptureSession>();
    mCamera = std::make_unique<QCamera>(chosen);
    mSink = std::make_unique<QVideoSink>();
    mSession->setCamera(mCamera.get());
    mSession->setVideoSink(mSink.get());
    connect(mSink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) { mLatest = frame; });
    connect(mCamera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString&) {
        if (error != QCamera::NoError)
            emit stopped();
    });
    mCamera->start();
    if (mCamera->error() != QCamera::NoError) {
        Stop();
        return false;
    }
    return true;
}

void QtCameraSource::Stop()
{
    if (mCamera) {
        mCamera->disconnect(this);
        mCamera->stop();
    }
    if (mSink)
        mSink->disconnect(this);
    mSession.reset();
    mCamera.reset();
    mSink.reset();
    mLatest = QVideoFrame();
}

bool QtCameraSource::Running() const
{
    return mCamera != nullptr;
}

QImage QtCameraSource::CurrentFrame()
{
    if (!mLatest.isValid())
        return QImage();
    return mLatest.toImage();
}
