#include "ViewSummary_TotalValues.h"

#include "Engine.h"
#include "ExtensionGraphicsDraw.h"
#include "ItemFieldCatalogue.h"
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
#include <cmath>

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
    // The five amounts with their currencies, read straight from the record: the same values as
    // the field catalogue gives, without making display texts for 500,000 amounts.
    struct Amount
    {
        const char* key;
        double (*amount)(const TK3Record&);
        const CompactText& (*currency)(const TK3Record&);
    };
    static const Amount amounts[] = {
        {"ListPrice", [](const TK3Record& r) { return r.ListPrice; },
         [](const TK3Record& r) -> const CompactText& { return r.ListPriceCurrency; }},
        {"PurchasePrice", [](const TK3Record& r) { return r.PurchasePrice; },
         [](const TK3Record& r) -> const CompactText& { return r.PurchasePriceCurrency; }},
        {"SalePrice", [](const TK3Record& r) { return r.Sale().SalePrice; },
         [](const TK3Record& r) -> const CompactText& { return r.Sale().SalePriceCurrency; }},
        {"NewValue", [](const TK3Record& r) { return r.NewValue; },
         [](const TK3Record& r) -> const CompactText& { return r.NewValueCurrency; }},
        {"UsedValue", [](const TK3Record& r) { return r.UsedValue; },
         [](const TK3Record& r) -> const CompactText& { return r.UsedValueCurrency; }},
    };
    QString labels[5];
    for (int i = 0; i < 5; ++i)
        labels[i] = ItemFieldCatalogue::DataProvider2English(QString::fromLatin1(amounts[i].key)) + QStringLiteral(" (");
    const QString usd = QStringLiteral("USD");
    QHash<qint64, AmountTable> kinds;
    for (const LibraryContents::ItemPtr& item : contents.xInventoryItems()) {
        if (!item)
            continue;
        AmountTable& table = kinds[item->RecordType];
        for (int i = 0; i < 5; ++i) {
            const double amount = amounts[i].amount(*item);
            // An amount a document holds as "nan" or "inf" reads as such; summed, it would make the
            // whole total of its currency no number, so it counts as no amount, as 0 does.
            if (amount == 0.0 || !std::isfinite(amount))
                continue;
            const CompactText& currency = amounts[i].currency(*item);
            table.add(labels[i] + (currency.isEmpty() ? usd : currency.toString()) + QLatin1Char(')'), amount);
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
