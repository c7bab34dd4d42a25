#include "SortLibrary.h"

#include <cmath>

namespace SortLibrary {

void Sort(QStringList& values, const StringComparator& comparator)
{
    Sort(values, comparator, 0, values.size() - 1);
}

void Sort(QStringList& values, const StringComparator& comparator, qint64 first, qint64 last)
{
    if (first < 0 || last >= values.size() || last < first)
        return;
    const qint64 count = values.size();
    const qint64 depth = count > 0 ? qint64(2.0 * std::log(double(count)) / std::log(2.0)) : 0;
    pIntroSort(values, comparator, first, last, depth);
}

void pIntroSort(QStringList& values, const StringComparator& comparator, qint64 first, qint64 last, qint64 depth)
{
    if (last - first <= 10) {
        InsertionSort(values, comparator, first, last);
        return;
    }
    QString pivot;
    if (last - first <= 40) {
        const qint64 mid = (first + last) / 2;
        pivot = MedianOf3(values.at(first), values.at(mid), values.at(last), comparator);
    } else {
        const qint64 s = (last - first + 1) / 8;
        const QString m1 = MedianOf3(values.at(first), values.at(first + s), values.at(first + 2 * s), comparator);
        const QString m2 =
            MedianOf3(values.at(first + 3 * s), values.at(first + 4 * s), values.at(first + 5 * s), comparator);
        const QString m3 = MedianOf3(values.at(first + 6 * s), values.at(first + 7 * s), values.at(last), comparator);
        pivot = MedianOf3(m1, m2, m3, comparator);
    }

    qint64 k = first;
    qint64 g = last;
    qint64 i = first - 1;
    qint64 j = last + 1;
    while (true) {
        while (k <= g) {
            const qint64 c = comparator.Compare(values.at(k), pivot);
            if (c < 0) {
                ++k;
            } else if (c > 0) {
                break;
            } else {
                ++i;
                values.swapItemsAt(i, k);
                ++k;
            }
        }
        while (g >= k) {
            const qint64 c = comparator.Compare(pivot, values.at(g));
            if (c < 0) {
                --g;
            } else if (c > 0) {
                break;
            } else {
                --j;
                values.swapItemsAt(g, j);
                --g;
            }
        }
        if (g < k)
            break;
        values.swapItemsAt(k, g);
        ++k;
        --g;
    }
    qint64 f = k - 1;
    for (qint64 m = first; m <= i; ++m) {
        values.swapItemsAt(m, f);
        --f;
    }
    for (qint64 l = last; l >= j; --l) {
        values.swapItemsAt(l, k);
        ++k;
    }
    pIntroSort(values, comparator, first, f, depth);
    pIntroSort(values, comparator, k, last, depth);
}

void InsertionSort(QStringList& values, const StringComparator& comparator, qint64 first, qint64 last)
{
    for (qint64 p = first + 1; p <= last; ++p) {
        const QString t = values.at(p);
        qint64 q = p - 1;
        while (q >= first && comparator.Compare(values.at(q), t) > 0) {
            values[q + 1] = values.at(q);
            --q;
        }
        values[q + 1] = t;
    }
}

QString MedianOf3(const QString& a, const QString& b, const QString& c, const StringComparator& comparator)
{
    auto before = [&](const QString& x, const QString& y) { return comparator.Compare(x, y) < 0; };
    if (before(a, b)) {
        if (before(b, c))
            return b;
        return before(a, c) ? c : a;
    }
    if (!before(b, c))
        return b;
    return before(a, c) ? a : c;
}

} // namespace SortLibrary
