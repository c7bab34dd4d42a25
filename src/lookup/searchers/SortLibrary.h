#pragma once

#include "StringComparator.h"

#include <QString>
#include <QStringList>

// Sorts texts in place, ascending, by a comparator: a quicksort with a three-way partition (the
// elements equal to the pivot gathered in the middle), insertion sort for ranges of up to 11, the
// pivot the median of three (up to 41 elements) or of three medians of three.
namespace SortLibrary {

void Sort(QStringList& values, const StringComparator& comparator);
// Sorts values[first..last] only; an empty range (last < first) sorts nothing.
void Sort(QStringList& values, const StringComparator& comparator, qint64 first, qint64 last);
// The recursion step; depth is passed on unchanged (recursion is shallow for the small arrays sorted).
void pIntroSort(QStringList& values, const StringComparator& comparator, qint64 first, qint64 last, qint64 depth);
void InsertionSort(QStringList& values, const StringComparator& comparator, qint64 first, qint64 last);
QString MedianOf3(const QString& a, const QString& b, const QString& c, const StringComparator& comparator);

} // namespace SortLibrary
