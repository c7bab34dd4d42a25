#include "SerialScanAssembler.h"

#include <QStringList>

namespace {

bool serialIsLineEnd(char byte)
{
    return byte == '\r' || byte == '\n';
}

bool serialIsControl(char byte)
{
    return static_cast<unsigned char>(byte) < 32;
}

QString serialBytesAsText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

} // namespace

void SerialScanAssembler::emitCode(QList<Event>& events)
{
    qsizetype start = 0;
    while (start < mBuffer.size() && serialIsControl(mBuffer.at(start)))
        ++start;
    events.append({Event::Code, serialBytesAsText(mBuffer.mid(start))});
    mBuffer.clear();
}

void SerialScanAssembler::completeIfIdle(double tick, QList<Event>& events)
{
    if (mBuffer.size() >= MinimumScanLength && tick - mLastArrival >= IdleGapTicks)
        emitCode(events);
}

QList<SerialScanAssembler::Event> SerialScanAssembler::Idle(double tick)
{
    QList<Event> events;
    completeIfIdle(tick, events);
    return events;
}

QList<SerialScanAssembler::Event> SerialScanAssembler::Receive(const QByteArray& chunk, double tick,
                                                               bool requireControlCharacter)
{
    QList<Event> events;
    completeIfIdle(tick, events);
    if (chunk.isEmpty())
        return events;

    const char first = chunk.at(0);
    if (!serialIsLineEnd(first) && serialIsControl(first)) {
        // A new scan begins. A short scan still waiting was cut off; a long one was complete.
        if (!mBuffer.isEmpty()) {
            if (mBuffer.size() < MinimumScanLength) {
                events.append({Event::Message,
                               QStringLiteral("New control character before minimum length of previous.\n\n"
                                              "Previous Scan: ")
                                   + serialBytesAsText(mBuffer) + QStringLiteral("\nNew Scan: ") + serialBytesAsText(chunk)});
                mBuffer.clear();
            } else {
                emitCode(events);
            }
        }
    } else if (!serialIsLineEnd(first) && mBuffer.isEmpty() && requireControlCharacter) {
        events.append({Event::Message,
                       QStringLiteral("Scanning begun without a control character!\n\n") + serialBytesAsText(chunk)});
    }

    for (const char byte : chunk) {
        if (serialIsLineEnd(byte)) {
            // CR LF ends one scan, not two.
            if (!mBuffer.isEmpty())
                emitCode(events);
        } else {
            mBuffer.append(byte);
        }
    }
    mLastArrival = tick;
    return events;
}

QList<SerialScanAssembler::Event> SerialScanAssembler::Frame(const QList<Arrival>& rows, bool requireControlCharacter)
{
    SerialScanAssembler assembler;
    QList<Event> events;
    for (const Arrival& row : rows)
        events.append(row.chunk.isEmpty() ? assembler.Idle(row.tick)
                                          : assembler.Receive(row.chunk, row.tick, requireControlCharacter));
    return events;
}

QStringList SerialScanAssembler::Codes(const QList<Arrival>& rows)
{
    QStringList codes;
    for (const Event& event : Frame(rows))
        if (event.kind == Event::Code)
            codes.append(event.text);
    return codes;
}
