#pragma once

#include "SearcherHelpers.h"
#include "TK3Record.h"
#include "XMLRPCClient.h"

#include <QList>

#include <memory>

// The finder adapter of the UPC database: one XML-RPC call per search text, "lookup" for an EAN
// or UPC code and "search" for anything else, each hit a miscellaneous record with its EAN, UPC
// and title. Every failure, a failed call included, ends the search with LocalErrorExisted and
// LocalErrorMessage set, so the lookup shows it.
class WebFinderXMLRPC : public XMLRPCClient
{
    Q_OBJECT

public:
    explicit WebFinderXMLRPC(QObject* parent = nullptr);

    QString NextSearchString;
    QString NextSearchScope;
    bool CompletedSearch = false;
    QList<std::shared_ptr<TK3Record>> FoundResults;
    bool LocalErrorExisted = false;
    QString LocalErrorMessage;

    // Where the access key is read; by default from the settings.
    void SetKeyReader(SearcherHelpers::KeyReader reader);

    virtual void BeginNextSearch();
    virtual std::shared_ptr<TK3Record> CreateRecord(const Dictionary& result);

protected:
    void Event_ResponseReceived(const QString& methodName, const QVariant& value) override;
    bool Event_Error(qint64 code, const QString& message) override;

private:
    void failWith(const QString& message);

    SearcherHelpers::KeyReader m_keyReader;
};
