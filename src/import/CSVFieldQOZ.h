#pragma once

#include <QByteArray>
#include <QString>

// One field of a CSV record: the bytes read, handed out as UTF-8 text.
class CSVFieldQOZ
{
public:
    explicit CSVFieldQOZ(const QByteArray& value = QByteArray())
        : myValue(value)
    {
    }

    QString StringValue() const { return QString::fromUtf8(myValue); }
    void SetStringValue(const QByteArray& value) { myValue = value; }

private:
    QByteArray myValue;
};
