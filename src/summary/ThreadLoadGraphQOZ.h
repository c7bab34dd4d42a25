#pragma once

#include "ThreadQOZ.h"

#include <QList>
#include <QString>
#include <QStringList>

// Counts the values of one field over a library's items for a summary pie chart, on a thread of
// its own. It is handed the values already made on the main thread (one display text per counted
// item), so it shares no record with the interface; it never touches a control. It pauses with a
// reason for each change the chart pane makes for it: 3 show the title, 1 show the busy wheel,
// 2 hide it. It looks at AskedToStop before every value, so a stopped worker ends soon.
class ThreadLoadGraphQOZ : public ThreadQOZ
{
    Q_OBJECT

public:
    struct Slice
    {
        QString Label;
        double Percent = 0;
    };

    explicit ThreadLoadGraphQOZ(QObject* parent = nullptr);
    ~ThreadLoadGraphQOZ() override;

    // Inputs, set before the start.
    QString DataProvider;
    qint64 OutputHeight = 0;
    QStringList Values; // one display text per counted item

    // Results, read once the thread has ended.
    QString Title;
    QList<Slice> Slices;
    bool CompletedSuccessfully = false;

    // The chart's title for a field: "Book: Author" for a key of one kind, the label alone else.
    static QString TitleFor(const QString& dataProvider);
    // The text an item's value is counted under: "Unspecified" for an empty one; a text longer
    // than 32 characters becomes its first 39 characters and "..." (whole characters: one outside
    // the basic plane, such as an emoji, counts once and is never split).
    static QString CountedText(const QString& displayValue);
    // The slices of counted texts: the first-met order, each as a percentage of all; slices of 1 %
    // or less are folded into one last slice "Other". Labels are the texts' English labels where a
    // text is a field key. stop, when given, is asked before every value.
    static QList<Slice> SlicesFor(const QStringList& texts, const std::function<bool()>& stop = {});

protected:
    void Run() override;
};
