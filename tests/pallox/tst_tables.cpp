// Owner tables read from the kernel, the socket → process map and process names.
#include "OwnSockets.h"
#include "platform/KernelSockets.h"
#include "platform/OwnerTables.h"
#include "platform/ProcessStatus.h"
#include "platform/SocketOwners.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

using namespace platform;

namespace
{

const TcpOwnerRow* findTcp(const std::vector<TcpOwnerRow>& rows, quint16 local, quint16 remote)
{
    for (const TcpOwnerRow& r : rows)
        if (r.localAddr == ip("127.0.0.1") && r.localPort == portField(local) &&
            r.remotePort == portField(remote))
            return &r;
    return nullptr;
}

// Linear search for the first socket with this inode; returns null when none has it, so callers
// can check for a socket's absence.
const KernelSocket* findKernel(const std::vector<KernelSocket>& list, quint64 inode)
{
    for (const KernelSocket& s : list)
        if (s.inode == inode)
            return &s;
    return nullptr;
}

// Runs `body` in a child process with the rights of "nobody"; returns its exit code.
template <class F> int asNobody(F body)
{
    // After fork, both processes run the same code, and only the child sees 0 here.
    const pid_t child = ::fork();
    if (child == 0) {
        // The child must not hold the parent's sockets itself.
        ::close_range(3, ~0u, 0);
        // The group is dropped before the user because, once the user is no longer root, the
        // process may no longer change its group. Exit code 100 means the rights could not be
        // dropped. The body's return value goes to _exit, which skips the parent's exit handlers
        // and keeps only the low 8 bits.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that did not exit normally, for example one killed by a signal, reports 101, which
    // no body in this file returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

} // namespace

// QtTest runs these private slots one after another in the order they are declared. Each `_data`
// slot fills the table rows that its partner slot reads with QFETCH.
class TestOwnerTables : public QObject
{
    Q_OBJECT

private slots:
    void stateCodes_data();
    void stateCodes();
    void portFields_data();
    void portFields();
    void parseKernelText();
    void parseKernelText6_data();
    void parseKernelText6();
    void sortOrder();
    void ownerMapFromProcessFiles();
    void ownSocketsInBothSources();
    void ownSocketsInTables();
    void dualStackSockets_data();
    void dualStackSockets();
    void unseenOwnerIsNotProcessZero();
    void processQuery();
};

// Kernel TCP state numbers 1 to 11 each map to one code. State 12 maps to TcpSynRcvd as well. Both
// 0 and 13 give 0, so any number outside the known range yields zero rather than a guessed state.
void TestOwnerTables::stateCodes_data()
{
    QTest::addColumn<int>("kernel");
    QTest::addColumn<quint32>("code");
    QTest::newRow("established") << 1 << quint32(TcpEstab);
    QTest::newRow("syn sent") << 2 << quint32(TcpSynSent);
    QTest::newRow("syn received") << 3 << quint32(TcpSynRcvd);
    QTest::newRow("fin wait 1") << 4 << quint32(TcpFinWait1);
    QTest::newRow("fin wait 2") << 5 << quint32(TcpFinWait2);
    QTest::newRow("time wait") << 6 << quint32(TcpTimeWait);
    QTest::newRow("close") << 7 << quint32(TcpClosed);
    QTest::newRow("close wait") << 8 << quint32(TcpCloseWait);
    QTest::newRow("last ack") << 9 << quint32(TcpLastAck);
    QTest::newRow("listen") << 10 << quint32(TcpListen);
    QTest::newRow("closing") << 11 << quint32(TcpClosing);
    QTest::newRow("pending request") << 12 << quint32(TcpSynRcvd);
    QTest::newRow("zero") << 0 << quint32(0);
    QTest::newRow("beyond") << 13 << quint32(0);
}

// Each row is one call of tcpStateCode with the kernel number, checked against the expected code.
void TestOwnerTables::stateCodes()
{
    QFETCH(int, kernel);
    QFETCH(quint32, code);
    QCOMPARE(tcpStateCode(kernel), code);
}

void TestOwnerTables::portFields_data()
{
    // The field's four bytes in memory order and the port they hold.
    QTest::addColumn<QByteArray>("bytes");
    // The port sits in the first two bytes, high byte first. For example 00 50 gives 80 and 80 01
    // gives 0x8001, which is 32769. The last row shows that the bytes ab cd are ignored and 04 01
    // gives 1025.
    QTest::addColumn<quint16>("port");
    QTest::newRow("80") << QByteArray::fromHex("00500000") << quint16(80);
    QTest::newRow("high byte only") << QByteArray::fromHex("81000000") << quint16(0x8100);
    QTest::newRow("both bytes") << QByteArray::fromHex("80010000") << quint16(32769);
    QTest::newRow("65535") << QByteArray::fromHex("ffff0000") << quint16(65535);
    QTest::newRow("0") << QByteArray::fromHex("00000000") << quint16(0);
    QTest::newRow("upper bytes ignored") << QByteArray::fromHex("0401abcd") << quint16(1025);
}

void TestOwnerTables::portFields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint16, port);
    // addressField reads the four bytes as one word in memory order, the same way the parsed and
    // table fields are stored, and portValue takes the port back out of that word.
    const quint32 field = addressField(reinterpret_cast<const unsigned char*>(bytes.constData()));
    QCOMPARE(portValue(field), port);
    // A field built from the number holds the same two bytes, then zeros.
    const quint32 built = portField(port);
    QByteArray builtBytes(4, '\0');
    std::memcpy(builtBytes.data(), &built, 4);
    // Because the built field's upper two bytes are always zero, it matches the input only in its
    // first two bytes. This is why the row with ab cd still passes.
    QCOMPARE(builtBytes, bytes.left(2) + QByteArray(2, '\0'));
}

void TestOwnerTables::parseKernelText()
{
    // Little-endian words as the kernel prints them; one broken line and one short line.
    const QByteArray text =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:0CEA 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 48213 1 "
        "0000000000000000 100 0 0 10 0\n"
        "   1: 0200A8C0:8100 0A01A8C0:01BB 01 00000000:00000000 02:000A2B1C 00000000  1000        0 48999 2 "
        "0000000000000000 20 4 30 10 -1\n"
        "   2: 0100007F:ZZZZ 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1 1\n"
        "   3: 0100007F:1F90 0100007F:C350 06 00000000:00000000 03:00001770 00000000     0        0 0 3 "
        "0000000000000000\n"
        "   4: 0100007F:0035 00000000:0000\n"
        "  5: 00000000:FFFF 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 7 2 "
        "0000000000000000 0\n";
    const std::vector<KernelSocket> list = parseProcNet(text);
    QCOMPARE(list.size(), size_t(4));

    QCOMPARE(list[0].state, 10);
    QCOMPARE(list[0].localAddr, ip("127.0.0.1"));
    QCOMPARE(list[0].localPort, portField(3306));
    QCOMPARE(list[0].remoteAddr, 0u);
    QCOMPARE(list[0].inode, quint64(48213));

    QCOMPARE(list[1].state, 1);
    // Each address word is printed little-endian, so 0200A8C0 reads back as 192.168.0.2. The port
    // 01BB reads as 443.
    QCOMPARE(list[1].localAddr, ip("192.168.0.2"));
    QCOMPARE(list[1].localPort, portField(0x8100));
    QCOMPARE(list[1].remoteAddr, ip("192.168.1.10"));
    QCOMPARE(list[1].remotePort, portField(443));
    QCOMPARE(list[1].inode, quint64(48999));

    QCOMPARE(list[2].state, 6);
    QCOMPARE(list[2].inode, quint64(0));
    QCOMPARE(list[2].remotePort, portField(50000));

    QCOMPARE(list[3].localPort, portField(65535));
    QCOMPARE(list[3].inode, quint64(7));

    // Cut anywhere, the text gives no more rows and never reads past its end.
    size_t previous = 0;
    // Every prefix of the text, from empty to whole, is parsed. The row count may only grow with
    // length and never pass 4, so a line cut short is either dropped or parsed without losing an
    // earlier row.
    for (qsizetype n = 0; n <= text.size(); ++n) {
        const QByteArray cut = text.left(n); // a copy: nothing follows it in memory
        // The view is given exactly n bytes, so the parser must stop at its length rather than at
        // a terminator.
        const size_t count = parseProcNet(QByteArrayView(cut.constData(), n)).size();
        QVERIFY(count >= previous && count <= 4);
        previous = count;
    }

    // An empty text, and a text holding only the header line, both give no sockets.
    QVERIFY(parseProcNet(QByteArray()).empty());
    QVERIFY(parseProcNet(text.left(text.indexOf('\n'))).empty());
}

void TestOwnerTables::parseKernelText6_data()
{
    // Lines of /proc/net/tcp6: four words per address as the kernel prints them.
    QTest::addColumn<QByteArray>("line");
    // The `listed` column says whether the line yields a row. `local` and `remote` are the IPv4
    // addresses expected after unwrapping, and `anyIpv6` marks a listener on the all-zero IPv6
    // address.
    QTest::addColumn<bool>("listed");
    QTest::addColumn<quint32>("local");
    QTest::addColumn<quint32>("remote");
    QTest::addColumn<bool>("anyIpv6");
    const QByteArray mapped = "0000000000000000FFFF00000100007F"; // ::ffff:127.0.0.1
    const QByteArray any = "00000000000000000000000000000000";
    const QByteArray loop6 = "00000000000000000000000001000000"; // ::1
    const QByteArray rest =
        " 0A 00000000:00000000 00:00000000 00000000  1000        0 4242 1 0000000000000000";
    // An address is listed only when it is IPv4-mapped or all zeros. That local end must face a
    // mapped or all-zero remote end. Any real IPv6 address on either end, a prefix other than
    // FFFF, or an 8-digit IPv4 address under this header gives no row.
    QTest::newRow("mapped connection") << mapped + ":1F90 " + "0000000000000000FFFF00000A01A8C0:C350" + rest
                                       << true << ip("127.0.0.1") << ip("192.168.1.10") << false;
    QTest::newRow("listener on a mapped address")
        << mapped + ":1F90 " + any + ":0000" + rest << true << ip("127.0.0.1") << 0u << false;
    // The all-zero local address is reported as IPv4 address 0 with anyIpv6 set, while the mapped
    // listener leaves anyIpv6 unset.
    QTest::newRow("listener on ::") << any + ":1F90 " + any + ":0000" + rest << true << 0u << 0u << true;
    QTest::newRow("IPv6 connection") << loop6 + ":1F90 " + loop6 + ":C350" + rest << false << 0u << 0u
                                     << false;
    QTest::newRow("listener on ::1") << loop6 + ":1F90 " + any + ":0000" + rest << false << 0u << 0u << false;
    QTest::newRow("mapped to IPv6") << mapped + ":1F90 " + loop6 + ":C350" + rest << false << 0u << 0u
                                    << false;
    QTest::newRow("prefix not mapped")
        << "0000000000000000FFFE00000100007F:1F90 " + any + ":0000" + rest << false << 0u << 0u << false;
    QTest::newRow("IPv4 beside IPv6")
        << "0100007F:1F90 " + any + ":0000" + rest << false << 0u << 0u << false;
}

void TestOwnerTables::parseKernelText6()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, listed);
    QFETCH(quint32, local);
    QFETCH(quint32, remote);
    QFETCH(bool, anyIpv6);
    // Each case is one line under a header of tcp6 column names, so the parser sees a single row.
    const QByteArray text =
        "  sl  local_address                         remote_address                        st\n"
        "   0: " +
        line + '\n';
    const std::vector<KernelSocket> list = parseProcNet(text);
    QCOMPARE(list.size(), size_t(listed ? 1 : 0));
    if (!listed)
        return;
    QCOMPARE(list[0].localAddr, local);
    // Every listed case uses local port 1F90 (8080), state 0A (10) and inode 4242 from `rest`.
    QCOMPARE(list[0].localPort, portField(8080));
    QCOMPARE(list[0].remoteAddr, remote);
    QCOMPARE(list[0].state, 10);
    QCOMPARE(list[0].inode, quint64(4242));
    QCOMPARE(list[0].anyIpv6, anyIpv6);
}

void TestOwnerTables::sortOrder()
{
    // Port fields compared as stored words would put 256 (bytes 01 00) after 80 (00 50)
    // only by luck; 127.0.0.1 and 10.0.0.1 compare the other way round as words.
    std::vector<TcpOwnerRow> rows = {
        {2, ip("127.0.0.1"), portField(256), 0, 0, 1},
        {2, ip("10.0.0.1"), portField(443), 0, 0, 2},
        {5, ip("127.0.0.1"), portField(80), ip("127.0.0.1"), portField(40000), 3},
        {5, ip("127.0.0.1"), portField(80), ip("127.0.0.1"), portField(1025), 4},
        {2, ip("127.0.0.1"), portField(80), 0, 0, 5},
        {2, ip("192.168.0.1"), portField(1), 0, 0, 6},
    };
    sortTcpRows(rows);
    QList<quint32> order;
    for (const TcpOwnerRow& r : rows)
        order << r.processId;
    QCOMPARE(order, (QList<quint32>{2, 5, 4, 3, 1, 6}));

    std::vector<UdpOwnerRow> udp = {
        {ip("127.0.0.53"), portField(53), 1},
        {ip("0.0.0.0"), portField(5353), 2},
        {ip("127.0.0.1"), portField(1900), 3},
        {ip("127.0.0.1"), portField(68), 4},
    };
    sortUdpRows(udp);
    order.clear();
    for (const UdpOwnerRow& r : udp)
        order << r.processId;
    QCOMPARE(order, (QList<quint32>{2, 4, 3, 1}));
}

void TestOwnerTables::ownerMapFromProcessFiles()
{
    // A small process tree: links as the kernel shows open files.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto link = [&](const QString& pid, const QString& fd, const QByteArray& target) {
        // Creates `<pid>/fd` under the temporary root and places a symlink there whose target text
        // reads like an open file in the kernel's listing.
        QVERIFY(QDir(root.path()).mkpath(pid + QStringLiteral("/fd")));
        const QByteArray path = QFile::encodeName(root.path() + u'/' + pid + QStringLiteral("/fd/") + fd);
        QVERIFY(::symlink(target.constData(), path.constData()) == 0);
    };
    link(QStringLiteral("700"), QStringLiteral("3"), "socket:[5001]");
    link(QStringLiteral("700"), QStringLiteral("4"), "/dev/null");
    link(QStringLiteral("700"), QStringLiteral("5"), "pipe:[5002]");
    link(QStringLiteral("42"), QStringLiteral("7"), "socket:[5001]"); // shared with 700
    link(QStringLiteral("42"), QStringLiteral("8"), "socket:[5003]");
    link(QStringLiteral("self"), QStringLiteral("9"), "socket:[5004]");
    link(QStringLiteral("9x"), QStringLiteral("9"), "socket:[5005]");
    link(QStringLiteral("43"), QStringLiteral("1"), "socket:[]");
    link(QStringLiteral("43"), QStringLiteral("2"), "socket:[12a]");
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("44"))); // no fd folder

    // Only inodes 5001 and 5003 end up in the map. The pipe and /dev/null targets are not sockets,
    // the folders `self` and `9x` are not numbers, `socket:[]` and `socket:[12a]` have no valid
    // inode, and folder 44 has no fd folder. None of these may stop the scan.
    const SocketOwners owners = SocketOwners::scan(QFile::encodeName(root.path()));
    QCOMPARE(owners.size(), size_t(2));
    // Inode 5001 is held by both 700 and 42, and 42 is the expected owner.
    QCOMPARE(owners.processOf(5001), 42u);
    QCOMPARE(owners.processOf(5003), 42u);
    QCOMPARE(owners.processOf(5002), UnseenProcessId);
    QCOMPARE(owners.processOf(5004), UnseenProcessId);
    QCOMPARE(owners.processOf(5005), UnseenProcessId);
    // Inode 0 gives 0, not UnseenProcessId, so a zero inode stays apart from a socket whose owner
    // was not seen.
    QCOMPARE(owners.processOf(0), 0u);

    // A root that does not exist gives an empty map instead of an error.
    QCOMPARE(SocketOwners::scan(QByteArrayLiteral("/nonexistent-proc")).size(), size_t(0));
}

void TestOwnerTables::ownSocketsInBothSources()
{
    OwnSockets own;
    QVERIFY(own.open());
    // Both readers must return 0 and report the same fields for the same four sockets, found by
    // inode. The name is the failure message that says which reader broke.
    for (const auto& [name, read] :
         {std::pair{"sock_diag", &readSockDiag}, std::pair{"/proc/net", &readProcNet}}) {
        std::vector<KernelSocket> tcp, udp;
        QVERIFY2(read(SocketProtocol::Tcp, tcp) == 0, name);
        QVERIFY2(read(SocketProtocol::Udp, udp) == 0, name);

        const KernelSocket* listener = findKernel(tcp, own.listener.inode());
        QVERIFY2(listener, name);
        QCOMPARE(listener->state, 10);
        QCOMPARE(listener->localAddr, ip("127.0.0.1"));
        QCOMPARE(listener->localPort, portField(own.listener.port()));
        QCOMPARE(listener->remoteAddr, 0u);

        const KernelSocket* client = findKernel(tcp, own.client.inode());
        QVERIFY2(client, name);
        QCOMPARE(client->state, 1);
        QCOMPARE(client->localPort, portField(own.client.port()));
        QCOMPARE(client->remoteAddr, ip("127.0.0.1"));
        QCOMPARE(client->remotePort, portField(own.listener.port()));

        const KernelSocket* server = findKernel(tcp, own.server.inode());
        QVERIFY2(server, name);
        QCOMPARE(server->localPort, portField(own.listener.port()));
        QCOMPARE(server->remotePort, portField(own.client.port()));

        const KernelSocket* bound = findKernel(udp, own.udp.inode());
        QVERIFY2(bound, name);
        QCOMPARE(bound->localPort, portField(own.udp.port()));
        // The UDP socket's inode must not turn up among the TCP sockets, so the readers keep the
        // two protocols apart.
        QVERIFY2(!findKernel(tcp, own.udp.inode()), name);
    }
}

void TestOwnerTables::ownSocketsInTables()
{
    OwnSockets own;
    QVERIFY(own.open());
    SystemOwnerTables tables;
    std::vector<TcpOwnerRow> tcp;
    std::vector<UdpOwnerRow> udp;
    // Both table calls return 0 on success. The last check in this test shows that the TCP rows
    // from tcpTable(…, true) already come in the order sortTcpRows gives.
    QCOMPARE(tables.tcpTable(tcp, true), 0u);
    QCOMPARE(tables.udpTable(udp, true), 0u);
    // Every socket opened here belongs to this process, so each matching row must carry its pid.
    const quint32 self = quint32(::getpid());

    const TcpOwnerRow* listener = findTcp(tcp, own.listener.port(), 0);
    QVERIFY(listener);
    QCOMPARE(listener->state, quint32(TcpListen));
    QCOMPARE(listener->processId, self);
    const TcpOwnerRow* client = findTcp(tcp, own.client.port(), own.listener.port());
    QVERIFY(client);
    QCOMPARE(client->state, quint32(TcpEstab));
    QCOMPARE(client->processId, self);
    const TcpOwnerRow* server = findTcp(tcp, own.listener.port(), own.client.port());
    QVERIFY(server);
    QCOMPARE(server->processId, self);

    const auto bound = std::find_if(udp.begin(), udp.end(), [&](const UdpOwnerRow& r) {
        return r.localPort == portField(own.udp.port()) && r.localAddr == ip("127.0.0.1");
    });
    QVERIFY(bound != udp.end());
    QCOMPARE(bound->processId, self);

    std::vector<TcpOwnerRow> copy = tcp;
    sortTcpRows(copy);
    // Sorting a copy must leave every row byte for byte as it was, which proves the table was
    // already sorted.
    QVERIFY(std::equal(copy.begin(), copy.end(), tcp.begin(),
                       [](auto& a, auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }));
}

void TestOwnerTables::dualStackSockets_data()
{
    // Source 0 reads sock_diag, source 1 reads /proc/net, and source 2 reads the owner tables.
    QTest::addColumn<int>("source");
    QTest::newRow("sock_diag") << 0;
    QTest::newRow("/proc/net") << 1;
    QTest::newRow("tables") << 2;
}

void TestOwnerTables::dualStackSockets()
{
    QFETCH(int, source);
    DualStackSockets own;
    // open returns an empty string on success or a message naming what failed. Only the message
    // about missing IPv6 sockets turns into a skip.
    const QString missing = own.open();
    if (missing == u"no IPv6 sockets here")
        QSKIP("no IPv6 sockets on this machine");
    QVERIFY2(missing.isEmpty(), qPrintable(missing));

    // Every source as rows of the tables, with the socket's inode in place of its process.
    std::vector<TcpOwnerRow> tcp;
    std::vector<UdpOwnerRow> udp;
    if (source < 2) {
        const auto read = source == 0 ? &readSockDiag : &readProcNet;
        std::vector<KernelSocket> t, u;
        QCOMPARE(read(SocketProtocol::Tcp, t), 0);
        QCOMPARE(read(SocketProtocol::Udp, u), 0);
        // The state goes through tcpStateCode so that raw rows compare like table rows. The inode
        // is cut to 32 bits and stored in processId so that each row can be traced to its socket.
        for (const KernelSocket& k : t)
            tcp.push_back({tcpStateCode(k.state), k.localAddr, k.localPort, k.remoteAddr, k.remotePort,
                           quint32(k.inode)});
        for (const KernelSocket& k : u)
            udp.push_back({k.localAddr, k.localPort, quint32(k.inode)});
    } else {
        SystemOwnerTables tables;
        QCOMPARE(tables.tcpTable(tcp, true), 0u);
        QCOMPARE(tables.udpTable(udp, true), 0u);
    }
    // What processId is expected to hold for a socket: its inode for the two raw sources, or this
    // process's pid for the tables.
    const auto id = [&](const Socket& s) { return source < 2 ? quint32(s.inode()) : quint32(::getpid()); };
    // Only rows of our own sockets: other programs' IPv4 sockets may hold the same port numbers.
    QList<quint32> ourIds;
    for (const Socket* s : {&own.listener, &own.client, &own.server, &own.udpAny, &own.udpMapped, &own.only6,
                            &own.only6Udp, &own.beside4, &own.beside6, &own.client6, &own.server6})
        if (s->fd >= 0)
            ourIds << id(*s);
    const auto tcpRows = [&](quint16 localPort) {
        QList<QList<quint32>> found;
        for (const TcpOwnerRow& r : tcp)
            if (r.localPort == portField(localPort) && ourIds.contains(r.processId))
                found << QList<quint32>{r.state, r.localAddr, r.remoteAddr, r.remotePort, r.processId};
        // Rows are sorted so the comparison does not depend on source order. udpRows stays
        // unsorted because each expected UDP list has one row.
        std::sort(found.begin(), found.end());
        return found;
    };
    const auto udpRows = [&](quint16 localPort) {
        QList<QList<quint32>> found;
        for (const UdpOwnerRow& r : udp)
            if (r.localPort == portField(localPort) && ourIds.contains(r.processId))
                found << QList<quint32>{r.localAddr, r.processId};
        return found;
    };

    // The dual-stack listener shows as one on 0.0.0.0, and the connection it accepted from
    // an IPv4 client with its IPv4 addresses.
    const quint16 p = own.listener.port();
    QList<QList<quint32>> expected = {
        {TcpListen, 0, 0, 0, id(own.listener)},
        {TcpEstab, ip("127.0.0.1"), ip("127.0.0.1"), portField(own.client.port()), id(own.server)},
    };
    std::sort(expected.begin(), expected.end());
    QCOMPARE(tcpRows(p), expected);
    QCOMPARE(udpRows(own.udpAny.port()), (QList<QList<quint32>>{{0, id(own.udpAny)}}));
    // A socket bound to an IPv4-mapped address shows as plain 127.0.0.1.
    QCOMPARE(udpRows(own.udpMapped.port()), (QList<QList<quint32>>{{ip("127.0.0.1"), id(own.udpMapped)}}));

    // Beside an IPv4 listener of its port, an IPv6-only one is known to carry no IPv4 in
    // every source; the IPv4 listener stays.
    QCOMPARE(tcpRows(own.beside4.port()), (QList<QList<quint32>>{{TcpListen, 0, 0, 0, id(own.beside4)}}));
    // Alone, only sock_diag can tell: the text lists do not say which sockets are IPv6 only.
    if (source != 1) {
        // Here source is 0 or 2. Both must leave out the IPv6-only TCP listener and UDP socket
        // entirely.
        QCOMPARE(tcpRows(own.only6.port()), QList<QList<quint32>>{});
        QCOMPARE(udpRows(own.only6Udp.port()), QList<QList<quint32>>{});
    }
    // A plain IPv6 connection is in no source at all.
    if (own.server6.fd >= 0) {
        const auto ours = [&](const TcpOwnerRow& r) {
            // The inode check only applies to the raw sources. For the tables this predicate is
            // always false, and the port check below covers them.
            return source < 2 && (r.processId == quint32(own.client6.inode()) ||
                                  r.processId == quint32(own.server6.inode()));
        };
        QVERIFY(std::none_of(tcp.begin(), tcp.end(), ours));
        // Matched by both ports: another program's IPv4 socket may share one port number.
        QVERIFY(std::none_of(tcp.begin(), tcp.end(), [&](const TcpOwnerRow& r) {
            return r.localPort == portField(port6(own.client6.fd)) &&
                   r.remotePort == portField(port6(own.server6.fd));
        }));
    }
}

void TestOwnerTables::unseenOwnerIsNotProcessZero()
{
    // setuid and setgid to another user need an effective user id of 0, so other users skip this
    // test.
    if (::geteuid() != 0)
        QSKIP("needs root to look as another user");
    OwnSockets own;
    QVERIFY(own.open());
    const quint16 port = own.listener.port();
    // Another user sees the socket but not its owner.
    const int code = asNobody([port] {
        SystemOwnerTables tables;
        std::vector<TcpOwnerRow> tcp;
        if (tables.tcpTable(tcp, true) != 0)
            return 2;
        const TcpOwnerRow* row = findTcp(tcp, port, 0);
        if (!row)
            return 3;
        if (row->processId != UnseenProcessId)
            return 4;
        return ProcessQuery(quint32(::getppid())).isOpen() ? 5 : 0;
    });
    // Zero means the listener was visible to the other user, with its owner hidden.
    QCOMPARE(code, 0);
}

void TestOwnerTables::processQuery()
{
    {
        ProcessQuery self(quint32(::getpid()));
        QVERIFY(self.isOpen());
        QVERIFY(self.firstModule());
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QCOMPARE(self.moduleBaseName(), name);
        // A size of 5 yields only the first four characters of the name.
        QCOMPARE(self.moduleBaseName(5), name.left(4));
    }
    QVERIFY(!ProcessQuery(0).isOpen());
    // Neither 0 nor UnseenProcessId opens as a process.
    QVERIFY(!ProcessQuery(UnseenProcessId).isOpen());

    // The process ends between the module listing and the name query.
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(child.waitForStarted());
    // The query is opened while `sleep` still runs, and its name is read once before the process
    // ends.
    ProcessQuery query(quint32(child.processId()));
    QVERIFY(query.isOpen());
    QVERIFY(query.firstModule());
    QCOMPARE(query.moduleBaseName(), QStringLiteral("sleep"));
    child.kill();
    // Killing and waiting reaps the child, so its process entry is gone before the name is asked
    // again.
    QVERIFY(child.waitForFinished());
    // After the process ends, the name comes back empty and the module listing fails, even on a
    // query opened earlier.
    QCOMPARE(query.moduleBaseName(), QString());
    QVERIFY(!query.firstModule());
}

// Builds a QCoreApplication before running the slots, which applicationFilePath in processQuery
// needs.
QTEST_GUILESS_MAIN(TestOwnerTables)
#include "tst_tables.moc"
