#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace testsupport
{

// A server program run in the foreground as a child of the test, on a free 127.0.0.1 port,
// with its config and logs in a temporary folder; stopped in the destructor.
class LoopbackPeer
{
public:
    virtual ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    bool isInstalled() const;
    // Starts the peer and waits until it accepts connections. False with log() filled on failure.
    bool start();
    void stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    quint16 port() const { return m_port; }
    QString workFolder() const { return m_work.path(); }
    // The peer's own log and anything it printed, for failure messages.
    QString log() const;

protected:
    explicit LoopbackPeer(QString program);
    virtual QString configText(quint16 port) const = 0;
    virtual QStringList arguments(const QString& configFile) const = 0;
    virtual QString logFile() const = 0;

    QTemporaryDir m_work;

private:
    QString m_program;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_output;
};

} // namespace testsupport

// Skips the test when the peer's program is not installed, else starts it or fails with its log.
#define NORVANE_START_PEER(peer)                                                                             \
    do {                                                                                                     \
        if (!(peer).isInstalled())                                                                           \
            QSKIP("the peer program is not installed (scripts/install-deps.sh installs it)");                \
        QVERIFY2((peer).start(), qPrintable((peer).log()));                                                  \
    } while (false)
