// The connection list window and its notice, driven as the user drives them.
#include "OwnSockets.h"
#include "pallox/Frmhelp.h"
#include "pallox/frmPallox.h"
#include "pallox/Programme.h"
#include "platform/OwnerTables.h"
#include "support/WindowFixture.h"
#include "ui/CheckBox.h"
#include "ui/Cursors.h"
#include "ui/Events.h"
#include "ui/Fonts.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/MessageBox.h"
#include "ui/Opacity.h"
#include "ui/Render.h"
#include "ui/ReportList.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;
using platform::TcpOwnerRow;
using platform::UdpOwnerRow;

namespace
{

quint32 port(quint16 p)
{
    return platform::portField(p);
}

// Tables as the service would hand them out, or its failures.
struct FixedTables : platform::OwnerTables {
    // An error value other than 0 makes the matching table call hand back no rows along with that
    // error. The sort flag is ignored.
    std::vector<TcpOwnerRow> tcp;
    std::vector<UdpOwnerRow> udp;
    quint32 tcpError = 0;
    quint32 udpError = 0;
    quint32 tcpTable(std::vector<TcpOwnerRow>& rows, bool) override
    {
        rows = tcpError ? std::vector<TcpOwnerRow>{} : tcp;
        return tcpError;
    }
    quint32 udpTable(std::vector<UdpOwnerRow>& rows, bool) override
    {
        rows = udpError ? std::vector<UdpOwnerRow>{} : udp;
        return udpError;
    }
};

void useTables(const FixedTables& tables)
{
    // The factory captures a copy of the tables, and each call makes a new object from that copy.
    // Changes to a test's own tables take effect only after another useTables call.
    frmPallox::setOwnerTablesFactory([tables] { return std::make_unique<FixedTables>(tables); });
}

// Tables whose UDP part is read after a process has ended, when asked to end it.
struct TablesEndingProcess : FixedTables {
    QProcess* ending = nullptr;
    quint32 udpTable(std::vector<UdpOwnerRow>& rows, bool sorted) override
    {
        // Each time the UDP rows are asked for, the process is killed and reaped first, so its id
        // no longer runs when those rows are handed out.
        if (ending) {
            ending->kill();
            ending->waitForFinished();
        }
        return FixedTables::udpTable(rows, sorted);
    }
};

QStringList row(const ui::ReportList* list, int r)
{
    QStringList cells;
    // The five cells are protocol, program, remote address, local address and state.
    for (int c = 0; c < 5; ++c)
        cells << list->itemText(r, c);
    return cells;
}

QList<QStringList> rows(const ui::ReportList* list)
{
    QList<QStringList> all;
    for (int r = 0; r < list->itemCount(); ++r)
        all << row(list, r);
    return all;
}

QString selfName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// A pointer move over a control with these mouse buttons down.
void moveOver(QWidget* w, Qt::MouseButtons buttons = Qt::NoButton)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    // The buttons argument gives the buttons held during the move, with no button changing. The
    // move lands at the control's middle.
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
}

// `ss -tuanp` as the list would show it: protocol, program, remote, local, state.
QList<QStringList> ssRows()
{
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-tuanp")});
    // If ss does not finish within 10 s, an empty list comes back, and the comparisons against the
    // expected rows then fail.
    if (!ss.waitForFinished(10000))
        return {};
    QList<QStringList> result;
    const QList<QByteArray> lines = ss.readAllStandardOutput().split('\n');
    // The first line is ss's column header.
    for (const QByteArray& line : lines.mid(1)) {
        const QStringList f = QString::fromLocal8Bit(line).split(u' ', Qt::SkipEmptyParts);
        // Fields split on spaces are: type, state, two queue sizes, local, peer and process. Lines
        // with fewer than six fields, or of other types, are skipped.
        if (f.size() < 6 || (f[0] != u"tcp" && f[0] != u"udp"))
            continue;
        QString program;
        if (f.size() > 6) {
            // Takes the first name between (( and the next quote. For example,
            // users:(("sleep",pid=7,fd=3)) gives sleep.
            const qsizetype open = f[6].indexOf(QLatin1String("((\""));
            if (open >= 0)
                program = f[6].mid(open + 3, f[6].indexOf(u'"', open + 3) - open - 3);
        }
        const bool tcp = f[0] == u"tcp";
        QString state = f[1];
        // The list shows a single space as the state of every UDP row, so ss's UDP state is
        // replaced with one.
        if (!tcp)
            state = QStringLiteral(" ");
        // An IPv6 socket carrying IPv4 shows its IPv4 addresses: "[::ffff:a.b.c.d]:p" and,
        // for one on "::" that also takes IPv4, "*:p".
        const auto asIpv4 = [](QString a) {
            if (a.startsWith(u"[::ffff:") && a.contains(u"]:"))
                a = a.mid(8).replace(u"]:"_s, u":"_s);
            else if (a.startsWith(u"*:"))
                a = u"0.0.0.0"_s + a.mid(1);
            else if (a == u"[::]:*")
                a = u"0.0.0.0:*"_s;
            return a;
        };
        const QString localAddress = asIpv4(f[4]);
        const QString peerAddress = asIpv4(f[5]);
        // An address still in brackets after asIpv4 is a plain IPv6 one, which the list does not
        // show.
        if (localAddress.startsWith(u'[') || peerAddress.startsWith(u'['))
            continue; // IPv6 only
        const QString peer = peerAddress == u"0.0.0.0:*" ? QStringLiteral("*:*") : peerAddress;
        result << QStringList{f[0].toUpper(), program, tcp ? peer : QStringLiteral("*:*"), localAddress,
                              state};
    }
    return result;
}

} // namespace

class TestPalloxList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowLayout();
    void fillRules();
    void tableFailures_data();
    void tableFailures();
    void refreshReplacesRows();
    void processNamedOncePerFill_data();
    void processNamedOncePerFill();
    void missingMonitor_data();
    void missingMonitor();
    void helpAtStart_data();
    void helpAtStart();
    void helpOk_data();
    void helpOk();
    void helpClosedOtherwise();
    void helpTiedToItsOpener_data();
    void helpTiedToItsOpener();
    void transparency_data();
    void transparency();
    void hoverPictures();
    void closeEndsWindow();
    void ownSocketsAgreeWithSs();
    void dualStackSocketsAgreeWithSs();

private:
    std::unique_ptr<testsupport::WindowFixture> m_fx;
    // Records each message box the forms show. Tests read the boxes back through count() and
    // records().
    std::unique_ptr<ui::MessageBoxSeam> m_boxes;

    frmPallox* loadList(const QByteArray& help = "0");
};

void TestPalloxList::initTestCase()
{
    // palloxInit runs once, before the first test.
    palloxInit();
}

void TestPalloxList::init()
{
    // Every test gets a new fixture. It receives a small Norvane.exe, so the start-up check for
    // that file finds it, unless missingMonitor removes it.
    m_fx = std::make_unique<testsupport::WindowFixture>();
    QVERIFY(m_fx->isValid());
    QVERIFY(m_fx->folder.writeFile(QStringLiteral("Norvane.exe"), "\x7f"
                                                                  "ELF"));
    m_boxes = std::make_unique<ui::MessageBoxSeam>();
    // Empty fixed tables by default, so no test reads the machine's sockets unless it clears the
    // factory.
    useTables(FixedTables{});
}

void TestPalloxList::cleanup()
{
    ui::unloadForm<Frmhelp>();
    ui::unloadForm<frmPallox>();
    // Unloaded forms are released once no wait of ours runs: here, outside any.
    QCoreApplication::processEvents();
    // Clearing the factory keeps one test's tables from reaching the next test.
    frmPallox::setOwnerTablesFactory({});
    m_boxes.reset();
    m_fx.reset();
}

frmPallox* TestPalloxList::loadList(const QByteArray& help)
{
    // The Help value is written before the form loads. The default "0" opens the list without the
    // notice, as helpAtStart shows.
    m_fx->setIni(QStringLiteral("Palloxs"), QStringLiteral("Help"), QString::fromLatin1(help));
    return ui::form<frmPallox>();
}

void TestPalloxList::windowLayout()
{
    frmPallox* f = loadList();
    QCOMPARE(f->caption(), QStringLiteral("Norvane - PALLOX"));
    QCOMPARE(f->size(), QSize(584, 407));
    QCOMPARE(f->borderStyle(), ui::BorderStyle::FixedDialog);
    QVERIFY(!f->showInTaskbar());
    QCOMPARE(f->startPosition(), ui::StartPosition::CenterScreen);
    QVERIFY(f->isTopmost());
    QVERIFY(f->isVisible());
    // The fixed dialog has neither a minimize nor a maximize button.
    QVERIFY(!(f->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    QCOMPARE(f->ListView1->geometry(), QRect(8, 24, 568, 305));
    QCOMPARE(f->ListView1->font().family(), ui::defaultFont().family());
    const QStringList headers = {QStringLiteral("Protocole"), QStringLiteral("Applications"),
                                 QStringLiteral("Adresses distantes"), QStringLiteral("Adresses Locales"),
                                 QStringLiteral("Statut")};
    const QList<int> widths = {65, 128, 128, 128, 90};
    QCOMPARE(f->ListView1->columnHeaderCount(), 5);
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(f->ListView1->headerItem()->text(c), headers[c]);
        QCOMPARE(f->ListView1->columnWidth(c), widths[c]);
    }
    QCOMPARE(f->Refresh1->geometry(), QRect(46, 343, 86, 54));
    QCOMPARE(f->Fermer->geometry(), QRect(453, 343, 86, 54));
    QCOMPARE(f->Fermer->toolTip(), QStringLiteral("Fermer Pallox"));
    for (const ui::ImageButton* b : {f->Refresh1, f->Fermer})
        QCOMPARE(b->cursor().hotSpot(), ui::pointingHandCursor().hotSpot());
    QCOMPARE(f->Interface->geometry(), QRect(0, 0, 583, 407));
    // The image buttons have no picture until the pointer moves over one, as hoverPictures shows.
    QVERIFY(f->Refresh1->picture().isNull());
    QVERIFY(f->Fermer->picture().isNull());
    QCOMPARE(m_boxes->count(), 0);

    const QString out = qEnvironmentVariable("NORVANE_TEST_OUTPUT");
    if (!out.isEmpty())
        ui::saveWindowPng(f, out + QStringLiteral("/pallox/frmPallox.png"));
}

void TestPalloxList::fillRules()
{
    FixedTables t;
    // TCP rows hold the state code, local address, local port, remote address, remote port and
    // process id. The expected rows below show how each field maps to its cells.
    t.tcp = {
        // a listener whose remote port field is not 0 still shows "*:*"
        {2, ip("0.0.0.0"), port(135), ip("0.0.0.0"), port(4242), 0},
        {5, ip("192.168.0.2"), port(33024), ip("10.0.0.0"), port(443), 0xFFFFFFFF},
        {11, ip("127.0.0.1"), port(65535), ip("0.0.0.0"), port(0), 0},
        {13, ip("127.0.0.1"), port(0), ip("127.0.0.2"), port(80), quint32(::getpid())},
    };
    // UDP rows hold the local address, local port and process id.
    t.udp = {
        {ip("0.0.0.0"), port(53), 0xFFFFFFF0},
        {ip("127.0.0.1"), port(1900), quint32(::getpid())},
    };
    useTables(t);
    frmPallox* f = loadList();
    // Row by row: state 2 is LISTEN, 5 is ESTAB, 11 is TIME_WAIT and 13 is blank. Id 0 is
    // inactive, ids with no process are Unknown, and the test's own id shows its name. TCP rows
    // come first, in table order, then UDP rows.
    const QList<QStringList> expected = {
        {u"TCP"_s, u"Processus inactif"_s, u"*:*"_s, u"0.0.0.0:135"_s, u"LISTEN"_s},
        {u"TCP"_s, u"Unknown"_s, u"10.0.0.0:443"_s, u"192.168.0.2:33024"_s, u"ESTAB"_s},
        {u"TCP"_s, u"Processus inactif"_s, u"*:*"_s, u"127.0.0.1:65535"_s, u"TIME_WAIT"_s},
        {u"TCP"_s, selfName(), u"127.0.0.2:80"_s, u"127.0.0.1:0"_s, u""_s},
        {u"UDP"_s, u"Unknown"_s, u"*:*"_s, u"0.0.0.0:53"_s, u" "_s},
        {u"UDP"_s, selfName(), u"*:*"_s, u"127.0.0.1:1900"_s, u" "_s},
    };
    QCOMPARE(rows(f->ListView1), expected);
    QCOMPARE(m_boxes->count(), 0);

    // Id 4 names the system when it cannot be read, as here where it is a kernel thread.
    if (!QFile::symLinkTarget(QStringLiteral("/proc/4/exe")).isEmpty())
        return;
    t.tcp = {{2, 0, port(445), 0, 0, 4}};
    t.udp.clear();
    useTables(t);
    // ChargeConnexions refills the list directly, without a click on the refresh image.
    f->ChargeConnexions();
    QCOMPARE(f->ListView1->itemText(0, 1), QStringLiteral("System"));
}

void TestPalloxList::tableFailures_data()
{
    QTest::addColumn<bool>("tcpFails");
    QTest::addColumn<bool>("udpFails");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("protocols");
    QTest::newRow("tcp") << true << false << QStringList{u"Can't get TCP table"_s} << QStringList{u"UDP"_s};
    QTest::newRow("udp") << false << true << QStringList{u"Can't get UDP table"_s}
                         << QStringList{u"TCP"_s, u"TCP"_s};
    QTest::newRow("both") << true << true << QStringList{u"Can't get TCP table"_s, u"Can't get UDP table"_s}
                          << QStringList{};
    QTest::newRow("none") << false << false << QStringList{} << QStringList{u"TCP"_s, u"TCP"_s, u"UDP"_s};
}

void TestPalloxList::tableFailures()
{
    QFETCH(bool, tcpFails);
    QFETCH(bool, udpFails);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, protocols);
    FixedTables t;
    t.tcp = {{2, 0, port(80), 0, 0, 0}, {2, 0, port(81), 0, 0, 0}};
    t.udp = {{0, port(53), 0}};
    // Any value other than 0 makes that table fail, as FixedTables handles it.
    t.tcpError = tcpFails ? 5 : 0;
    t.udpError = udpFails ? 13 : 0;
    useTables(t);

    // The boxes come while the list is filling: what does the list hold at each?
    QList<int> rowsAtBox;
    // The hook runs as each box appears and records how many rows the list held at that moment.
    m_boxes->setOnShow(
        [&](const ui::MessageBoxRecord&) { rowsAtBox << ui::form<frmPallox>()->ListView1->itemCount(); });
    frmPallox* f = loadList();
    QStringList texts;
    for (const ui::MessageBoxRecord& r : m_boxes->records()) {
        texts << r.text;
        QCOMPARE(r.title, QStringLiteral("pallox"));
        QCOMPARE(r.style, ui::mb::Exclamation | ui::mb::Ok);
    }
    QCOMPARE(texts, messages);
    QStringList listed;
    for (int r = 0; r < f->ListView1->itemCount(); ++r)
        listed << f->ListView1->itemText(r);
    QCOMPARE(listed, protocols);
    if (udpFails)
        QCOMPARE(rowsAtBox.last(), tcpFails ? 0 : 2);
}

void TestPalloxList::refreshReplacesRows()
{
    FixedTables t;
    t.tcp = {{5, ip("127.0.0.1"), port(1025), ip("127.0.0.1"), port(80), 0}};
    t.udp = {{0, port(53), 0}};
    useTables(t);
    frmPallox* f = loadList();
    // One TCP row and one UDP row. After two refreshes the count is still 2, so each fill replaces
    // the rows rather than adding to them.
    QCOMPARE(f->ListView1->itemCount(), 2);
    click(f->Refresh1);
    click(f->Refresh1);
    QCOMPARE(f->ListView1->itemCount(), 2);

    t.tcp.clear();
    t.udp = {{0, port(67), 0}, {0, port(68), 0}, {0, port(69), 0}};
    useTables(t);
    click(f->Refresh1);
    QCOMPARE(f->ListView1->itemCount(), 3);
    // Column 3 is the local address. Port 67 is the first UDP row.
    QCOMPARE(f->ListView1->itemText(0, 3), QStringLiteral("0.0.0.0:67"));

    t.udp.clear();
    useTables(t);
    click(f->Refresh1);
    QCOMPARE(f->ListView1->itemCount(), 0);
    QCOMPARE(m_boxes->count(), 0);
}

void TestPalloxList::processNamedOncePerFill_data()
{
    QTest::addColumn<bool>("endsMidFill");
    QTest::newRow("runs on") << false;
    QTest::newRow("ends between the tables") << true;
}

void TestPalloxList::processNamedOncePerFill()
{
    QFETCH(bool, endsMidFill);
    QProcess owner;
    // A real child process provides a live process id whose name is sleep.
    owner.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(owner.waitForStarted());
    const quint32 pid = quint32(owner.processId());
    TablesEndingProcess t;
    t.tcp = {{2, ip("127.0.0.1"), port(7000), 0, 0, pid},
             {5, ip("127.0.0.1"), port(7000), ip("127.0.0.1"), port(40000), pid}};
    t.udp = {{ip("127.0.0.1"), port(7001), pid}};
    // Only the second data row ends the process, between the TCP and UDP tables.
    t.ending = endsMidFill ? &owner : nullptr;
    frmPallox::setOwnerTablesFactory([t] { return std::make_unique<TablesEndingProcess>(t); });

    // Every row of one process in one fill shows the same name, also once it has ended.
    frmPallox* f = loadList();
    QCOMPARE(f->ListView1->itemCount(), 3);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(f->ListView1->itemText(r, 1), QStringLiteral("sleep"));
    owner.kill();
    owner.waitForFinished();
    click(f->Refresh1); // the next fill looks again
    // With the process gone, the new fill finds no name for its id.
    QCOMPARE(f->ListView1->itemText(0, 1), QStringLiteral("Unknown"));
}

void TestPalloxList::missingMonitor_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("warned");
    QTest::newRow("present") << QStringLiteral("Norvane.exe") << false << false;
    QTest::newRow("read-only") << QStringLiteral("Norvane.exe") << true << false;
    // A file name in other letter case still counts as the file being present.
    QTest::newRow("other case") << QStringLiteral("norvane.EXE") << false << false;
    QTest::newRow("missing") << QString() << false << true;
}

void TestPalloxList::missingMonitor()
{
    QFETCH(QString, file);
    QFETCH(bool, readOnly);
    QFETCH(bool, warned);
    // Init's file is removed first, so each row controls whether the file is there and how.
    QVERIFY(m_fx->folder.removeFile(QStringLiteral("Norvane.exe")));
    if (!file.isEmpty()) {
        QVERIFY(m_fx->folder.writeFile(file, "x"));
        if (readOnly)
            QVERIFY(QFile::setPermissions(m_fx->folder.filePath(file), QFile::ReadOwner));
    }
    FixedTables t;
    t.udp = {{0, port(53), 0}};
    useTables(t);
    frmPallox* f = loadList();
    QCOMPARE(m_boxes->count(), warned ? 1 : 0);
    if (warned) {
        const ui::MessageBoxRecord& r = m_boxes->records().first();
        QCOMPARE(r.text,
                 QStringLiteral(
                     "Norvane n'est pas correctement installer sur votre PC, veuillez le réinstaller..."));
        QCOMPARE(r.style, ui::mb::Critical | ui::mb::Ok);
        QCOMPARE(r.title, QStringLiteral("pallox"));
    }
    // The program goes on as if the file were there.
    QVERIFY(f->isVisible());
    // After the warning the list still fills: one UDP row.
    QCOMPARE(f->ListView1->itemCount(), 1);
}

void TestPalloxList::helpAtStart_data()
{
    QTest::addColumn<QByteArray>("help");
    QTest::addColumn<bool>("notice");
    // The rows show the value is trimmed and rounded before being compared with 1. For example,
    // "1.4" rounds to 1, while "0.5" rounds to 0 because halves go to the even number. Empty text,
    // text that is not a number, and 2 show no notice.
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("1 with blanks") << QByteArray(" 1 ") << true;
    QTest::newRow("rounds to 1") << QByteArray("1.4") << true;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("2") << QByteArray("2") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("not a number") << QByteArray("oui") << false;
    QTest::newRow("half rounds to even") << QByteArray("0.5") << false;
}

void TestPalloxList::helpAtStart()
{
    QFETCH(QByteArray, help);
    QFETCH(bool, notice);
    frmPallox* f = loadList(help);
    QCOMPARE(ui::isLoaded<Frmhelp>(), notice);
    // While the notice is shown, the list stays hidden.
    QCOMPARE(f->isVisible(), !notice);
    if (notice) {
        Frmhelp* h = ui::form<Frmhelp>();
        QVERIFY(h->isVisible());
        QVERIFY(h->isTopmost());
    }
}

void TestPalloxList::helpOk_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("stored");
    // Ticking the box stores "0", so the next start skips the notice. Leaving it unticked stores
    // "1".
    QTest::newRow("ticked") << true << QStringLiteral("0");
    QTest::newRow("not ticked") << false << QStringLiteral("1");
}

void TestPalloxList::helpOk()
{
    QFETCH(bool, ticked);
    QFETCH(QString, stored);
    frmPallox* f = loadList("1");
    Frmhelp* h = ui::form<Frmhelp>();
    QCOMPARE(h->size(), QSize(367, 145));
    QVERIFY(!h->showInTaskbar());
    QCOMPARE(h->borderStyle(), ui::BorderStyle::None);
    QCOMPARE(h->titleLabel()->caption(), QStringLiteral("Informations"));
    QCOMPARE(h->textLabel()->caption(),
             QStringLiteral("Palloxs vous permet de connaitre toutes les applications qui utilisent "
                            "votre réseau, que ce soit en réseau local ou bien par internet... Ceci est "
                            "très utile pour surveiller votre PC des intrusions..."));
    QCOMPARE(h->textLabel()->geometry(), QRect(8, 24, 345, 57));
    QCOMPARE(h->closeButton()->geometry(), QRect(144, 88, 85, 26));
    // At 8, 120, 357 wide; a caption that needs a second line grows it, within the window.
    const QRect check = h->checkBox()->geometry();
    QCOMPARE(check.left(), 8);
    QCOMPARE(check.width(), 357);
    // The box starts no lower than y 120, is at least 13 px high, and ends above the window's last
    // row at y 144.
    QVERIFY(check.top() <= 120 && check.height() >= 13 && check.bottom() < 145 - 1);
    QCOMPARE(h->checkBox()->caption(),
             QStringLiteral("Ne plus afficher cette fenêtre au prochain démarrage de Palloxs."));
    QCOMPARE(h->checkBox()->palette().color(h->checkBox()->backgroundRole()), QColor(228, 234, 242));
    const QString out = qEnvironmentVariable("NORVANE_TEST_OUTPUT");
    if (!out.isEmpty())
        ui::saveWindowPng(h, out + QStringLiteral("/pallox/Frmhelp.png"));

    h->checkBox()->setValue(ticked ? 1 : 0);
    click(h->closeButton());
    // doEvents lets the unload finish before the checks.
    ui::doEvents();
    QVERIFY(!ui::isLoaded<Frmhelp>());
    QVERIFY(f->isVisible());
    // The default "?" shows up if the key was never written.
    QCOMPARE(m_fx->ini(QStringLiteral("Palloxs"), QStringLiteral("Help"), QStringLiteral("?")), stored);

    // The next start goes straight to the list only when the box was ticked.
    ui::unloadForm<frmPallox>();
    ui::doEvents();
    // Reloading the list reads the value stored by the OK click.
    f = ui::form<frmPallox>();
    QCOMPARE(f->isVisible(), ticked);
    QCOMPARE(ui::isLoaded<Frmhelp>(), !ticked);
}

void TestPalloxList::helpClosedOtherwise()
{
    frmPallox* f = loadList("1");
    Frmhelp* h = ui::form<Frmhelp>();
    h->checkBox()->setValue(1);
    h->close(); // the window manager's close, not the OK image
    ui::doEvents();
    QVERIFY(!ui::isLoaded<Frmhelp>());
    QVERIFY(f->isVisible());
    // Closing the notice any other way writes nothing, so the ticked box has no effect and "1"
    // remains.
    QCOMPARE(m_fx->ini(QStringLiteral("Palloxs"), QStringLiteral("Help"), QString()), QStringLiteral("1"));
}

void TestPalloxList::helpTiedToItsOpener_data()
{
    QTest::addColumn<bool>("tied");         // the notice is given a window to bring back
    QTest::addColumn<bool>("openerLoaded"); // that window is still loaded when the notice goes
    QTest::newRow("tied window loaded") << true << true;
    QTest::newRow("tied window unloaded") << true << false;
    QTest::newRow("no tie") << false << false;
}

// The notice brings back the window its opener gave it, and no other: not the list's
// default instance, loaded and hidden here.
void TestPalloxList::helpTiedToItsOpener()
{
    QFETCH(bool, tied);
    QFETCH(bool, openerLoaded);
    frmPallox* f = loadList();
    f->hide();
    // A plain form stands in as the opener. It is loaded but never shown, so only the notice can
    // make it visible.
    ui::Form opener;
    opener.load();
    Frmhelp::Ties ties;
    if (tied)
        ties.behind = &opener;
    Frmhelp h(std::move(ties));
    h.show();
    // Unloading before the close tests a tie to a window that is gone.
    if (!openerLoaded)
        opener.unload();
    h.Close_Click();
    ui::doEvents();
    QVERIFY(!h.isFormLoaded());
    // The opener becomes visible only when it was tied and still loaded.
    QCOMPARE(opener.isVisible(), tied && openerLoaded);
    // The hidden list stays hidden in every row.
    QVERIFY(!f->isVisible());
}

void TestPalloxList::transparency_data()
{
    QTest::addColumn<QString>("transparence");
    QTest::addColumn<QString>("visibilite");
    QTest::addColumn<bool>("layered");
    QTest::addColumn<int>("alpha");
    // Alpha is checked even where layering is off, so Visibilité still decides it there. A
    // Visibilité that is not a number gives the same alpha, 229, as "90".
    QTest::newRow("on, 50") << QStringLiteral("1") << QStringLiteral("50") << true << 127;
    QTest::newRow("on, 10") << QStringLiteral("1") << QStringLiteral("10") << true << 64;
    QTest::newRow("on, not a number") << QStringLiteral("1") << QStringLiteral("abc") << true << 229;
    QTest::newRow("off") << QStringLiteral("0") << QStringLiteral("50") << false << 127;
    QTest::newRow("not a number") << QStringLiteral("x") << QStringLiteral("90") << false << 229;
}

void TestPalloxList::transparency()
{
    QFETCH(QString, transparence);
    QFETCH(QString, visibilite);
    QFETCH(bool, layered);
    QFETCH(int, alpha);
    m_fx->setIni(QStringLiteral("General"), QStringLiteral("Transparence"), transparence);
    m_fx->setIni(QStringLiteral("General"), QStringLiteral("Visibilité"), visibilite);
    frmPallox* f = loadList();
    QCOMPARE(ui::isLayered(f), layered);
    QCOMPARE(ui::layeredAlpha(f).value_or(0), alpha);
}

void TestPalloxList::hoverPictures()
{
    frmPallox* f = loadList();
    // Equal cache keys mean the very same pixmap, not just equal pixels.
    const auto same = [](const QPixmap& a, const QPixmap& b) { return a.cacheKey() == b.cacheKey(); };

    // With a button held, a move over Refresh1 leaves it without a picture.
    moveOver(f->Refresh1, Qt::LeftButton); // a button held down changes nothing
    QVERIFY(f->Refresh1->picture().isNull());
    moveOver(f->Refresh1);
    QVERIFY(same(f->Refresh1->picture(), f->Refreshmouse[1]));
    QVERIFY(f->Fermer->picture().isNull());
    moveOver(f->Fermer);
    QVERIFY(same(f->Fermer->picture(), f->Fermermouse[1]));
    // Moving to Fermer leaves Refresh1 with its hover picture.
    QVERIFY(same(f->Refresh1->picture(), f->Refreshmouse[1]));
    // A move over the background with the right button held resets nothing.
    moveOver(f->Interface, Qt::RightButton);
    QVERIFY(same(f->Fermer->picture(), f->Fermermouse[1]));
    // A plain move over the background sets both buttons back to picture [0].
    moveOver(f->Interface);
    QVERIFY(same(f->Refresh1->picture(), f->Refreshmouse[0]));
    QVERIFY(same(f->Fermer->picture(), f->Fermermouse[0]));
    for (const ui::PictureArray* a : {&f->Refreshmouse, &f->Fermermouse})
        for (int i = 0; i < 2; ++i)
            QCOMPARE((*a)[i].size(), QSize(85, 54));
    // The two Refresh pictures must differ, so the hover actually shows a change.
    QVERIFY(f->Refreshmouse[0].toImage() != f->Refreshmouse[1].toImage());
}

void TestPalloxList::closeEndsWindow()
{
    frmPallox* f = loadList();
    click(f->Fermer);
    // Clicking the Fermer image unloads the form.
    QVERIFY(!ui::isLoaded<frmPallox>());
    f = loadList();
    // config.ini is read before the close so the bytes can be compared afterwards.
    const QByteArray settings = m_fx->folder.readFile(QStringLiteral("config.ini"));
    f->close(); // the title bar's close box
    QVERIFY(!ui::isLoaded<frmPallox>());
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(m_fx->folder.readFile(QStringLiteral("config.ini")), settings); // nothing written at the end
}

void TestPalloxList::ownSocketsAgreeWithSs()
{
    // The fixed tables from init are cleared, and the rows below must then match our real sockets
    // as ss reports them.
    frmPallox::setOwnerTablesFactory({});
    OwnSockets own;
    QVERIFY(own.open());

    const auto local = [](quint16 p) { return QStringLiteral("127.0.0.1:%1").arg(p); };
    const QString name = selfName();
    const QList<QStringList> expected = {
        {u"TCP"_s, name, u"*:*"_s, local(own.listener.port()), u"LISTEN"_s},
        {u"TCP"_s, name, local(own.listener.port()), local(own.client.port()), u"ESTAB"_s},
        {u"TCP"_s, name, local(own.client.port()), local(own.listener.port()), u"ESTAB"_s},
        {u"UDP"_s, name, u"*:*"_s, local(own.udp.port()), u" "_s},
    };
    // Rows on our sockets' endpoints, whatever program and state they show. Other sockets
    // may share one port with ours (a closed connection in TIME_WAIT), never both ends.
    const auto endpoints = [](const QStringList& r) { return QStringList{r[0], r[2], r[3]}; };
    QList<QStringList> ourEndpoints;
    for (const QStringList& r : expected)
        ourEndpoints << endpoints(r);
    // Both sources are filtered to our sockets' endpoints and sorted, since the list and ss order
    // rows differently.
    const auto ours = [&](const QList<QStringList>& all) {
        QList<QStringList> mine;
        for (const QStringList& r : all)
            if (ourEndpoints.contains(endpoints(r)))
                mine << r;
        std::sort(mine.begin(), mine.end());
        return mine;
    };
    QList<QStringList> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());

    frmPallox* f = loadList();
    click(f->Refresh1);
    click(f->Refresh1); // two refreshes in a row list each socket once
    const QList<QStringList> listed = ours(rows(f->ListView1));
    const QList<QStringList> fromSs = ours(ssRows());
    QCOMPARE(listed, sortedExpected);
    QCOMPARE(fromSs, sortedExpected);
    QCOMPARE(m_boxes->count(), 0);
    const QString out = qEnvironmentVariable("NORVANE_TEST_OUTPUT");
    if (!out.isEmpty())
        ui::saveWindowPng(f, out + QStringLiteral("/pallox/frmPallox-filled.png"));

    // TCP rows come first, then UDP rows.
    bool seenUdp = false;
    // Once a UDP row has been seen, every later row must be UDP as well.
    for (int r = 0; r < f->ListView1->itemCount(); ++r) {
        const bool isUdp = f->ListView1->itemText(r) == u"UDP";
        QVERIFY(!seenUdp || isUdp);
        seenUdp = seenUdp || isUdp;
    }
}

void TestPalloxList::dualStackSocketsAgreeWithSs()
{
    frmPallox::setOwnerTablesFactory({});
    DualStackSockets own;
    const QString missing = own.open();
    // Only the missing-IPv6 case skips. Any other failure to open the sockets fails the test with
    // what failed.
    if (missing == u"no IPv6 sockets here")
        QSKIP("no IPv6 sockets on this machine");
    QVERIFY2(missing.isEmpty(), qPrintable(missing));

    // The IPv6-only ports are included, so any row shown on them would break the comparison.
    // beside6 shares beside4's port.
    const QList<quint16> ports = {own.listener.port(), own.udpAny.port(),   own.udpMapped.port(),
                                  own.only6.port(),    own.only6Udp.port(), own.beside4.port()};
    const auto local = [](const QString& address, quint16 p) { return address + u':' + QString::number(p); };
    const QString name = selfName();
    QList<QStringList> expected = {
        {u"TCP"_s, name, u"*:*"_s, local(u"0.0.0.0"_s, own.listener.port()), u"LISTEN"_s},
        {u"TCP"_s, name, local(u"127.0.0.1"_s, own.client.port()), local(u"127.0.0.1"_s, own.listener.port()),
         u"ESTAB"_s},
        {u"TCP"_s, name, local(u"127.0.0.1"_s, own.listener.port()), local(u"127.0.0.1"_s, own.client.port()),
         u"ESTAB"_s},
        {u"TCP"_s, name, u"*:*"_s, local(u"0.0.0.0"_s, own.beside4.port()), u"LISTEN"_s},
        {u"UDP"_s, name, u"*:*"_s, local(u"0.0.0.0"_s, own.udpAny.port()), u" "_s},
        {u"UDP"_s, name, u"*:*"_s, local(u"127.0.0.1"_s, own.udpMapped.port()), u" "_s},
    };
    std::sort(expected.begin(), expected.end());
    // Rows of this program on our ports, at either end: other programs' IPv4 sockets may
    // hold the same port numbers.
    const auto ours = [&](const QList<QStringList>& all) {
        QList<QStringList> mine;
        for (const QStringList& r : all) {
            if (r[1] != name)
                continue;
            const quint16 at = quint16(r[3].section(u':', -1).toUInt());
            const quint16 to = quint16(r[2].section(u':', -1).toUInt());
            if (ports.contains(at) || (ports.contains(to) && r[3].startsWith(u"127.0.0.1:"_s)))
                mine << r;
        }
        std::sort(mine.begin(), mine.end());
        return mine;
    };

    frmPallox* f = loadList();
    click(f->Refresh1);
    // ss is checked first, so a failure shows whether the machine or the list disagrees with the
    // expected rows.
    QCOMPARE(ours(ssRows()), expected);
    QCOMPARE(ours(rows(f->ListView1)), expected);
    QCOMPARE(m_boxes->count(), 0);
}

QTEST_MAIN(TestPalloxList)
#include "tst_list.moc"
