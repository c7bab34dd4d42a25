#include "ThreadImportGeneral.h"

#include "Engine.h"
#include "TK3BorrowerAccount.h"

#include <cmath>

ThreadImportGeneral::ThreadImportGeneral(QObject* parent)
    : ThreadQOZ(parent)
{
}

ThreadImportGeneral::~ThreadImportGeneral()
{
    StopAndWait();
}

QString TK3BorrowerAccount::*ThreadImportGeneral::TextFieldOf(const QString& key)
{
    static const QHash<QString, QString TK3BorrowerAccount::*> textFields{
        {QStringLiteral("FirstName"), &TK3BorrowerAccount::FirstName},
        {QStringLiteral("LastName"), &TK3BorrowerAccount::LastName},
        {QStringLiteral("AddressLine1"), &TK3BorrowerAccount::AddressLine1},
        {QStringLiteral("AddressLine2"), &TK3BorrowerAccount::AddressLine2},
        {QStringLiteral("City"), &TK3BorrowerAccount::City},
        {QStringLiteral("State"), &TK3BorrowerAccount::State},
        {QStringLiteral("ZipCode"), &TK3BorrowerAccount::ZipCode},
        {QStringLiteral("Country"), &TK3BorrowerAccount::Country},
        {QStringLiteral("EMailAddress"), &TK3BorrowerAccount::EMailAddress},
        {QStringLiteral("PhoneNumber"), &TK3BorrowerAccount::PhoneNumber},
        {QStringLiteral("Notes"), &TK3BorrowerAccount::Notes},
    };
    return textFields.value(key, nullptr);
}

void ThreadImportGeneral::AssignField(TK3BorrowerAccount& borrower, const QString& destination, const QString& text)
{
    if (QString TK3BorrowerAccount::*field = TextFieldOf(destination)) {
        borrower.*field = text;
    } else if (destination == QLatin1String("PaidCredits")) {
        // A debt is kept as negative credits, its sign before or after a currency sign, or as
        // spreadsheets and ledgers write it ("($4.00)", "4.00-"); a file saved with the user's own
        // conventions reads as such ("12,50" under German settings).
        borrower.PaidCredits = Engine::ReadLocaleNumberQOZ(text, QLocale(), nullptr, {.amount = true});
    }
}

void ThreadImportGeneral::Run()
{
    if (LoadedRecords.isEmpty())
        return;
    qint64 first = 0;
    qint64 last = LoadedRecords.size() - 1;
    if (StartRecord != -1) {
        first = qBound<qint64>(0, StartRecord, last);
        last = first;
    }
    LastMajorStatus = QStringLiteral("Importing Borrowers...");
    ProgressMaximum = 100;
    ProgressValue = 0;
    RequestGUIUpdate(true);

    const qsizetype mapped = qMin<qsizetype>(kDestinations, FieldDestinations.size());
    xImportedAccounts.reserve(last - first + 1);
    for (qint64 i = first; i <= last; ++i) {
        if (AskedToStop) {
            LastMajorStatus = QStringLiteral("Stopping import...");
            ProgressMaximum = 0;
            ProgressValue = 0;
            RequestGUIUpdate(true);
            return;
        }
        ProgressValue = last == first ? 100 : qint64(std::ceil(double(i - first) / double(last - first) * 100.0));
        RequestGUIUpdate(false);
        auto borrower = std::make_shared<TK3BorrowerAccount>();
        const QStringList& fields = LoadedRecords.at(i).Fields;
        const qsizetype columns = qMin(fields.size(), mapped);
        for (qsizetype j = 0; j < columns; ++j) {
            const QString& text = fields.at(j);
            const QString& destination = FieldDestinations.at(j);
            if (!text.isEmpty() && !destination.isEmpty())
                AssignField(*borrower, destination, text);
        }
        xImportedAccounts.append(std::move(borrower));
    }
    LastMajorStatus = QStringLiteral("Importing complete.");
    ProgressMaximum = 1;
    ProgressValue = 1;
    RequestGUIUpdate(true);
}
