#pragma once

#include "InventoryCameraSource.h"

#include <QVideoFrame>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

// The scanning window's cameras through Qt Multimedia: a capture session of the chosen camera
// into a video sink, whose latest frame the window's poll reads.
class QtCameraSource : public InventoryCameraSource
{
    Q_OBJECT

public:
    explicit QtCameraSource(QObject* parent = nullptr);
    ~QtCameraSource() override;

    QStringList VideoInputs() override;
    bool Start(const QString& name) override;
    void Stop() override;
    bool Running() const override;
    QImage CurrentFrame() override;

private:
    std::unique_ptr<QMediaCaptureSession> mSession;
    std::unique_ptr<QCamera> mCamera;
    std::unique_ptr<QVideoSink> mSink;
    QVideoFrame mLatest;
};
