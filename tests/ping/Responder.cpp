/*
 * Runs icmp_responder inside a namespace through `ip netns exec` and waits until it reports that
 * it listens. Afterwards, requests() reads back the request log it appends to, from this object's
 * temporary directory.
 */
#include "Responder.h"

#include "TestNetwork.h"

#include <QFile>

bool Responder::start(TestNetwork& net, const QString& ns, const QString& mode, int delayMs)
{
    // Any earlier run is stopped first.
    stop();
    // The log is removed because the responder opens it for appending; without this, requests()
    // would also return lines from earlier runs.
    QFile::remove(m_dir.filePath(QStringLiteral("requests.log")));
    // Separate channels keep stderr out of the stdout line that must read "ready"; stderr is read
    // only to explain a failure.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(TestNetwork::ipTool(),
                    net.inside(ns, {QStringLiteral(ICMP_RESPONDER), mode, QString::number(delayMs),
                                    m_dir.filePath(QStringLiteral("requests.log"))}));
    // This only confirms that the ip tool started; whether the responder can listen is learned
    // from its first line.
    if (!m_process.waitForStarted(5000)) {
        m_error = m_process.errorString();
        return false;
    }
    // Waits for a whole line. Five seconds with no new output counts as failure.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(5000)) {
            m_error = QStringLiteral("the responder did not start: ") +
                      QString::fromLocal8Bit(m_process.readAllStandardError());
            stop();
            return false;
        }
    }
    const QByteArray line = m_process.readLine().trimmed();
    // Anything else, such as "denied <errno>", means the raw socket or the log could not be
    // opened.
    if (line != "ready") {
        m_error = QStringLiteral("the responder may not listen: ") + QString::fromLatin1(line);
        stop();
        return false;
    }
    return true;
}

void Responder::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QStringList Responder::requests() const
{
    QFile f(m_dir.filePath(QStringLiteral("requests.log")));
    // With no log yet, the result is an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString requestLine(int ttl, int size)
{
    // The data is hex text, two digits per byte; for example, requestLine(64, 3) gives "ttl=64
    // tos=0 df=0 size=3 data=414141".
    return QStringLiteral("ttl=%1 tos=0 df=0 size=%2 data=%3")
        .arg(ttl)
        .arg(size)
        .arg(QStringLiteral("41").repeated(size));
}
