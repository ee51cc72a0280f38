// The clock the tests move by hand: the tick count and the time of day move together, the
// time of day wraps at midnight, and a wait passes its time on it instead of sleeping.
#include "platform/Clock.h"
#include "ui/Events.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtTest>

class TstClock : public QObject
{
    Q_OBJECT
private slots:
    void advance_data();
    void advance();
    void waitMovesToItsDeadline_data();
    void waitMovesToItsDeadline();
    void systemClockBack();
};

void TstClock::advance_data()
{
    QTest::addColumn<double>("debut");
    QTest::addColumn<quint32>("tick");
    QTest::addColumn<quint32>("ms");
    QTest::addColumn<double>("heure");
    QTest::newRow("within the day") << 1000.0 << 5u << 2500u << 1002.5;
    QTest::newRow("across midnight") << 86399.5 << 0u << 1000u << 0.5;
    QTest::newRow("tick count wraps") << 10.0 << 0xfffffff0u << 0x20u << 10.032;
    QTest::newRow("a whole day") << 43200.0 << 7u << 86400000u << 43200.0;
}

void TstClock::advance()
{
    QFETCH(double, debut);
    QFETCH(quint32, tick);
    QFETCH(quint32, ms);
    QFETCH(double, heure);
    platform::ManualClock clock(debut, tick);
    QCOMPARE(platform::timeOfDay(), debut);
    QCOMPARE(platform::tickCount(), tick);
    clock.advance(ms);
    QCOMPARE(platform::tickCount(), quint32(tick + ms));
    QVERIFY2(qAbs(platform::timeOfDay() - heure) < 1e-6, qPrintable(QString::number(platform::timeOfDay())));
}

void TstClock::waitMovesToItsDeadline_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<bool>("fini"); // `done` holds from the start
    QTest::addColumn<quint32>("passe");
    QTest::newRow("full wait") << 60000 << false << 60000u;
    QTest::newRow("nothing to wait") << 0 << false << 0u;
    QTest::newRow("done at once") << 60000 << true << 0u;
}

void TstClock::waitMovesToItsDeadline()
{
    QFETCH(int, ms);
    QFETCH(bool, fini);
    QFETCH(quint32, passe);
    platform::ManualClock clock(0.0, 0xffffff00u);
    bool posted = false;
    QTimer::singleShot(0, this, [&] { posted = true; });
    QCOMPARE(ui::waitFor(ms, [&] { return fini; }), fini);
    QVERIFY(posted); // the pending events ran
    QCOMPARE(quint32(clock.tick() - 0xffffff00u), passe);
}

void TstClock::systemClockBack()
{
    {
        platform::ManualClock clock(5.0, 7u);
        QVERIFY(platform::ManualClock::current() == &clock);
    }
    QVERIFY(!platform::ManualClock::current());
    // The system's clock runs again: a real wait of a few milliseconds moves it.
    const std::uint32_t avant = platform::tickCount();
    ui::waitFor(20);
    QVERIFY(platform::tickCount() != avant);
}

QTEST_MAIN(TstClock)
#include "tst_clock.moc"
