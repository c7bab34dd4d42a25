#include "RecordSortTexts.h"

#include "ItemFieldValues.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"
#include "UniversalExtension.h"

#include <algorithm>
#include <numeric>

std::vector<qsizetype> RecordSortTexts::StableOrder(qsizetype count, const QString& key, const RecordAt& recordAt)
{
    // The item field is found once for the whole sort, not once per item.
    const auto itemText =
        ItemFieldValues::DisplayReaderFor(true, nullptr, key.isEmpty() ? QStringLiteral("Title") : key);
    const QString borrowerKey = key.isEmpty() ? QStringLiteral("FirstName") : key;
    std::vector<QString> texts(size_t(std::max<qsizetype>(count, 0)));
    for (qsizetype i = 0; i < count; ++i) {
        const auto [item, borrower] = recordAt(i);
        if (item)
            texts[size_t(i)] = UniversalExtension::CaseFoldedQOZ(itemText(*item));
        else if (borrower)
            texts[size_t(i)] = UniversalExtension::CaseFoldedQOZ(
                borrower->GetDataProviderValueAsDisplay(true, nullptr, borrowerKey));
    }
    std::vector<qsizetype> order(texts.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return texts[size_t(a)] < texts[size_t(b)]; });
    return order;
}
