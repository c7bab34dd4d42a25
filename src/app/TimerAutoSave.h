#pragma once

#include "FolderItem.h"

#include <QTimer>

#include <functional>

class wndLibrary;

// The application's auto-save timer. Each firing saves every visible library window that already
// has a file, changed or not; a document that was never saved is never auto-saved. It is created
// stopped and runs only as the auto-save settings say (Configure).
class TimerAutoSave : public QTimer
{
    Q_OBJECT

public:
    explicit TimerAutoSave(QObject* parent = nullptr);

    // Off, then, when enabled and minutes > 0, repeating every max(minutes, 1) minutes.
    void Configure(bool enabled, double minutes);
    // The period for an interval in minutes (never under one minute), 0 for none.
    static qint64 PeriodFor(double minutes);

    // One firing. Skipped while a firing still runs or a window stands that waits for an answer (a
    // save dialog, a save question, a save's message, a close or delete question): a save is never
    // started inside another operation's question. A sheet left open (Bulk Edit, the smart
    // collection editor, a track editor) holds no tick back.
    void Event_Action();
    // How a window is saved; tests record the saves instead.
    using Saver = std::function<bool(wndLibrary* window, const FolderItem& file)>;
    static void SetSaverForTesting(Saver saver);

private:
    bool firing = false;
};
