#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Turns the bytes a serial hand scanner sends into codes. A scan begins with a control character
// (a byte below 32) and ends with a line end (CR or LF); a scanner that sends no line end ends a
// scan of 14 bytes or more by falling silent for one serial poll. Each line end in a chunk ends
// the scan before it, so one chunk can hold several scans, and a scan can arrive split over
// several chunks. Leading control characters are removed from a code; other control characters
// stay in it.
//
// Times are ticks (sixtieths of a second) of the caller's clock.
class SerialScanAssembler
{
public:
    // Bytes a scan needs before silence alone ends it.
    static constexpr int MinimumScanLength = 14;
    // The silence that ends a scan without a line end: one serial poll (100 ms).
    static constexpr double IdleGapTicks = 6.0;

    struct Event {
        enum Kind { Code, Message };
        Kind kind = Code;
        QString text;
        bool operator==(const Event& other) const = default;
    };

    // One chunk of received bytes, arrived at tick. Reports, in order, the messages about the
    // chunk's framing and the codes it completed (an empty code stands for a scan of control
    // characters only).
    QList<Event> Receive(const QByteArray& chunk, double tick, bool requireControlCharacter);
    // A poll without bytes: completes a waiting scan of 14 bytes or more after the silence.
    QList<Event> Idle(double tick);

    // The bytes of the scan being assembled.
    const QByteArray& Buffer() const { return mBuffer; }

    // The framing as a pure function: each row is a chunk and its arrival tick (an empty chunk is a
    // poll that found nothing). Answers the events of the whole table in order.
    struct Arrival {
        double tick = 0;
        QByteArray chunk;
    };
    static QList<Event> Frame(const QList<Arrival>& rows, bool requireControlCharacter = false);
    // The codes alone of Frame.
    static QStringList Codes(const QList<Arrival>& rows);

private:
    void completeIfIdle(double tick, QList<Event>& events);
    void emitCode(QList<Event>& events);

    QByteArray mBuffer;
    double mLastArrival = 0;
};
