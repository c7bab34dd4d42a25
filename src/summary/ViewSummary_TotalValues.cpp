#include "ViewSummary_TotalValues.h"

#include "Engine.h"
#include "ExtensionGraphicsDraw.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldValues.h"
#include "LibraryContents.h"
#include "SidebarListbox.h"
#include "SmartHeaderBarQOZ.h"
#include "SummaryLibraryHost.h"
#include "TK3Record.h"
#include "ViewSummary.h"

#include <QHash>
#include <QRegularExpression>
#include <QLabel>
#include <QStackedWidget>

#include <algorithm>

namespace {

// Sums under amount keys ("List Price (USD)"), in the order the keys first came.
struct AmountTable
{
    QStringList keys;
    QHash<QString, double> sums;

    void add(const QString& key, double amount)
    {
        auto found = sums.find(key);
        if (found == sums.end()) {
            keys.append(key);
            sums.insert(key, amount);
        } else {
            *found += amount;
        }
    }
};

// The currency of an amount key: after its first "(", up to the next "(" or ")".
QString currencyOf(const QString& amountKey)
{
    const qsizetype open = amountKey.indexOf(QLatin1Char('('));
    if (open < 0)
        return QString();
    QString rest = amountKey.mid(open + 1);
    const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[()]")));
    return end < 0 ? rest : rest.left(end);
}

QString amountRow(const QString& amountKey, double sum)
{
    return amountKey + QStringLiteral(": ") + Engine::GetPriceWithCurrency(currencyOf(amountKey), sum);
}

} // namespace

QList<ViewSummary_TotalValues::Row> ViewSummary_TotalValues::Rows(const LibraryContents& contents)
{
    static const char* const amounts[5][2] = {{"ListPrice", "ListPriceCurrency"},
                                              {"PurchasePrice", "PurchasePriceCurrency"},
                                              {"SalePrice", "SalePriceCurrency"},
                                              {"NewValue", "NewValueCurrency"},
                                              {"UsedValue", "UsedValueCurrency"}};
    QHash<qint64, AmountTable> kinds;
    for (const LibraryContents::ItemPtr& item : contents.xInventoryItems()) {
        if (!item)
            continue;
        AmountTable& table = kinds[item->RecordType];
        for (const auto& field : amounts) {
            const QString amountKey = QString::fromLatin1(field[0]);
            const TK3FieldValue value = ItemFieldValues::GetDataProviderValueAsClass(*item, true, &contents, amountKey);
            if (value.RawValue.isNull() || !value.RawValue.isValid())
                continue;
            const double amount = value.RawValue.toDouble();
            if (amount == 0.0)
                continue;
            QString currency = ItemFieldValues::GetDataProviderValueAsClass(*item, true, &contents,
                                                                            QString::fromLatin1(field[1]))
                                   .DisplayValue;
            if (currency.isEmpty())
                currency = QStringLiteral("USD");
            table.add(ItemFieldCatalogue::DataProvider2English(amountKey) + QStringLiteral(" (") + currency
                          + QLatin1Char(')'),
                      amount);
        }
    }
    QList<Row> rows;
    if (kinds.isEmpty())
        return rows;
    QList<std::pair<QString, qint64>> order;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        order.append({ItemFieldCatalogue::RecordType2English(it.key()), it.key()});
    std::sort(order.begin(), order.end());
    AmountTable total;
    for (const auto& [name, kind] : order) {
        rows.append({name, true, kind});
        const AmountTable& table = kinds.value(kind);
        for (const QString& key : table.keys) {
            const double sum = table.sums.value(key);
            rows.append({amountRow(key, sum), false, -1});
            total.add(key, sum);
        }
    }
    rows.append({QStringLiteral("Total Library"), true, -1});
    for (const QString& key : std::as_const(total.keys))
        rows.append({amountRow(key, total.sums.value(key)), false, -1});
    return rows;
}

ViewSummary_TotalValues::ViewSummary_TotalValues(SummaryLibraryHost* host, QWidget* parent)
    : ContainerQOZ(parent),
      mHost(host)
{
    resize(kDesignWidth, kDesignHeight);
    setFocusPolicy(Qt::NoFocus);
    mHeader = new SmartHeaderBarQOZ(this);
    mHeader->setObjectName(QStringLiteral("cvsHeaderBar"));
    mHeader->setGeometry(0, 0, kDesignWidth, 28);
    mHeader->SetCaption(QStringLiteral("Library Values"));
    mHeader->SetDarkTheme(false);
    mHeader->DarkHeaderBorder = true;
    mPages = new QStackedWidget(this);
    mPages->setObjectName(QStringLiteral("panMain"));
    mPages->setGeometry(0, 28, kDesignWidth, kDesignHeight - 28);
    auto* listPage = new QWidget(mPages);
    auto* emptyPage = new QWidget(mPages);
    mPages->addWidget(listPage);
    mPages->addWidget(emptyPage);
    mList = new SidebarListbox(listPage);
    mList->setObjectName(QStringLiteral("lstMain"));
    mList->setGeometry(0, 0, kDesignWidth, kDesignHeight - 28);
    mList->SetColumnCount(1);
    mList->SetHasHeader(false);
    mList->SetDefaultRowHeight(kRowHeight);
    mList->SetShowGridLines(false);
    mList->SetBackgroundStyle(1);
    mList->SetHasRightBorder(false);
    mList->setFrameShape(QFrame::NoFrame);
    mList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mList->SetColumnWidths(QStringLiteral("*"));
    // The whole summary scrolls, never the list on its own.
    mList->events.MouseWheel = [this](qint64 x, qint64 y, qint64 deltaX, qint64 deltaY) {
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            if (auto* summary = qobject_cast<ViewSummary*>(up)) {
                summary->HandleWheel(x, y, deltaX, deltaY);
                break;
            }
        }
        return true;
    };
    mNotEnoughData = new QLabel(QStringLiteral("Insufficient Data"), emptyPage);
    mNotEnoughData->setObjectName(QStringLiteral("lblNotEnoughData"));
    mNotEnoughData->setAlignment(Qt::AlignCenter);
    mNotEnoughData->setFont(ExtensionGraphics::FontQOZ(QStringLiteral("System"), 24, true));
    mNotEnoughData->setGeometry(20, 94 - 28, 560, 140);
}

void ViewSummary_TotalValues::Resized()
{
    mHeader->setGeometry(0, 0, width(), 28);
    mPages->setGeometry(0, 28, width(), qMax(0, height() - 28));
    mList->setGeometry(0, 0, width(), mList->height());
    mList->SetColumnWidths(QStringLiteral("*"));
}

void ViewSummary_TotalValues::CreateChart()
{
    mList->RemoveAllRows();
    const LibraryContents* contents = mHost ? mHost->SummaryContents() : nullptr;
    const QList<Row> rows = contents ? Rows(*contents) : QList<Row>();
    if (rows.isEmpty()) {
        mPages->setCurrentIndex(1);
        return;
    }
    mList->BeginBulkLoadQOZ();
    for (const Row& row : rows) {
        // The kind headings carry the kind's small picture.
        const PictureQOZ picture = row.Header && row.Kind >= 0 ? TK3Record::GetGenericIcon(row.Kind, true) : PictureQOZ();
        mList->AddRowSmartQOZ(row.Text, row.Header, QVariant(), picture, 0);
    }
    mList->EndBulkLoadQOZ();
    const int listHeight = static_cast<int>(rows.size()) * kRowHeight;
    mList->setGeometry(0, 0, width(), listHeight);
    resize(width(), 28 + listHeight);
    mPages->setGeometry(0, 28, width(), listHeight);
    mPages->setCurrentIndex(0);
}
