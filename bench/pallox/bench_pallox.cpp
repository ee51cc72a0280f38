// Time to fill the connection list with about 10 000 open sockets, side by side with
// `ss -tuanp` listing the same sockets in the same run.
#include "pallox/Formatage.h"
#include "pallox/frmPallox.h"
#include "pallox/Programme.h"
#include "platform/OwnerTables.h"
#include "ui/Events.h"
#include "ui/ReportList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{

sockaddr_in loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// One listener, `pairs` connected pairs through it and `udp` bound UDP sockets.
std::vector<int> openSockets(int pairs, int udp)
{
    std::vector<int> fds;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::listen(listener, 4096);
    socklen_t n = sizeof(a);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
    fds.push_back(listener);
    for (int i = 0; i < pairs; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM, 0);
        if (c < 0 || ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0)
            qFatal("connect failed at pair %d", i);
        const int s = ::accept(listener, nullptr, nullptr);
        if (s < 0)
            qFatal("accept failed at pair %d", i);
        fds.push_back(c);
        fds.push_back(s);
    }
    for (int i = 0; i < udp; ++i) {
        const int u = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in b = loopback(0);
        if (u < 0 || ::bind(u, reinterpret_cast<sockaddr*>(&b), sizeof(b)) != 0)
            qFatal("udp bind failed at %d", i);
        fds.push_back(u);
    }
    return fds;
}

struct Figures {
    double median;
    double best;
};

Figures timeIt(int runs, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int total = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 15;

    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur < rlim_t(total + 100))
        qFatal("cannot raise the open file limit to %d", total + 100);

    const int pairs = total / 3;
    const std::vector<int> fds = openSockets(pairs, total - 1 - 2 * pairs);
    QTextStream out(stdout);
    out << "open sockets: " << fds.size() << "\n";

    size_t rows = 0;
    const Figures tables = timeIt(runs, [&] {
        platform::SystemOwnerTables t;
        std::vector<platform::TcpOwnerRow> tcp;
        std::vector<platform::UdpOwnerRow> udp;
        t.tcpTable(tcp, true);
        t.udpTable(udp, true);
        rows = tcp.size() + udp.size();
    });
    const Figures texts = timeIt(runs, [&] {
        platform::SystemOwnerTables t;
        std::vector<platform::TcpOwnerRow> tcp;
        std::vector<platform::UdpOwnerRow> udp;
        t.tcpTable(tcp, true);
        t.udpTable(udp, true);
        QStringList cells;
        for (const auto& r : tcp)
            cells << NomProcessus(r.processId) << adresseEtPort(r.remoteAddr, r.remotePort)
                  << adresseEtPort(r.localAddr, r.localPort) << NomEtatTCP(r.state);
        for (const auto& r : udp)
            cells << NomProcessus(r.processId) << adresseEtPort(r.localAddr, r.localPort);
    });
    // The window in a program folder of its own, without its notice.
    QTemporaryDir folder;
    qputenv("NORVANE_PROGRAM_DIR", QFile::encodeName(folder.path()));
    QFile config(folder.filePath(QStringLiteral("config.ini")));
    QFile monitor(folder.filePath(QStringLiteral("Norvane.exe")));
    if (!config.open(QIODevice::WriteOnly) || config.write("[Palloxs]\r\nHelp=0\r\n") < 0 ||
        !monitor.open(QIODevice::WriteOnly))
        qFatal("cannot lay out the program folder");
    config.close();
    monitor.close();
    palloxInit();
    frmPallox* window = ui::form<frmPallox>();
    ui::doEvents();
    int listed = 0;
    const Figures fill = timeIt(runs, [&] {
        window->ChargeConnexions();
        ui::doEvents(); // the list as painted on screen
        listed = window->ListView1->itemCount();
    });

    qsizetype ssLines = 0;
    const Figures ss = timeIt(runs, [&] {
        QProcess p;
        p.start(QStringLiteral("ss"), {QStringLiteral("-tuanp")});
        p.waitForFinished(-1);
        ssLines = p.readAllStandardOutput().count('\n');
    });
    out << "table rows: " << rows << ", ss lines: " << ssLines << "\n";
    out << Qt::fixed;
    out.setRealNumberPrecision(1);
    out << "owner tables only        median " << tables.median << " ms, best " << tables.best << " ms\n";
    out << "tables + cell texts      median " << texts.median << " ms, best " << texts.best << " ms\n";
    out << "list window fill (" << listed << " rows) median " << fill.median << " ms, best " << fill.best
        << " ms\n";
    out << "ss -tuanp                median " << ss.median << " ms, best " << ss.best << " ms\n";
    for (int fd : fds)
        ::close(fd);
    return 0;
}
