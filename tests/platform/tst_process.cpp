/*
 * Tests starting programs and claiming a single instance, using the test binary itself as the
 * child. main looks for --record or --claim before the tests run, and a child started with either
 * does only that job and exits. argumentsReachProgramAsGiven starts a --record child through
 * platform::startProgram and compares what it wrote with what was passed, so quoting or splitting
 * would show. oneCopyPerName claims names in children and in this process to see who holds them.
 */
#include "platform/Process.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace
{

// --record <file> <args...>: writes the arguments it got, one per line, and the folder it runs in.
int recordMain(const QStringList& args)
{
    QFile f(args.at(2));
    if (!f.open(QIODevice::WriteOnly))
        return 2;
    // The current folder is written first, then each argument on its own line.
    QStringList got = args.mid(3);
    got.prepend(QDir::currentPath());
    f.write(got.join(u'\n').toUtf8());
    return 0;
}

// --claim <name>: exit code 0 when this process got the claim, 1 when another holds it.
int claimMain(const QStringList& args)
{
    // Only the exit code reports the result, and the claim ends when this child exits.
    return platform::claimSingleInstance(args.at(2)) ? 0 : 1;
}

} // namespace

class TestProcess : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void argumentsReachProgramAsGiven_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList();
        QTest::newRow("shell characters") << QStringList{u"a b"_s, u"$HOME;ls|x"_s, u"\"q\" 'r'"_s, u"*"_s};
        // An empty argument must arrive as an empty line, and accented text goes through UTF-8.
        QTest::newRow("empty and accented") << QStringList{QString(), u"http://127.0.0.1/é ?x=1"_s};
    }
    void argumentsReachProgramAsGiven()
    {
        QFETCH(QStringList, arguments);
        // Each data row gets its own output file, named after its tag.
        const QString out = m_dir.filePath(u"args-%1.txt"_s.arg(QLatin1String(QTest::currentDataTag())));
        QStringList all{u"--record"_s, out};
        all += arguments;
        const qint64 pid = platform::startProgram(QCoreApplication::applicationFilePath(), all, m_dir.path());
        QVERIFY(pid > 0);
        // startProgram returns without waiting for the child, so the test polls until the file has
        // content.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out) && QFileInfo(out).size() > 0, 20000);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList expected = arguments;
        expected.prepend(m_dir.path());
        // Reads from the start again until the whole content matches, since the child may still be
        // writing when the first bytes appear.
        QTRY_COMPARE_WITH_TIMEOUT((f.seek(0), QString::fromUtf8(f.readAll()).split(u'\n')), expected, 5000);
    }

    void missingProgramGivesZero()
    {
        // A missing file and an empty path both give 0 instead of a pid.
        QCOMPARE(platform::startProgram(m_dir.filePath(u"absent.exe"_s)), 0);
        QCOMPARE(platform::startProgram(QString()), 0);
    }

    void oneCopyPerName()
    {
        // A fresh name every run, so no claim from an earlier run gets in the way.
        const QString name = u"test-"_s + QUuid::createUuid().toString(QUuid::Id128);
        auto claimInChild = [](const QString& n) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {u"--claim"_s, n});
            child.waitForFinished(20000);
            return child.exitCode();
        };
        QCOMPARE(claimInChild(name), 0); // nobody holds it; the child's claim ends with it
        QVERIFY(platform::claimSingleInstance(name));
        QVERIFY(platform::claimSingleInstance(name)); // the same process asking again
        // This process now holds the name, so the child is refused, while another name is still
        // free.
        QCOMPARE(claimInChild(name), 1);
        QCOMPARE(claimInChild(name + u"-other"_s), 0);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child modes return here, before QTest ever sees their arguments.
    if (args.size() >= 3 && args.at(1) == u"--record")
        return recordMain(args);
    if (args.size() >= 3 && args.at(1) == u"--claim")
        return claimMain(args);
    TestProcess test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_process.moc"
