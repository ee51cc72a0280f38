/*
 * Checks how the site and download host names are chosen. Each comes from its environment variable
 * when that holds more than blanks, trimmed, and otherwise from a compile-time default. The
 * defaults test is skipped in builds that define NORVANE_HOSTS_CHOSEN.
 */
#include "platform/Hosts.h"

#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

class TestHosts : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAreReservedNames()
    {
#if defined(NORVANE_HOSTS_CHOSEN) && NORVANE_HOSTS_CHOSEN
        QSKIP("this build names its own hosts");
#endif
        // Names under ".example" never resolve: without hosts of its own, a build reaches
        // nobody's server, let alone runs what one sends.
        qunsetenv("NORVANE_SITE_HOST");
        qunsetenv("NORVANE_DL_HOST");
        // The size check asks for a label in front of the eight-character ".example" suffix.
        for (const QString& host : {platform::siteHost(), platform::downloadHost()})
            QVERIFY2(host.endsWith(u".example"_s) && host.size() > 8, qPrintable(host));
    }

    void environmentOverrides_data()
    {
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<bool>("isSet");
        QTest::addColumn<QString>("site");
        QTest::newRow("unset") << QByteArray() << false << QStringLiteral(NORVANE_SITE_HOST_DEFAULT);
        // A value of blanks only counts as unset and falls back to the default.
        QTest::newRow("blank") << QByteArray("  ") << true << QStringLiteral(NORVANE_SITE_HOST_DEFAULT);
        // Blanks around the value are trimmed, and the port stays part of the host.
        QTest::newRow("loopback with port") << QByteArray(" 127.0.0.1:8080 ") << true << u"127.0.0.1:8080"_s;
    }
    void environmentOverrides()
    {
        QFETCH(QByteArray, env);
        QFETCH(bool, isSet);
        QFETCH(QString, site);
        if (isSet) {
            qputenv("NORVANE_SITE_HOST", env);
            qputenv("NORVANE_DL_HOST", env);
        } else {
            qunsetenv("NORVANE_SITE_HOST");
            qunsetenv("NORVANE_DL_HOST");
        }
        QCOMPARE(platform::siteHost(), site);
        // Both variables get the same value, so the download host must equal the site host unless
        // the value is unset or blank.
        QCOMPARE(platform::downloadHost(),
                 isSet && !env.trimmed().isEmpty() ? site : QStringLiteral(NORVANE_DL_HOST_DEFAULT));
    }
};

QTEST_GUILESS_MAIN(TestHosts)
#include "tst_hosts.moc"
