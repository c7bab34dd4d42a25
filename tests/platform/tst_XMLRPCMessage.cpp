#include "Dictionary.h"
#include "XMLRPCMessage.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

class TestXMLRPCMessage : public QObject
{
    Q_OBJECT

private slots:
    void callDocument()
    {
        XMLRPCMessage message;
        message.MethodName = QStringLiteral("lookup");
        message.AddParam(Dictionary{{QStringLiteral("rpc_key"), QStringLiteral("k")}, {QStringLiteral("ean"), QStringLiteral("<&>")}}.toVariant());
        message.AddParam(QVariantList{qint64(7), true, 2.5});
        QCOMPARE(message.ToXML(),
                 QByteArray("<?xml version=\"1.0\"?><methodCall><methodName>lookup</methodName><params>"
                            "<param><value><struct><member><name>rpc_key</name><value><string>k</string></value></member>"
                            "<member><name>ean</name><value><string>&lt;&amp;&gt;</string></value></member></struct></value></param>"
                            "<param><value><array><data><value><int>7</int></value><value><boolean>1</boolean></value>"
                            "<value><double>2.5</double></value></data></array></value></param></params></methodCall>"));
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("string") << QByteArray("<value><string>a b</string></value>") << QVariant(QStringLiteral("a b"));
        QTest::newRow("bare text") << QByteArray("<value>plain</value>") << QVariant(QStringLiteral("plain"));
        QTest::newRow("i4") << QByteArray("<value><i4> -12 </i4></value>") << QVariant(qint64(-12));
        QTest::newRow("double") << QByteArray("<value><double>0.25</double></value>") << QVariant(0.25);
        QTest::newRow("boolean") << QByteArray("<value><boolean>1</boolean></value>") << QVariant(true);
        QTest::newRow("base64") << QByteArray("<value><base64>aGk=</base64></value>") << QVariant(QByteArray("hi"));
        QTest::newRow("date") << QByteArray("<value><dateTime.iso8601>20240131T10:20:30</dateTime.iso8601></value>")
                              << QVariant(QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30)));
        QTest::newRow("array") << QByteArray("<value><array><data><value><int>1</int></value><value>x</value></data></array></value>")
                               << QVariant(QVariantList{qint64(1), QStringLiteral("x")});
    }

    void decode()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QVariant, expected);
        pugi::xml_document document;
        QVERIFY(document.load_buffer(xml.constData(), size_t(xml.size())));
        QVariant value;
        QVERIFY(XMLRPCMessage::DecodeValue(document.document_element(), value));
        QCOMPARE(value, expected);
    }

    void decodeStruct()
    {
        const QByteArray xml = "<value><struct><member><name>Status</name><value><string>ok</string></value></member>"
                               "<member><name>n</name><value><struct></struct></value></member></struct></value>";
        pugi::xml_document document;
        QVERIFY(document.load_buffer(xml.constData(), size_t(xml.size())));
        QVariant value;
        QVERIFY(XMLRPCMessage::DecodeValue(document.document_element(), value));
        bool ok = false;
        const Dictionary members = Dictionary::fromVariant(value, &ok);
        QVERIFY(ok);
        QCOMPARE(members.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
        QVERIFY(Dictionary::isDictionary(members.value(QStringLiteral("n"))));
    }

    // A hostile answer nested without end is refused instead of exhausting the stack.
    void deepNestingRefused()
    {
        QByteArray xml;
        for (int i = 0; i < 5000; ++i)
            xml += "<value><array><data>";
        for (int i = 0; i < 5000; ++i)
            xml += "</data></array></value>";
        pugi::xml_document document;
        QVERIFY(document.load_buffer(xml.constData(), size_t(xml.size())));
        QVariant value;
        QVERIFY(!XMLRPCMessage::DecodeValue(document.document_element(), value));
    }
};

QTEST_MAIN(TestXMLRPCMessage)
#include "tst_XMLRPCMessage.moc"
