// Unpacking a body as it comes: in pieces of any size, its output in bounded pieces, the
// stream's own check at the end.
#include "platform/PackedBody.h"

#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;
using platform::PackedBody;

namespace
{

// Runs the system gzip. -c writes to standard output, and -n keeps the name and time out of the
// header, so the output depends only on the input. Returns empty on failure or after 60 s.
QByteArray gzip(const QByteArray& octets)
{
    QProcess p;
    p.start(u"gzip"_s, {u"-c"_s, u"-n"_s});
    p.write(octets);
    p.closeWriteChannel();
    return p.waitForFinished(60000) && p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

QByteArray zlib(const QByteArray& octets)
{
    return qCompress(octets).mid(4); // after Qt's own length
}

// What deballe saw: the output, the final state, the input consumed and the largest single pull.
struct Resultat {
    QByteArray sortie;
    bool complet = false;
    bool echoue = false;
    qint64 consomme = 0;
    qint64 plusGrandMorceau = 0;
};

// Feeds `paquet` in pieces of `morceau` bytes, pulling at most `max` at once, as the
// downloader does: a piece only once all before it is unpacked.
Resultat deballe(PackedBody::Coding codage, const QByteArray& paquet, qsizetype morceau, qint64 max)
{
    PackedBody corps(codage);
    Resultat r;
    // Pulls while output is ready and pushes the next piece only when the body asks for input. The
    // loop stops on failure, or when the body wants more and none is left.
    for (qsizetype at = 0; !corps.failed();) {
        if (!corps.needsInput()) {
            const QByteArray sortie = corps.pull(max);
            r.plusGrandMorceau = qMax<qint64>(r.plusGrandMorceau, sortie.size());
            r.sortie += sortie;
            continue;
        }
        // Input has run out, so complete and failed as they stand now are the result.
        if (at >= paquet.size())
            break;
        // mid clamps the last piece to whatever bytes remain.
        corps.push(paquet.mid(at, morceau));
        at += morceau;
    }
    r.complet = corps.complete();
    r.echoue = corps.failed();
    r.consomme = corps.consumed();
    return r;
}

} // namespace

class TstPackedBody : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void morceaux_data();
    void morceaux();
    void codage_data();
    void codage();

private:
    QByteArray m_donnees;
};

void TstPackedBody::initTestCase()
{
    // About 70 KB of repetitive, compressible text, with lines of varying numbers and lengths,
    // built the same way every run.
    for (int i = 0; m_donnees.size() < 70'000; ++i)
        m_donnees +=
            "bloc " + QByteArray::number(i * 7919 % 1000) + ' ' + QByteArray(i % 13, char('a' + i % 26));
    // Fails early when gzip cannot run, since most rows depend on it.
    QVERIFY(!gzip(m_donnees).isEmpty());
}

void TstPackedBody::morceaux_data()
{
    QTest::addColumn<int>("codage"); // PackedBody::Coding
    QTest::addColumn<QByteArray>("paquet");
    QTest::addColumn<QByteArray>("original"); // empty: the stream must not pass
    QTest::addColumn<int>("morceau");
    QTest::addColumn<int>("max");
    const int gz = int(PackedBody::Coding::Gzip), df = int(PackedBody::Coding::Deflate),
              id = int(PackedBody::Coding::Identity);
    // z is a zlib stream. brut drops its 2-byte header and 4-byte Adler-32 trailer, leaving raw
    // deflate, which the Deflate coding must also take.
    const QByteArray d = m_donnees, g = gzip(d), z = zlib(d), brut = zlib(d).mid(2).chopped(4);
    // Two gzip members back to back, which together must unpack to the whole text.
    const QByteArray membres = gzip(d.left(1000)) + gzip(d.mid(1000));
    QTest::newRow("gzip, whole") << gz << g << d << int(g.size()) << 256 * 1024;
    QTest::newRow("gzip, byte by byte") << gz << g << d << 1 << 256 * 1024;
    QTest::newRow("gzip, one byte out at a time") << gz << g << d << 4096 << 1;
    QTest::newRow("gzip members, byte by byte") << gz << membres << d << 1 << 100;
    QTest::newRow("gzip members, a piece across both") << gz << membres << d << 333 << 4096;
    QTest::newRow("zlib, byte by byte") << df << z << d << 1 << 100;
    QTest::newRow("raw deflate, byte by byte") << df << brut << d << 1 << 100;
    QTest::newRow("raw deflate, whole") << df << brut << d << int(brut.size()) << 256 * 1024;
    QTest::newRow("identity, in pieces") << id << d << d << 1000 << 333;
    // Megabytes from a few kilobytes come out no more than asked at once.
    const QByteArray zeros(5'000'000, '\0');
    // 5 MB of zeros shrink to a few kilobytes. The plusGrandMorceau check shows that no pull goes
    // over 256 KB anyway.
    QTest::newRow("gzip of zeros") << gz << gzip(zeros) << zeros << 4096 << 256 * 1024;

    // A gzip trailer is the CRC-32 followed by the length, 4 bytes each. Offset size-6 lies inside
    // the CRC, so one flipped bit spoils only the check.
    QByteArray crc = g;
    crc[crc.size() - 6] = char(crc.at(crc.size() - 6) ^ 0x10);
    QTest::newRow("gzip, bad CRC, byte by byte") << gz << crc << QByteArray() << 1 << 100;
    // chopped(8) takes off the whole trailer: the data is complete but the check is missing.
    QTest::newRow("gzip, no trailer, byte by byte") << gz << g.chopped(8) << QByteArray() << 1 << 100;
    QTest::newRow("gzip, one byte short") << gz << g.chopped(1) << QByteArray() << 4096 << 4096;
    // A third member cut short after 20 bytes.
    QTest::newRow("gzip, a second member cut short")
        << gz << membres + g.left(20) << QByteArray() << 4096 << 4096;
    QTest::newRow("zlib, one byte short") << df << z.chopped(1) << QByteArray() << 1 << 100;
    // A single header byte and nothing more.
    QTest::newRow("deflate, one byte") << df << z.left(1) << QByteArray() << 1 << 100;
    QTest::newRow("raw deflate, cut") << df << brut.chopped(3) << QByteArray() << 7 << 100;
}

void TstPackedBody::morceaux()
{
    QFETCH(int, codage);
    QFETCH(QByteArray, paquet);
    QFETCH(QByteArray, original);
    QFETCH(int, morceau);
    QFETCH(int, max);
    const Resultat r = deballe(PackedBody::Coding(codage), paquet, morceau, max);
    // This holds for broken rows too: no single pull gives more than max.
    QVERIFY(r.plusGrandMorceau <= max);
    // A broken stream must not end complete; whether it also reports failure is left open.
    if (original.isEmpty()) {
        QVERIFY(!r.complet);
        return;
    }
    QVERIFY(!r.echoue);
    QVERIFY(r.complet);
    QVERIFY2(r.sortie == original,
             qPrintable(u"%1 bytes out of %2"_s.arg(r.sortie.size()).arg(original.size())));
    // consumed counts every input byte, headers and trailers of every member included.
    QCOMPARE(r.consomme, paquet.size());
}

// The Content-Encoding header as the reply gives it, also joined with an earlier answer's
// after a redirect.
void TstPackedBody::codage_data()
{
    QTest::addColumn<QByteArray>("entete");
    QTest::addColumn<int>("codage"); // -1: refused
    const int gz = int(PackedBody::Coding::Gzip), df = int(PackedBody::Coding::Deflate),
              id = int(PackedBody::Coding::Identity);
    QTest::newRow("none") << QByteArray() << id;
    QTest::newRow("identity") << "identity"_ba << id;
    // Identity given twice is still identity.
    QTest::newRow("Identity, joined") << "Identity, identity"_ba << id;
    QTest::newRow("gzip") << "gzip"_ba << gz;
    QTest::newRow("gzip with blanks and capitals") << " GZip "_ba << gz;
    QTest::newRow("x-gzip") << "x-gzip"_ba << gz;
    // An identity ahead of gzip is ignored.
    QTest::newRow("gzip after an identity") << "identity, gzip"_ba << gz;
    QTest::newRow("deflate") << "deflate"_ba << df;
    QTest::newRow("br") << "br"_ba << -1;
    QTest::newRow("zstd") << "zstd"_ba << -1;
    QTest::newRow("compress") << "compress"_ba << -1;
    // Two real codings stacked are refused, gzip twice included.
    QTest::newRow("gzip over deflate") << "deflate, gzip"_ba << -1;
    QTest::newRow("gzip twice") << "gzip, gzip"_ba << -1;
}

void TstPackedBody::codage()
{
    QFETCH(QByteArray, entete);
    QFETCH(int, codage);
    const std::optional<PackedBody::Coding> lu = PackedBody::codingOf(entete);
    // Refused headers give no value, shown here as -1.
    QCOMPARE(lu ? int(*lu) : -1, codage);
}

QTEST_MAIN(TstPackedBody)
#include "tst_packedbody.moc"
