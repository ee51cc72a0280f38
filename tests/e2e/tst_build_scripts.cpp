// The install, build and test commands as they use the build folder: the run command and the
// test command configure it alike, so that neither rebuilds what the other built; and the ICMP
// helper keeps the capability the user gave it when a build links it again.
#include "support/BuildFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestBuildScripts : public QObject
{
    Q_OBJECT
private slots:
    void runAndTestConfigureTheBuildAlike();
    void helperKeepsItsCapabilityWhenRelinked();
};

namespace
{

bool writeTool(const QString& path, const QByteArray& script)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("#!/bin/sh\n" + script) > 0 &&
           f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString getcap(const QString& file)
{
    QProcess p;
    p.start(u"getcap"_s, {file});
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

} // namespace

void TestBuildScripts::runAndTestConfigureTheBuildAlike()
{
    // Stand-ins on the path: every package counts as installed, and cmake and ctest only say
    // how they were called.
    QTemporaryDir tools;
    QVERIFY(tools.isValid());
    const QString calls = tools.filePath(u"calls"_s);
    QVERIFY(writeTool(tools.filePath(u"dpkg-query"_s), "printf 'install ok installed'\n"));
    QVERIFY(writeTool(tools.filePath(u"cmake"_s), "echo \"cmake $*\" >>\"$NORVANE_CALLS\"\n"));
    QVERIFY(writeTool(tools.filePath(u"ctest"_s), "echo \"ctest $*\" >>\"$NORVANE_CALLS\"\n"));
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString build = work.filePath(u"build"_s);
    QVERIFY(QDir().mkpath(build));

    const QString source = testsupport::sourceFolder();
    QStringList configures;
    for (const char* script : {"run.sh", "test.sh"}) {
        QFile::remove(calls);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PATH"_s, tools.path() + u':' + env.value(u"PATH"_s));
        env.insert(u"NORVANE_CALLS"_s, calls);
        env.insert(u"NORVANE_BUILD_DIR"_s, build);
        env.insert(u"DISPLAY"_s, u":0"_s); // the run command asks for a session before anything
        p.setProcessEnvironment(env);
        p.start(u"bash"_s, {source + u"/scripts/"_s + QLatin1String(script)});
        QVERIFY(p.waitForFinished(60000));
        QFile f(calls);
        QVERIFY2(f.open(QIODevice::ReadOnly), script);
        const QStringList lines = QString::fromLocal8Bit(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        const QStringList configure = lines.filter(u" -S . -B "_s);
        QCOMPARE(configure.size(), 1);
        configures << configure.first();
    }
    QCOMPARE(configures.at(0), configures.at(1));
}

void TestBuildScripts::helperKeepsItsCapabilityWhenRelinked()
{
    if (::geteuid() != 0)
        QSKIP("giving a file a capability needs root");
    if (QStandardPaths::findExecutable(u"setcap"_s).isEmpty() ||
        QStandardPaths::findExecutable(u"getcap"_s).isEmpty())
        QSKIP("setcap and getcap are missing (libcap2-bin)");
    const QString keep = testsupport::sourceFolder() + u"/platform/tools/icmp-helper/keep-capability.sh"_s;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString helper = dir.filePath(u"icmp-helper"_s);
    const QString state = dir.filePath(u"had-capability"_s);
    QVERIFY(writeTool(helper, "exit 0\n"));
    if (QProcess::execute(u"setcap"_s, {u"cap_net_raw=ep"_s, helper}) != 0 || getcap(helper).isEmpty())
        QSKIP("this file system keeps no file capabilities");

    auto link = [&] {
        // As the linker does: a new file in place of the old one.
        QProcess::execute(u"sh"_s, {keep, u"before"_s, helper, state});
        QFile::remove(helper);
        writeTool(helper, "exit 0\n");
        QProcess::execute(u"sh"_s, {keep, u"after"_s, helper, state});
    };
    link();
    QVERIFY2(getcap(helper).contains(u"cap_net_raw"_s), qPrintable(getcap(helper)));
    link();
    QVERIFY2(getcap(helper).contains(u"cap_net_raw"_s), qPrintable(getcap(helper)));

    // A helper that never had it gets none from a build.
    QVERIFY(QProcess::execute(u"setcap"_s, {u"-r"_s, helper}) == 0);
    link();
    QCOMPARE(getcap(helper), QString());
}

QTEST_GUILESS_MAIN(TestBuildScripts)
#include "tst_build_scripts.moc"
