/*
 * Tests how a visibility percent becomes a window alpha, and how a loaded configuration turns
 * window transparency on. alphaTable checks that ChangeVisibilité stores the alpha without
 * changing opacity, and that ActiveTransparence then layers the window at that alpha. In
 * loadPattern, each row writes config.ini to a temporary directory, passes its path to IniFichier,
 * and lets applyLoadTransparency decide whether the form is layered and at what alpha.
 */
#include "common/Ini.h"
#include "common/Transparence.h"
#include "platform/Win1252.h"
#include "ui/Form.h"
#include "ui/Opacity.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstTransparence : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Truncate makes each data row replace the previous file. The text is encoded with toWin1252
    // so the é in Visibilité is written in that code page.
    void writeConfig(const QString& text)
    {
        QFile f(m_dir.filePath(u"config.ini"_s));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(platform::toWin1252(text));
    }

private slots:
    // Percents below 25 give the alpha of 25, which is 64 since 25 × 2.55 = 63.75. Percents above
    // 100 give 255, and 99 gives 252.
    void alphaTable_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("alpha");
        for (int p : {0, 10, 24, 25})
            QTest::addRow("%d clamps to 25", p) << p << 64;
        QTest::newRow("30 is an exact half, to even") << 30 << 76;
        QTest::newRow("50 falls just below the half") << 50 << 127;
        QTest::newRow("70 is an exact half, to even") << 70 << 178;
        QTest::newRow("90, the default") << 90 << 229;
        QTest::newRow("99") << 99 << 252;
        for (int p : {100, 101, 150, 255})
            QTest::addRow("%d clamps to 100", p) << p << 255;
    }

    void alphaTable()
    {
        QFETCH(int, percent);
        QFETCH(int, alpha);
        QCOMPARE(alphaForPercent(quint8(percent)), alpha);
        ui::Form w;
        // The alpha is stored and reported by layeredAlpha even though the window is not yet
        // layered.
        ChangeVisibilité(&w, quint8(percent));
        QCOMPARE(int(ui::layeredAlpha(&w).value_or(-1)), alpha);
        // Not layered: the opacity call changes nothing that shows.
        QCOMPARE(w.windowOpacity(), 1.0);
        // Once layered, opacity follows the alpha. For example, 229 gives about 0.898, which comes
        // back as 229 when multiplied by 255 and rounded.
        ActiveTransparence(&w);
        QVERIFY(ui::isLayered(&w));
        QCOMPARE(qRound(w.windowOpacity() * 255), alpha);
    }

    // Transparence counts only when it rounds to 1: 1.4 turns it on, while 2 and "oui" do not. A
    // Visibilité that is missing, not a number, or above 255 gives 229. With needsNt5 set, OS must
    // read exactly "Windows XP" or "Windows 2000", letter case included. The alpha is stored even
    // when the window stays unlayered.
    void loadPattern_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("needsNt5");
        QTest::addColumn<bool>("layered");
        QTest::addColumn<int>("alpha");
        QTest::newRow("nothing set") << QString() << false << false << 229;
        QTest::newRow("transparence 1, visibilite 50")
            << u"[General]\r\nTransparence=1\r\nVisibilité=50\r\n"_s << false << true << 127;
        QTest::newRow("transparence 1, visibilite 100")
            << u"[General]\r\nTransparence=1\r\nVisibilité=100\r\n"_s << false << true << 255;
        QTest::newRow("transparence 0")
            << u"[General]\r\nTransparence=0\r\nVisibilité=30\r\n"_s << false << false << 76;
        QTest::newRow("transparence 2") << u"[General]\r\nTransparence=2\r\n"_s << false << false << 229;
        QTest::newRow("transparence 1.4 rounds to 1")
            << u"[General]\r\nTransparence=1.4\r\n"_s << false << true << 229;
        QTest::newRow("transparence not a number")
            << u"[General]\r\nTransparence=oui\r\n"_s << false << false << 229;
        QTest::newRow("visibilite not a number counts as 90")
            << u"[General]\r\nTransparence=1\r\nVisibilité=abc\r\n"_s << false << true << 229;
        QTest::newRow("visibilite above 255 counts as 90")
            << u"[General]\r\nTransparence=1\r\nVisibilité=300\r\n"_s << false << true << 229;
        QTest::newRow("visibilite 10 clamps")
            << u"[General]\r\nTransparence=1\r\nVisibilité=10\r\n"_s << false << true << 64;
        QTest::newRow("options: Windows XP")
            << u"[General]\r\nOS=Windows XP\r\nTransparence=1\r\nVisibilité=70\r\n"_s << true << true << 178;
        QTest::newRow("options: Windows 2000")
            << u"[General]\r\nOS=Windows 2000\r\nTransparence=1\r\n"_s << true << true << 229;
        QTest::newRow("options: Windows 98 never layered")
            << u"[General]\r\nOS=Windows 98\r\nTransparence=1\r\nVisibilité=70\r\n"_s << true << false << 178;
        QTest::newRow("options: letter case counts")
            << u"[General]\r\nOS=windows xp\r\nTransparence=1\r\n"_s << true << false << 229;
        QTest::newRow("options: missing Transparence")
            << u"[General]\r\nOS=Windows XP\r\n"_s << true << false << 229;
        QTest::newRow("other windows ignore OS")
            << u"[General]\r\nOS=Windows 98\r\nTransparence=1\r\n"_s << false << true << 229;
    }

    void loadPattern()
    {
        QFETCH(QString, config);
        QFETCH(bool, needsNt5);
        QFETCH(bool, layered);
        QFETCH(int, alpha);
        writeConfig(config);
        IniFichier(m_dir.filePath(u"config.ini"_s));
        ui::Form w;
        applyLoadTransparency(&w, needsNt5);
        QCOMPARE(ui::isLayered(&w), layered);
        QCOMPARE(int(ui::layeredAlpha(&w).value_or(-1)), alpha);
        // A window left unlayered keeps full opacity, whatever alpha it stores.
        QCOMPARE(qRound(w.windowOpacity() * 255), layered ? alpha : 255);
    }
};

QTEST_MAIN(TstTransparence)
#include "tst_transparence.moc"
