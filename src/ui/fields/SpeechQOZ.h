#pragma once

#include <QString>

#include <functional>

// The program's one voice: the Speech commands of the edit controls speak through it. Speaking
// interrupts whatever is being spoken. Without a text-to-speech engine it is unavailable and the
// Speech commands are disabled.
namespace SpeechQOZ {

// True when an engine can speak.
bool Available();
// Speaks the text at once, interrupting speech in progress; nothing when unavailable.
void Speak(const QString& text);
// Speaks the text after whatever is being spoken (scanned item names follow each other);
// nothing when unavailable.
void SpeakQueued(const QString& text);

// Tests replace the engine: a speaker that records the texts, and availability forced on or off.
// An empty speaker restores the system engine.
using Speaker = std::function<void(const QString& text)>;
void SetSpeakerForTests(const Speaker& speaker);
// 1 forces an engine present, 0 forces none, -1 asks the system again.
void SetAvailabilityForTests(int availability);

} // namespace SpeechQOZ
