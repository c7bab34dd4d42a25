#pragma once

#include "CredentialStore.h"

#include <QMap>
#include <QString>

#include <optional>

// Keys and secrets of a test, held in memory: the web clients read them as they would the keyring's.
class TestCredentials : public CredentialStore::Backend
{
public:
    QMap<QString, QString> values;
    std::optional<QString> Read(const QString& key) override
    {
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key);
    }
    bool Write(const QString& key, const QString& value) override
    {
        values.insert(key, value);
        return true;
    }
    bool Remove(const QString& key) override
    {
        values.remove(key);
        return true;
    }
};
