#include "WebFinderXMLRPC.h"

#include "Dictionary.h"
#include "UniversalExtension.h"

#include <QCoreApplication>

WebFinderXMLRPC::WebFinderXMLRPC(QObject* parent)
    : XMLRPCClient(parent), m_keyReader(SearcherHelpers::SettingsKeyReader())
{
    UserAgent = QStringLiteral("Stackhaven XML-RPC/%1").arg(QCoreApplication::applicationVersion());
}

void WebFinderXMLRPC::SetKeyReader(SearcherHelpers::KeyReader reader)
{
    m_keyReader = reader ? std::move(reader) : SearcherHelpers::SettingsKeyReader();
}

void WebFinderXMLRPC::BeginNextSearch()
{
    Dictionary call;
    FoundResults.clear();
    CompletedSearch = false;
    LocalErrorExisted = false;
    LocalErrorMessage.clear();
    XMLRPCMessage message;
    call.insert(QStringLiteral("rpc_key"), m_keyReader(QStringLiteral("WebFinderUPCDatabaseKey")));
    if (NextSearchScope.compare(QLatin1String("EAN"), Qt::CaseInsensitive) == 0) {
        call.insert(QStringLiteral("ean"), NextSearchString);
        message.MethodName = QStringLiteral("lookup");
    } else if (NextSearchScope.compare(QLatin1String("UPC"), Qt::CaseInsensitive) == 0) {
        call.insert(QStringLiteral("upc"), NextSearchString);
        message.MethodName = QStringLiteral("lookup");
    } else {
        call.insert(QStringLiteral("search"), NextSearchString);
        message.MethodName = QStringLiteral("search");
    }
    message.AddParam(call.toVariant());
    RPCServer = SearcherHelpers::ServiceAddress(QStringLiteral("WebFinderUPCDatabaseAddress"),
                                                QStringLiteral("https://www.upcdatabase.com"))
                + QStringLiteral("/xmlrpc");
    SendMessage(message);
}

void WebFinderXMLRPC::failWith(const QString& message)
{
    // The service's words are shown in the lookup's status: never with the key in them.
    LocalErrorMessage = SearcherHelpers::WithoutSecret(message, m_keyReader(QStringLiteral("WebFinderUPCDatabaseKey")));
    LocalErrorExisted = true;
    CompletedSearch = true;
}

void WebFinderXMLRPC::Event_ResponseReceived(const QString& methodName, const QVariant& value)
{
    bool isStruct = false;
    const Dictionary answer = Dictionary::fromVariant(value, &isStruct);
    if (!isStruct) {
        failWith(QStringLiteral("Response not dictionary!"));
        return;
    }
    if (answer.value(QStringLiteral("status")).toString().compare(QLatin1String("success"), Qt::CaseInsensitive) != 0) {
        failWith(answer.value(QStringLiteral("message")).toString());
        return;
    }
    if (methodName.compare(QLatin1String("search"), Qt::CaseInsensitive) == 0) {
        const QList<Dictionary> results = UniversalExtension::LookupDictionariesQOZ(answer, QStringLiteral("results"));
        for (qsizetype i = 0; i < std::min(results.size(), SearcherHelpers::kMostHitsPerAnswer); ++i)
            FoundResults << CreateRecord(results.at(i));
        CompletedSearch = true;
    } else if (methodName.compare(QLatin1String("lookup"), Qt::CaseInsensitive) == 0) {
        FoundResults << CreateRecord(answer);
        CompletedSearch = true;
    }
}

bool WebFinderXMLRPC::Event_Error(qint64 /*code*/, const QString& message)
{
    // A failed call must not read as a search without hits.
    FoundResults.clear();
    failWith(message.isEmpty() ? QStringLiteral("The call to the service failed.") : message);
    return false;
}

std::shared_ptr<TK3Record> WebFinderXMLRPC::CreateRecord(const Dictionary& result)
{
    auto record = std::make_shared<TK3Record>(TK3Record::KindMiscellaneous);
    for (const Dictionary::Entry& member : result.entries()) {
        const QString name = member.key.toString();
        if (name.compare(QLatin1String("ean"), Qt::CaseInsensitive) == 0)
            record->EAN = member.value.toString();
        else if (name.compare(QLatin1String("upc"), Qt::CaseInsensitive) == 0)
            record->UPC = member.value.toString();
        else if (name.compare(QLatin1String("description"), Qt::CaseInsensitive) == 0)
            record->Title = member.value.toString();
    }
    return record;
}
