#pragma once

#include <QStringList>
#include <QtTest>

namespace TestSupport {

// Rows of a data table of prices as the stores of other catalogue programs hold them once filled
// from online stores of several regions: columns locale, column, text and amount. Each price names
// one of the three columns given, by position; every row but the last two reads the same under
// English, German and French settings, and a price naming no currency reads as the user's
// conventions write it.
inline void addStorePriceRows(const QStringList& columns)
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("amount");
    const struct {
        int column;
        const char* text;
        double amount;
    } everywhere[] = {
        {0, "EUR 12,99", 12.99},
        {1, "EUR 1.299,00", 1299.0},
        {2, "EUR 1 299,00", 1299.0},
        {0, "EUR 1\u00A0299,00", 1299.0},
        {0, "EUR 1\u202F299,00", 1299.0},
        {0, "\u20AC 12,99", 12.99},
        {0, "$24.95", 24.95},
        {1, "12.50", 12.5},
        {0, "1,299.00", 1299.0},
        {2, "n/a", 0.0},
        {0, "CDN$ 1,299.00", 1299.0},
    };
    for (const char* locale : {"en_US", "de_DE", "fr_FR"}) {
        for (const auto& row : everywhere) {
            const QString column = columns.value(row.column);
            QTest::addRow("%s %s %s", qPrintable(column), row.text, locale)
                << QString::fromLatin1(locale) << column << QString::fromUtf8(row.text) << row.amount;
        }
    }
    QTest::newRow("12,99 en_US") << "en_US" << columns.value(0) << "12,99" << 12.99;
    QTest::newRow("12,99 de_DE") << "de_DE" << columns.value(0) << "12,99" << 12.99;
}

} // namespace TestSupport
