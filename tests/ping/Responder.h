#pragma once
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class TestNetwork;

// The test host's answering program (icmp_responder) running inside a namespace.
class Responder
{
public:
    ~Responder() { stop(); }
    // mode: "reply", "silent" or "unreachable". False (see error()) when it cannot listen.
    bool start(TestNetwork& net, const QString& ns, const QString& mode, int delayMs = 0);
    void stop();
    // One line per echo request seen: "ttl=<n> tos=<n> df=<0|1> size=<n> data=<hex>".
    QStringList requests() const;
    QString error() const { return m_error; }

private:
    QProcess m_process;
    QTemporaryDir m_dir;
    QString m_error;
};

// Request log line for `size` bytes of "A" arriving with the given TTL, no other option.
QString requestLine(int ttl, int size);
