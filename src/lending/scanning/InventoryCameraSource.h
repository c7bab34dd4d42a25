#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The cameras of the scanning window and the latest frame of the one that runs. The program's
// source is Qt Multimedia; tests put a source of their own in its place (a machine may have no
// camera at all), so the frames they give go through the same poll, reader and acceptance.
class InventoryCameraSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~InventoryCameraSource() override = default;

    // The names of the video input devices, in the system's order; empty when there is none.
    virtual QStringList VideoInputs() = 0;
    // Starts the first camera of that name (compared without case). False when no such camera
    // exists now or it does not start.
    virtual bool Start(const QString& name) = 0;
    // Stops and releases the running camera; nothing when none runs.
    virtual void Stop() = 0;
    // True while a camera stream is set up (it may have no frame yet).
    virtual bool Running() const = 0;
    // The latest frame, or a null picture when none has arrived.
    virtual QImage CurrentFrame() = 0;

    // Makes the sources of new scanning windows; an empty factory restores Qt Multimedia's.
    using Factory = std::function<std::unique_ptr<InventoryCameraSource>()>;
    static void SetFactory(const Factory& factory);
    static std::unique_ptr<InventoryCameraSource> Create();

signals:
    // The running camera stopped or failed by itself.
    void stopped();
};
