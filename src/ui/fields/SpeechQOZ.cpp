#include "SpeechQOZ.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QTextToSpeech>

namespace SpeechQOZ {

namespace {

SpeechQOZ::Speaker& testSpeaker()
{
    static SpeechQOZ::Speaker speaker;
    return speaker;
}

// Made on first use: loading an engine costs time, and most runs never speak.
QTextToSpeech* engine()
{
    static QPointer<QTextToSpeech> tts;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (!QTextToSpeech::availableEngines().isEmpty())
            tts = new QTextToSpeech(QCoreApplication::instance());
    }
    if (tts && tts->state() == QTextToSpeech::Error)
        return nullptr;
    return tts;
}

int& forcedAvailability()
{
    static int availability = -1;
    return availability;
}

} // namespace

bool Available()
{
    if (forcedAvailability() >= 0)
        return forcedAvailability() == 1;
    if (testSpeaker())
        return true;
    return engine() != nullptr;
}

void Speak(const QString& text)
{
    if (!Available())
        return;
    if (const Speaker& speaker = testSpeaker()) {
        speaker(text);
        return;
    }
    if (QTextToSpeech* tts = engine()) {
        tts->stop();
        tts->say(text);
    }
}

void SpeakQueued(const QString& text)
{
    if (!Available())
        return;
    if (const Speaker& speaker = testSpeaker()) {
        speaker(text);
        return;
    }
    QTextToSpeech* tts = engine();
    if (!tts)
        return;
    // This Qt has no queue of its own: texts wait here until the engine is ready again.
    static QStringList waiting;
    static bool connected = false;
    if (!connected) {
        connected = true;
        QObject::connect(tts, &QTextToSpeech::stateChanged, tts, [tts](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Ready && !waiting.isEmpty())
                tts->say(waiting.takeFirst());
        });
    }
    waiting.append(text);
    if (tts->state() != QTextToSpeech::Speaking)
        tts->say(waiting.takeFirst());
}

void SetSpeakerForTests(const Speaker& speaker)
{
    testSpeaker() = speaker;
}

void SetAvailabilityForTests(int availability)
{
    forcedAvailability() = availability;
}

} // namespace SpeechQOZ
