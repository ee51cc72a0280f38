// Time to fill the connection list with many open sockets, side by side with `ss -tuanp`
// listing the same sockets in the same run. The sockets are held by helper processes, so
// that this process and the ss it starts see the machine as the user's list would.
#include "pallox/frmPallox.h"
#include "pallox/Programme.h"
#include "platform/OwnerTables.h"
#include "ui/Events.h"
#include "ui/ReportList.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

extern char** environ;

namespace
{

// A started process with its stdout read through a pipe; `input` is its stdin when asked for.
struct Child {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
};

// Our ends of the pipes are close-on-exec, so no child inherits another's pipe.
Child start(const QByteArray& program, const QList<QByteArray>& arguments, bool withInput)
{
    int out[2];
    int in[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0 || (withInput && ::pipe2(in, O_CLOEXEC) != 0))
        qFatal("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (withInput) {
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO); // a holder: its errors show
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& a : arguments)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    Child child;
    if (::posix_spawnp(&child.pid, program.constData(), &actions, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start %s", program.constData());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    child.output = out[0];
    if (withInput) {
        ::close(in[0]);
        child.input = in[1];
    }
    return child;
}

// Everything the child writes until it closes its stdout.
QByteArray readAll(int fd)
{
    QByteArray all;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            all.append(buffer, n);
    return all;
}

QByteArray readLine(int fd)
{
    QByteArray line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

int finish(Child& child)
{
    if (child.input >= 0)
        ::close(child.input);
    if (child.output >= 0)
        ::close(child.output);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    return status;
}

// Holders for `total` sockets, each within the open-file limit a child gets.
std::vector<Child> holdSockets(int total)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    const int perHolder = int(std::min<rlim_t>(10000, limit.rlim_max - 32));
    const QByteArray holder =
        QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/socket_holder"));
    std::vector<Child> holders;
    for (int left = total; left > 0; left -= perHolder) {
        Child c = start(holder, {QByteArray::number(std::min(left, perHolder))}, true);
        if (!readLine(c.output).startsWith("ready"))
            qFatal("the socket holder failed (ephemeral ports or open-file limit)");
        holders.push_back(c);
    }
    return holders;
}

// Calls `visit(fd, flags)` for each of our descriptors beyond stdin, stdout and stderr.
template <typename Visit> void forEachDescriptor(Visit visit)
{
    DIR* dir = ::opendir("/proc/self/fd");
    while (const dirent* e = ::readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        if (e->d_name[0] == '.' || fd <= 2 || fd == ::dirfd(dir))
            continue;
        if (const int flags = ::fcntl(fd, F_GETFD); flags >= 0)
            visit(fd, flags);
    }
    ::closedir(dir);
}

// Descriptors handed down to us by whoever started us are no business of the programs we
// start: ss would carry them too.
void closeInheritedOnExec()
{
    forEachDescriptor([](int fd, int flags) { ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC); });
}

// Our descriptors a started program would inherit (beyond stdin, stdout and stderr), with
// what each one is.
QStringList inheritableDescriptors()
{
    QStringList found;
    forEachDescriptor([&found](int fd, int flags) {
        if (!(flags & FD_CLOEXEC))
            found << QString::number(fd) + u' ' +
                         QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + QString::number(fd));
    });
    return found;
}

struct Figures {
    std::vector<double> ms;
    double median() const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
    }
    double best() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
};

void timeOnce(Figures& into, const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    into.ms.push_back(double(t.nsecsElapsed()) / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    closeInheritedOnExec();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes;
    int runs = 15;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--runs") && i + 1 < args.size())
            runs = args[++i].toInt();
        else
            sizes.push_back(args[i].toInt());
    }
    if (sizes.empty())
        sizes = {10000, 50000};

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

    QTextStream out(stdout);
    out << Qt::fixed;
    out.setRealNumberPrecision(1);
    const auto line = [&](const char* what, const Figures& f) {
        out << what << " median " << f.median() << " ms, best " << f.best() << " ms\n";
    };
    for (const int total : sizes) {
        std::vector<Child> holders = holdSockets(total);
        out << "sockets held: " << total << " by " << holders.size() << " helper processes\n";
        const QStringList inheritable = inheritableDescriptors();
        out << "descriptors ss would inherit from us: " << inheritable.size() << "\n";
        if (!inheritable.isEmpty())
            qFatal("without close-on-exec, ss would inherit: %s", qPrintable(inheritable.join(u", ")));

        Figures tables;
        size_t tableRows = 0;
        for (int i = 0; i < runs; ++i)
            timeOnce(tables, [&] {
                platform::SystemOwnerTables t;
                std::vector<platform::TcpOwnerRow> tcp;
                std::vector<platform::UdpOwnerRow> udp;
                t.tcpTable(tcp, true);
                t.udpTable(udp, true);
                tableRows = tcp.size() + udp.size();
            });

        // Turn about, so that a busy moment of the machine falls on both sides alike. Each
        // side is timed from the request to the last row: the refresh click's fill and the
        // window's repaint, ss's start to its exit with all its output read.
        Figures fill;
        Figures ss;
        int listed = 0;
        qsizetype ssLines = 0;
        for (int i = 0; i < runs; ++i) {
            timeOnce(fill, [&] {
                window->ChargeConnexions();
                ui::doEvents();
                listed = window->ListView1->itemCount();
            });
            timeOnce(ss, [&] {
                Child c = start("ss", {"-tuanp"}, false);
                ssLines = readAll(c.output).count('\n') - 1;
                c.output = -1;
                finish(c);
            });
        }
        for (Child& h : holders)
            finish(h);

        out << "rows: owner tables " << tableRows << ", list " << listed << ", ss " << ssLines << "\n";
        line("owner tables only       ", tables);
        line("list window fill        ", fill);
        line("ss -tuanp               ", ss);
        out << "fill / ss (medians)      " << qSetRealNumberPrecision(2) << fill.median() / ss.median()
            << qSetRealNumberPrecision(1) << "\n\n";
        out.flush();
    }
    return 0;
}
