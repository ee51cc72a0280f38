/*
 * Runs a server program as a child of the test. Subclasses supply the config text, command-line
 * arguments and log file. start() writes the config for a fresh port, launches the program and
 * polls until that port accepts connections. The program's printed output and its own log file are
 * joined in log() for failure messages, and stop(), also run by the destructor, ends the process.
 */
#include "support/LoopbackPeer.h"

#include "support/FreePort.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

namespace testsupport
{

LoopbackPeer::LoopbackPeer(QString program) : m_program(std::move(program))
{
    // With merged channels, one readAll() collects both standard output and standard error into
    // m_output.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

LoopbackPeer::~LoopbackPeer()
{
    stop();
}

bool LoopbackPeer::isInstalled() const
{
    const QFileInfo info(m_program);
    return info.isFile() && info.isExecutable();
}

bool LoopbackPeer::start()
{
    if (isRunning())
        return true;
    // Without the temporary folder for the config, or without an executable program, nothing is
    // started.
    if (!m_work.isValid() || !isInstalled()) {
        m_output = QStringLiteral("cannot run %1").arg(m_program);
        return false;
    }
    const QString configFile = m_work.filePath(QStringLiteral("peer.conf"));
    // The port was free a moment ago; another test may take it first, so try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freeLoopbackPort();
        QFile conf(configFile);
        if (m_port == 0 || !conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        conf.write(configText(m_port).toUtf8());
        conf.close();

        // Each attempt begins with empty output, so log() shows only the last attempt's printing
        // beside the log file.
        m_output.clear();
        m_process.start(m_program, arguments(configFile));
        if (!m_process.waitForStarted(5000)) {
            m_output = m_process.errorString();
            return false;
        }
        const QDeadlineTimer deadline(10000);
        // Polls until the port answers, the process exits or 10 seconds pass; waitForFinished(50)
        // paces the loop and notices an early exit.
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(200)) {
                probe.disconnectFromHost();
                return true;
            }
            m_process.waitForFinished(50);
        }
        m_output += QString::fromLocal8Bit(m_process.readAll());
        stop();
        // Only a port clash, a log mentioning "in use", earns another try on a new port; any other
        // failure, or a fifth clash, ends start() with false.
        if (!log().contains(QLatin1String("in use")))
            return false;
    }
    return false;
}

void LoopbackPeer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // terminate() asks the program to end; kill() follows if it is still running after 5 seconds.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    m_output += QString::fromLocal8Bit(m_process.readAll());
}

QString LoopbackPeer::log() const
{
    QString text = m_output;
    QFile f(logFile());
    if (f.open(QIODevice::ReadOnly))
        text += QString::fromLocal8Bit(f.readAll());
    return text;
}

} // namespace testsupport
