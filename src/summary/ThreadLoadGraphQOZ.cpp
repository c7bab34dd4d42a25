#include "ThreadLoadGraphQOZ.h"

#include "ItemFieldCatalogue.h"
#include "UniversalExtension.h"

#include <QHash>

ThreadLoadGraphQOZ::ThreadLoadGraphQOZ(QObject* parent)
    : ThreadQOZ(parent)
{
}

ThreadLoadGraphQOZ::~ThreadLoadGraphQOZ()
{
    StopAndWait();
}

QString ThreadLoadGraphQOZ::TitleFor(const QString& dataProvider)
{
    const qint64 kind = ItemFieldCatalogue::RecordTypeForDataProvider(dataProvider);
    const QString label = ItemFieldCatalogue::DataProvider2English(dataProvider);
    if (kind == -1)
        return label;
    return ItemFieldCatalogue::RecordType2English(kind) + QStringLiteral(": ") + label;
}

QString ThreadLoadGraphQOZ::CountedText(const QString& displayValue)
{
    if (displayValue.isEmpty())
        return QStringLiteral("Unspecified");
    if (UniversalExtension::EndOfCharacters(displayValue, 32) == displayValue.size())
        return displayValue;
    return displayValue.left(UniversalExtension::EndOfCharacters(displayValue, 39)) + QStringLiteral("...");
}

QList<ThreadLoadGraphQOZ::Slice> ThreadLoadGraphQOZ::SlicesFor(const QStringList& texts,
                                                               const std::function<bool()>& stop)
{
    QHash<QString, qsizetype> index;
    QList<Slice> slices;
    double total = 0;
    for (const QString& text : texts) {
        if (stop && stop())
            return {};
        auto found = index.constFind(text);
        if (found == index.constEnd()) {
            found = index.insert(text, slices.size());
            slices.append({text, 0});
        }
        slices[*found].Percent += 1;
        total += 1;
    }
    if (slices.isEmpty())
        return {};
    double folded = 0;
    for (qsizetype i = slices.size() - 1; i >= 0; --i) {
        const double percent = slices.at(i).Percent / total * 100;
        if (percent <= 1.0) {
            folded += percent;
            slices.removeAt(i);
        } else {
            slices[i].Percent = percent;
        }
    }
    for (Slice& slice : slices)
        slice.Label = ItemFieldCatalogue::DataProvider2English(slice.Label);
    if (folded > 0)
        slices.append({QStringLiteral("Other"), folded});
    return slices;
}

void ThreadLoadGraphQOZ::Run()
{
    Title = TitleFor(DataProvider);
    PauseForReason(3);
    PauseForReason(1);
    if (AskedToStop)
        return;
    const QList<Slice> slices = SlicesFor(Values, [this] { return AskedToStop.load(); });
    if (AskedToStop)
        return;
    Slices = slices;
    PauseForReason(2);
    CompletedSuccessfully = !Slices.isEmpty();
}
