// The monitor's News button, clicked in the monitor's window, starts the built "ombrel.exe"
// from a temporary program folder; the viewer, on its own, asks nginx on loopback for the
// news page.
#include "monitor/MonitorTestKit.h"
#include "NewsTestKit.h"
#include "ui/Image.h"
#include "ui/MessageBox.h"

#include <memory>
#include <QDir>
#include <QFileInfo>

#include <signal.h>

namespace
{

// The processes running the program file at `path`.
QList<qint64> processesOf(const QString& path)
{
    // Collects the ids of every process whose running program file is the file at `path`.
    QList<qint64> found;
    // Resolved so it can be compared with the link each /proc/<pid>/exe holds, which names the
    // running file's real path.
    const QString target = QFileInfo(path).canonicalFilePath();
    // Only entries that parse as numbers are process folders; the number flag skips the rest.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget() == target)
            found << pid;
    }
    return found;
}

} // namespace

class TestNewsFromMonitor : public QObject
{
    Q_OBJECT

private slots:
    void newsButtonStartsTheViewer();
};

// Only the viewer's request reaching nginx is awaited. By then exactly one process must run the
// copied file, no message box may have been shown, and the monitor must still be loaded.
void TestNewsFromMonitor::newsButtonStartsTheViewer()
{
    testsupport::NginxPeer nginx;
    QVERIFY(newstest::serveNewsPage(nginx));
    NORVANE_START_PEER(nginx);

    testsupport::TempProgramFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(folder.copyProgram(QStringLiteral("ombrel.exe")));
    testsupport::EnvSetting site("NORVANE_SITE_HOST", QStringLiteral("127.0.0.1:%1").arg(nginx.port()));
    ui::MessageBoxSeam boxes;

    auto monitor = std::make_unique<frmMain>();
    monitor->load();
    QVERIFY(monitor->isFormLoaded());
    QTest::mouseClick(monitor->News, Qt::LeftButton, {}, monitor->News->rect().center());

    const QString viewer = folder.filePath(QStringLiteral("ombrel.exe"));
    // The limit is 30 s, as the viewer must start and bring up its browser engine before it asks
    // for the page.
    QTRY_VERIFY_WITH_TIMEOUT(nginx.accessLog().contains(QStringLiteral("\"GET /news/b11/ HTTP/1.1\" 200")),
                             30000);
    const QList<qint64> started = processesOf(viewer);
    QCOMPARE(started.size(), 1);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(monitor->isFormLoaded());

    ::kill(pid_t(started.first()), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(processesOf(viewer).isEmpty(), 10000);
    monitor.reset();
}

QTEST_MAIN(TestNewsFromMonitor)
#include "tst_from_monitor.moc"
