/*
 * Checks the test helpers themselves: the temporary program folder and the environment variable it
 * sets and restores, the folder found without CTest's variables, an nginx peer serving files and
 * extra locations, a tinyproxy peer relaying to it, and the free-port finder. The peers are driven
 * over raw loopback sockets through exchange(), which sends one HTTP/1.0 request and reads until
 * the server stops sending. Each test builds its own helpers, so none depends on the order the
 * tests run in.
 */
#include "support/FreePort.h"
#include "support/NginxPeer.h"
#include "support/TempProgramFolder.h"
#include "support/TinyproxyPeer.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest/QtTest>

using namespace testsupport;

namespace
{

// One raw HTTP/1.0 exchange; the whole answer, headers included.
QByteArray exchange(quint16 port, const QByteArray& request)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(5000))
        return {};
    s.write(request);
    QByteArray answer;
    // HTTP/1.0 has the server close after answering, so reading goes on until a five-second
    // silence or the close; the last readAll picks up bytes left when waitForReadyRead returns
    // false.
    while (s.waitForReadyRead(5000))
        answer += s.readAll();
    return answer + s.readAll();
}

} // namespace

class TestSupport : public QObject
{
    Q_OBJECT

private slots:
    void programFolderLayout()
    {
        // Kept to prove that the folder puts the variable back when it goes out of scope at the
        // closing brace.
        const QByteArray before = qgetenv("NORVANE_PROGRAM_DIR");
        {
            TempProgramFolder folder;
            QVERIFY(folder.isValid());
            QCOMPARE(qEnvironmentVariable("NORVANE_PROGRAM_DIR"), folder.path());
            QVERIFY(QFileInfo(folder.filePath(QStringLiteral("test/dl"))).isDir());
            QVERIFY(folder.readFile(QStringLiteral("config.ini")).startsWith("[General]\r\n"));
            QVERIFY(folder.writeFile(QStringLiteral("test/dl/x.bin"), "abc"));
            QCOMPARE(folder.readFile(QStringLiteral("test/dl/x.bin")), QByteArray("abc"));
        }
        QCOMPARE(qgetenv("NORVANE_PROGRAM_DIR"), before);
    }

    // Run by hand, without the folders CTest names: the build's own are found.
    void programFolderWithoutCTestEnvironment()
    {
        const QByteArray programs = qgetenv("NORVANE_PROGRAM_DIR");
        const QByteArray sources = qgetenv("NORVANE_SOURCE_DIR");
        // Both are unset so the folder must find the build's own program and sources; they are put
        // back before any QVERIFY, because a failing check returns at once and would leave them
        // unset for the later tests.
        qunsetenv("NORVANE_PROGRAM_DIR");
        qunsetenv("NORVANE_SOURCE_DIR");
        bool copied = false;
        QByteArray config;
        QByteArray updateCfg;
        {
            TempProgramFolder folder(false);
            copied = folder.copyProgram(QStringLiteral("kestrim.exe"));
            config = folder.readFile(QStringLiteral("config.ini"));
            updateCfg = folder.readFile(QStringLiteral("update.cfg"));
        }
        qputenv("NORVANE_PROGRAM_DIR", programs);
        qputenv("NORVANE_SOURCE_DIR", sources);
        QVERIFY(copied);
        QVERIFY(config.startsWith("[General]\r\n"));
        QVERIFY(!updateCfg.isEmpty());
    }

    void nginxServesRootAndExtraLocations()
    {
        NginxPeer nginx;
        nginx.addServerConfig(QStringLiteral("location = /moved { return 302 /index.html; }"));
        QFile page(nginx.rootFolder() + QStringLiteral("/index.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("bonjour");
        page.close();
        NORVANE_START_PEER(nginx);

        const QByteArray ok = exchange(nginx.port(), "GET /index.html HTTP/1.0\r\n\r\n");
        QVERIFY2(ok.startsWith("HTTP/1.1 200") && ok.endsWith("bonjour"), ok.constData());
        QVERIFY(exchange(nginx.port(), "GET /moved HTTP/1.0\r\n\r\n").startsWith("HTTP/1.1 302"));
        QVERIFY(nginx.accessLog().contains(QLatin1String("/moved")));
        nginx.stop();
        QVERIFY(!nginx.isRunning());
    }

    void tinyproxyRelaysToLoopback()
    {
        NginxPeer nginx;
        QFile page(nginx.rootFolder() + QStringLiteral("/t.txt"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("via proxy");
        page.close();
        NORVANE_START_PEER(nginx);
        TinyproxyPeer proxy;
        NORVANE_START_PEER(proxy);

        // The request line carries the full URL of the nginx page, as a proxy request does, so the
        // answer can end in the page's text only if the proxy forwarded it.
        const QByteArray request =
            "GET " + nginx.url(QStringLiteral("/t.txt")).toLatin1() + " HTTP/1.0\r\n\r\n";
        const QByteArray answer = exchange(proxy.port(), request);
        QVERIFY2(answer.endsWith("via proxy"), qPrintable(proxy.log()));
    }

    void freePortsDiffer()
    {
        const quint16 a = freeLoopbackPort();
        QVERIFY(a != 0);
        // Listening on the port makes it busy, so the next call must pick another one.
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, a));
        QVERIFY(freeLoopbackPort() != a);
    }
};

QTEST_GUILESS_MAIN(TestSupport)
#include "tst_testsupport.moc"
