#pragma once
#include <QString>
#include <QStringList>

// Skips the test (not only the helper that finds out) when the reason is not empty.
#define SKIP_IF(reason)                                                                                      \
    do {                                                                                                     \
        const QString why_ = (reason);                                                                       \
        if (!why_.isEmpty())                                                                                 \
            QSKIP(qPrintable(why_));                                                                         \
    } while (false)

// In a test class with members m_net (TestNetwork) and m_unavailable (why there is none):
// moves the test into the namespace, or skips it when the machine has no namespaces.
#define ENTER_NAMESPACE(ns)                                                                                  \
    do {                                                                                                     \
        SKIP_IF(m_unavailable.isEmpty() ? QString()                                                          \
                                        : QStringLiteral("no test namespaces: ") + m_unavailable);           \
        QVERIFY2(m_net->enter(ns), qPrintable(m_net->lastError()));                                          \
    } while (false)

// Network namespaces made by a test and removed at its end (also after failed checks; a
// crashed run's leftovers are removed by the next run). Names are unique per process, so
// tests may run in parallel. Only the namespaces made here are ever given addresses.
class TestNetwork
{
public:
    TestNetwork();
    ~TestNetwork();
    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    // Why namespaces cannot be made here; empty when they can.
    static QString unavailableReason();

    // Makes a namespace with its loopback up; returns its full name, empty on failure.
    QString add(const QString& role);
    // Runs `ip <args>` inside the namespace (ns empty: where the process is); true on success.
    bool ip(const QString& ns, const QStringList& args);
    // Runs a program inside the namespace; true when it ends with status 0.
    bool exec(const QString& ns, const QStringList& command);
    bool sysctl(const QString& ns, const QString& setting);
    // Joins two namespaces by a veth pair with an address (CIDR) on each end.
    bool link(const QString& a, const QString& addressA, const QString& b, const QString& addressB);
    // A client namespace that may open ping sockets, linked to a host whose kernel does not
    // answer echoes (a test responder does): 10.203.61.1 and 10.203.61.2.
    bool clientAndSilentHost(QString& client, QString& host);

    // Moves this thread's network into the namespace (sockets made afterwards live there)
    // and back; the echo sockets kept so far and the ICMP helper are dropped on each move.
    bool enter(const QString& ns);
    void leave();

    // The command line that runs a program inside the namespace.
    QStringList inside(const QString& ns, const QStringList& command) const;

    QString lastError() const { return m_error; }
    static QString ipTool();

private:
    QStringList m_names;
    int m_home = -1;
    QString m_error;
    int m_links = 0;
};
