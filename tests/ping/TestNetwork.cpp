/*
 * Builds throwaway Linux network namespaces by running the iproute2 `ip` tool. Each namespace is
 * named "nvping-<pid>-<n>-<role>", recorded in m_names and deleted by the destructor. The
 * constructor first removes namespaces whose owning process is gone. enter and leave move only the
 * calling thread with setns. The thread's original namespace is held open in m_home between the
 * first enter and leave, and state bound to a namespace is dropped before every move.
 */
#include "TestNetwork.h"

#include "platform/IcmpEcho.h"
#include "platform/IcmpHelper.h"

#include <fcntl.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <sched.h>
#include <unistd.h>

namespace
{

const QString kPrefix = QStringLiteral("nvping-");

QString netnsDir()
{
    // This is where `ip netns add` places named namespaces.
    return QStringLiteral("/run/netns");
}

// Namespaces of earlier runs whose process is gone.
void removeLeftovers()
{
    const QStringList entries =
        QDir(netnsDir()).entryList({kPrefix + QLatin1Char('*')}, QDir::Files | QDir::System);
    for (const QString& name : entries) {
        // Reads the pid from the name, for example "4321" from "nvping-4321-2-host".
        const QString pid = name.mid(kPrefix.size()).section(QLatin1Char('-'), 0, 0);
        bool ok = false;
        pid.toLongLong(&ok);
        // Namespaces whose pid is still running are left alone, so tests running in parallel keep
        // theirs.
        if (ok && !QFileInfo::exists(QStringLiteral("/proc/") + pid))
            QProcess::execute(TestNetwork::ipTool(), {QStringLiteral("netns"), QStringLiteral("del"), name});
    }
}

// What echoes hold stays in the namespace it was made in: the sockets kept from one echo to
// the next and the ICMP helper. Both are dropped when the thread moves; the next echo makes
// them afresh where it runs.
void dropNamespaceBound()
{
    platform::closeEchoSockets();
    platform::IcmpHelper::instance().stop();
}

} // namespace

QString TestNetwork::ipTool()
{
    // The search falls back to the sbin directories, which may be missing from PATH. An empty
    // result means the tool was not found.
    QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"));
    if (ip.isEmpty())
        ip = QStandardPaths::findExecutable(QStringLiteral("ip"),
                                            {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return ip;
}

QString TestNetwork::unavailableReason()
{
    if (geteuid() != 0)
        return QStringLiteral("network namespaces need root");
    if (ipTool().isEmpty())
        return QStringLiteral("the ip tool (iproute2) is missing");
    // Making a real namespace is the final test. The probe's destructor deletes it again.
    TestNetwork probe;
    if (probe.add(QStringLiteral("probe")).isEmpty())
        return QStringLiteral("cannot make a network namespace: ") + probe.lastError();
    return {};
}

TestNetwork::TestNetwork()
{
    removeLeftovers();
}

TestNetwork::~TestNetwork()
{
    // Returns the thread home before the namespaces it may be in are deleted.
    leave();
    for (const QString& name : std::as_const(m_names))
        QProcess::execute(ipTool(), {QStringLiteral("netns"), QStringLiteral("del"), name});
}

QString TestNetwork::add(const QString& role)
{
    // The counter is shared by every instance in the process, so names stay unique even after the
    // probe. For example, the third call with pid 4321 and role "host" gives "nvping-4321-3-host".
    static int counter = 0;
    const QString name = kPrefix + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                         QString::number(++counter) + QLatin1Char('-') + role;
    if (!ip({}, {QStringLiteral("netns"), QStringLiteral("add"), name}))
        return {};
    // The name is recorded before the loopback step, so the destructor deletes it even if that
    // step fails.
    m_names << name;
    if (!ip(name,
            {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}))
        return {};
    return name;
}

bool TestNetwork::ip(const QString& ns, const QStringList& args)
{
    QStringList full;
    if (!ns.isEmpty())
        full << QStringLiteral("-n") << ns;
    full << args;
    QProcess p;
    // Merged output lets m_error include what ip printed on stderr.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ipTool(), full);
    // A timeout, a crash or a nonzero exit each counts as failure, with the command line and its
    // output kept in m_error.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("ip ") + full.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                  QString::fromLocal8Bit(p.readAll()).trimmed();
        return false;
    }
    return true;
}

QStringList TestNetwork::inside(const QString& ns, const QStringList& command) const
{
    return QStringList{QStringLiteral("netns"), QStringLiteral("exec"), ns} + command;
}

bool TestNetwork::exec(const QString& ns, const QStringList& command)
{
    // A failure reports the `ip netns exec` command and the program's output.
    return ip({}, inside(ns, command));
}

bool TestNetwork::sysctl(const QString& ns, const QString& setting)
{
    return exec(ns, {QStringLiteral("sysctl"), QStringLiteral("-q"), QStringLiteral("-w"), setting});
}

bool TestNetwork::link(const QString& a, const QString& addressA, const QString& b, const QString& addressB)
{
    // m_links numbers each pair, so repeated links do not clash; the first call makes v1a and v1b.
    const QString ea = QStringLiteral("v%1a").arg(++m_links);
    const QString eb = QStringLiteral("v%1b").arg(m_links);
    // The pair is made inside a, and its b end is moved into namespace b. The && chain stops at
    // the first failing step, leaving that step's error in m_error.
    return ip(a, {QStringLiteral("link"), QStringLiteral("add"), ea, QStringLiteral("type"),
                  QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), eb,
                  QStringLiteral("netns"), b}) &&
           ip(a, {QStringLiteral("addr"), QStringLiteral("add"), addressA, QStringLiteral("dev"), ea}) &&
           ip(b, {QStringLiteral("addr"), QStringLiteral("add"), addressB, QStringLiteral("dev"), eb}) &&
           ip(a, {QStringLiteral("link"), QStringLiteral("set"), ea, QStringLiteral("up")}) &&
           ip(b, {QStringLiteral("link"), QStringLiteral("set"), eb, QStringLiteral("up")});
}

bool TestNetwork::enter(const QString& ns)
{
    // Home is taken only on the first enter, so moving between namespaces still returns to the
    // thread's original one.
    if (m_home < 0)
        m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const QByteArray path = QFile::encodeName(netnsDir() + QLatin1Char('/') + ns);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // The namespace file is closed here if only the home could not be opened.
    if (fd < 0 || m_home < 0) {
        m_error = QStringLiteral("cannot open ") + QString::fromLocal8Bit(path);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // Sockets and the helper are dropped before the move. Otherwise they would stay bound to the
    // namespace being left.
    dropNamespaceBound();
    const bool ok = setns(fd, CLONE_NEWNET) == 0;
    ::close(fd);
    if (!ok)
        m_error = QStringLiteral("setns failed");
    return ok;
}

void TestNetwork::leave()
{
    // Leave does nothing unless enter took a home.
    if (m_home >= 0) {
        dropNamespaceBound();
        setns(m_home, CLONE_NEWNET);
        ::close(m_home);
        m_home = -1;
    }
}

bool TestNetwork::clientAndSilentHost(QString& client, QString& host)
{
    client = add(QStringLiteral("client"));
    host = add(QStringLiteral("host"));
    // Each /30 holds exactly the two addresses .1 and .2. The ping_group_range setting lets every
    // group open unprivileged ping sockets in the client. Setting icmp_echo_ignore_all in the host
    // means only the responder answers.
    return !client.isEmpty() && !host.isEmpty() &&
           link(client, QStringLiteral("10.203.61.1/30"), host, QStringLiteral("10.203.61.2/30")) &&
           sysctl(client, QStringLiteral("net.ipv4.ping_group_range=0 2147483647")) &&
           sysctl(host, QStringLiteral("net.ipv4.icmp_echo_ignore_all=1"));
}
