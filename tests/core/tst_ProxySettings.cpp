#include "CorePreferences.h"
#include "HTTPSocketQOZ.h"
#include "ProxySettings.h"
#include "ScratchPreferences.h"
#include "XMLRPCClient.h"
#include "XMLRPCMessage.h"

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// A proxy that only notes the first line of each request it is sent and answers 502.
class LoopbackProxy : public QTcpServer
{
public:
    LoopbackProxy()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray data = socket->readAll();
                    requestLines.append(QString::fromLatin1(data.left(data.indexOf('\r'))));
                    socket->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QStringList requestLines;
};

} // namespace

class tst_ProxySettings : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        prefs = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::Load();
    }
    void cleanup()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        prefs.reset();
    }

    void proxyFromSettings_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port"); // empty: none stored (80)
        QTest::addColumn<bool>("proxied");
        QTest::addColumn<int>("expectedPort");
        QTest::newRow("on") << true << "proxy.lan" << "3128" << true << 3128;
        QTest::newRow("default port") << true << "proxy.lan" << "" << true << 80;
        QTest::newRow("leading zeros") << true << "proxy.lan" << "007" << true << 7;
        QTest::newRow("off keeps nothing in use") << false << "proxy.lan" << "3128" << false << 0;
        QTest::newRow("no host") << true << "" << "3128" << false << 0;
        QTest::newRow("blank host") << true << "   " << "3128" << false << 0;
        QTest::newRow("port 0") << true << "proxy.lan" << "0" << false << 0;
        QTest::newRow("port too high") << true << "proxy.lan" << "65536" << false << 0;
        QTest::newRow("highest port") << true << "proxy.lan" << "65535" << true << 65535;
    }

    void proxyFromSettings()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(bool, proxied);
        QFETCH(int, expectedPort);
        CorePreferences::SetPrefsValue(QStringLiteral("ProxyEnabled"), enabled, false);
        CorePreferences::SetPrefsValue(QStringLiteral("ProxyAddress"), address);
        CorePreferences::SetPrefsValue(QStringLiteral("ProxyPort"), port);
        const QNetworkProxy proxy = ProxySettings::FromSettings();
        QCOMPARE(proxy.type() == QNetworkProxy::HttpProxy, proxied);
        if (proxied) {
            QCOMPARE(proxy.hostName(), address.trimmed());
            QCOMPARE(int(proxy.port()), expectedPort);
        }
    }

    // Every connection the program makes goes through the proxy while it is on, and none while it
    // is off: a lookup request (HTTPSocketQOZ) and an update check (XMLRPCClient).
    void connectionsGoThroughTheProxy_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void connectionsGoThroughTheProxy()
    {
        QFETCH(bool, enabled);
        LoopbackProxy proxy;
        QVERIFY(proxy.listen(QHostAddress::LocalHost));
        // The services the requests are meant for: the proxy, when on, is asked instead.
        QTcpServer service;
        QVERIFY(service.listen(QHostAddress::LocalHost));
        int direct = 0;
        connect(&service, &QTcpServer::newConnection, &service, [&service, &direct] {
            while (QTcpSocket* socket = service.nextPendingConnection()) {
                ++direct;
                socket->disconnectFromHost();
            }
        });
        CorePreferences::SetPrefsValue(QStringLiteral("ProxyEnabled"), enabled, false);
        CorePreferences::SetPrefsValue(QStringLiteral("ProxyAddress"), QStringLiteral("127.0.0.1"));
        CorePreferences::SetPrefsValue(QStringLiteral("ProxyPort"), QString::number(proxy.serverPort()));
        ProxySettings::Apply();

        // A host name, not the loopback address, as a real service has.
        const QString address = QStringLiteral("http://service.localhost:%1/").arg(service.serverPort());
        HTTPSocketQOZ lookup;
        QSignalSpy lookupDone(&lookup, &HTTPSocketQOZ::ContentReceived);
        QSignalSpy lookupFailed(&lookup, &HTTPSocketQOZ::Error);
        lookup.Send(QStringLiteral("GET"), address + QStringLiteral("search?q=dune"), 10);
        QTRY_VERIFY_WITH_TIMEOUT(lookupDone.count() + lookupFailed.count() > 0, 10000);

        XMLRPCClient updates;
        updates.RPCServer = address + QStringLiteral("rpc");
        updates.SetTimeOut(5000);
        QSignalSpy updateFailed(&updates, &XMLRPCClient::ErrorOccurred);
        QSignalSpy updateAnswered(&updates, &XMLRPCClient::ResponseReceived);
        XMLRPCMessage message;
        message.MethodName = QStringLiteral("update.check");
        updates.SendMessage(message);
        QTRY_VERIFY_WITH_TIMEOUT(updateFailed.count() + updateAnswered.count() > 0, 10000);

        if (enabled) {
            QCOMPARE(proxy.requestLines.size(), 2);
            QVERIFY(proxy.requestLines.at(0).startsWith(QLatin1String("GET ") + address + QLatin1String("search")));
            // The update check speaks HTTPS: it asks the proxy for a tunnel to the service.
            QVERIFY2(proxy.requestLines.at(1).contains(QStringLiteral("service.localhost:%1").arg(service.serverPort())),
                     qPrintable(proxy.requestLines.at(1)));
        } else {
            QVERIFY(proxy.requestLines.isEmpty());
        }
    }

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
};

QTEST_MAIN(tst_ProxySettings)
#include "tst_ProxySettings.moc"
