// Sizes, rates, times, the request, the response header, the rating, and the bookkeeping of
// a test (its ticks, the midnight rule, the best and worst), under French regional settings.
#include "Down/Debit.h"
#include "platform/Win1252.h"

#include <QCoreApplication>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstDebit : public QObject
{
    Q_OBJECT
private slots:
    void tailles_data();
    void tailles();
    void vitesses_data();
    void vitesses();
    void temps_data();
    void temps();
    void instantanee_data();
    void instantanee();
    void moyenne_data();
    void moyenne();
    void pourcentages_data();
    void pourcentages();
    void grandNombreRelu();
    void nombresRegionaux_data();
    void nombresRegionaux();
    void enKo_data();
    void enKo();
    void adresses_data();
    void adresses();
    void fichiersTest();
    void requete_data();
    void requete();
    void entetes_data();
    void entetes();
    void notes_data();
    void notes();
    void hotesAvecPort_data();
    void hotesAvecPort();
    void minuit_data();
    void minuit();
    void tics_data();
    void tics();
    void secondes_data();
    void secondes();
    void records_data();
    void records();
    void recordsSousReglages_data();
    void recordsSousReglages();
    void relusSousReglages_data();
    void relusSousReglages();
};

// Up to 1023 stays in bytes and 1024 becomes Ko. A Mo is 1000 Ko, so 1,024,000 is still 1000,00 Ko
// while one byte more is 1,00 Mo. 1,500,000,000 / 1,024,000 = 1464.84, grouped with a no-break
// space.
void TstDebit::tailles_data()
{
    QTest::addColumn<qint32>("n");
    QTest::addColumn<QString>("texte");
    QTest::newRow("zero") << 0 << u"0 Bytes"_s;
    QTest::newRow("512") << 512 << u"512 Bytes"_s;
    QTest::newRow("1023") << 1023 << u"1023 Bytes"_s;
    QTest::newRow("exactly 1024") << 1024 << u"1,00 Ko"_s;
    QTest::newRow("1025") << 1025 << u"1,00 Ko"_s;
    QTest::newRow("half rounds up") << 1152 << u"1,13 Ko"_s; // 1.125
    QTest::newRow("1,024,000") << 1024000 << u"1000,00 Ko"_s;
    QTest::newRow("one byte more") << 1024001 << u"1,00 Mo"_s;
    QTest::newRow("grouped Mo") << 1'500'000'000 << u"1\u00A0464,84 Mo"_s;
}

void TstDebit::tailles()
{
    QFETCH(qint32, n);
    QFETCH(QString, texte);
    QCOMPARE(Format_Taille(n), texte);
}

// Format_Vitesse returns the number and writes the unit into its second argument. 2000 / 1024
// gives 1,95 Ko/s, and 1,537,000 / 1,024,000 gives 1,50 Mo/s.
void TstDebit::vitesses_data()
{
    QTest::addColumn<qint32>("n");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("unite");
    QTest::newRow("zero") << 0 << u"0"_s << u" Bytes/s"_s;
    QTest::newRow("1000") << 1000 << u"1000"_s << u" Bytes/s"_s;
    QTest::newRow("2000") << 2000 << u"1,95"_s << u" Ko/s"_s;
    QTest::newRow("60 000") << 60000 << u"58,59"_s << u" Ko/s"_s;
    QTest::newRow("1 Mo/s") << 1024000 << u"1000,00"_s << u" Ko/s"_s;
    QTest::newRow("above") << 1537000 << u"1,50"_s << u" Mo/s"_s;
}

void TstDebit::vitesses()
{
    QFETCH(qint32, n);
    QFETCH(QString, texte);
    QFETCH(QString, unite);
    // Preset so the comparison proves the unit is overwritten.
    QString u = u"avant"_s;
    QCOMPARE(Format_Vitesse(n, u), texte);
    QCOMPARE(u, unite);
}

void TstDebit::temps_data()
{
    QTest::addColumn<qint32>("s");
    QTest::addColumn<QString>("texte");
    QTest::newRow("45") << 45 << u"00:00:45"_s;
    QTest::newRow("60") << 60 << u"00:01:00"_s;
    QTest::newRow("3599") << 3599 << u"00:59:59"_s;
    QTest::newRow("3725") << 3725 << u"01:02:05"_s;
    // Hours do not wrap at 24: 90,061 s is 25 h, 1 min, 1 s. A negative count shows as zero.
    QTest::newRow("a day and more") << 90061 << u"25:01:01"_s;
    QTest::newRow("negative") << -5 << u"00:00:00"_s;
}

void TstDebit::temps()
{
    QFETCH(qint32, s);
    QFETCH(QString, texte);
    QCOMPARE(Format_Temps(s), texte);
}

// The rate is in thousands of bytes to two decimals, so bytes are rounded to the nearest ten: 5
// gives 0.01 and 123,456 gives 123.46.
void TstDebit::instantanee_data()
{
    QTest::addColumn<qint32>("octets");
    QTest::addColumn<float>("i");
    QTest::newRow("none") << 0 << 0.0f;
    QTest::newRow("below ten bytes") << 4 << 0.0f;
    QTest::newRow("five rounds up") << 5 << 0.01f;
    QTest::newRow("nearest ten") << 123456 << 123.46f;
}

void TstDebit::instantanee()
{
    QFETCH(qint32, octets);
    QFETCH(float, i);
    QCOMPARE(vitesseInstantanee(octets), i);
}

// Rows expect 0 whenever the average falls under 1000 bytes a second or the elapsed time is zero
// or negative; 90,001 in 2 s gives 45.
void TstDebit::moyenne_data()
{
    QTest::addColumn<qint32>("position");
    QTest::addColumn<double>("ecoule");
    QTest::addColumn<float>("a");
    QTest::newRow("whole thousands") << 90001 << 2.0 << 45.0f;
    QTest::newRow("below 1000 B/s") << 999 << 1.0 << 0.0f;
    QTest::newRow("no time yet") << 50000 << 0.0 << 0.0f;
    QTest::newRow("clock before start") << 50000 << -0.4 << 0.0f;
}

void TstDebit::moyenne()
{
    QFETCH(qint32, position);
    QFETCH(double, ecoule);
    QFETCH(float, a);
    QCOMPARE(vitesseMoyenne(position, ecoule), a);
}

// The percentage rounds half up (5 of 1000 is 0.5, giving 1) and caps at 100 (11 of 10 gives 100).
// It is 0 when the size is 0.
void TstDebit::pourcentages_data()
{
    QTest::addColumn<qint32>("position");
    QTest::addColumn<qint32>("taille");
    QTest::addColumn<int>("p");
    QTest::newRow("start") << 1 << 1000 << 0;
    QTest::newRow("half rounds up") << 5 << 1000 << 1;
    QTest::newRow("done") << 1001 << 1000 << 100;
    QTest::newRow("small file, one past") << 11 << 10 << 100;
    QTest::newRow("no size") << 5 << 0 << 0;
}

void TstDebit::pourcentages()
{
    QFETCH(qint32, position);
    QFETCH(qint32, taille);
    QFETCH(int, p);
    QCOMPARE(pourcentage(position, taille), p);
    // At 0 the progress text is the percent sign alone.
    QCOMPARE(texteProgression(p), p == 0 ? u"%"_s : QString::number(p) + u'%');
}

void TstDebit::grandNombreRelu()
{
    // Grouped rates go to "config.ini": the separator must survive Windows-1252.
    QString unite;
    const QString texte = Format_Vitesse(1'500'000'000, unite);
    QVERIFY(platform::fitsWin1252(texte));
    // The text goes through the same Windows-1252 round trip as the file before it is read back.
    const auto relu = lireNombreEcrit(platform::fromWin1252(platform::toWin1252(texte)));
    QVERIFY(relu);
    QCOMPARE(*relu, 1464.84);
}

// Accepted: a comma or a point as the decimal mark, and grouping by no-break space, narrow space,
// comma, point or apostrophe in groups of three. Refused: a group of two, a second decimal mark,
// blanks only, letters, or an exponent.
void TstDebit::nombresRegionaux_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<bool>("lu");
    QTest::addColumn<double>("valeur");
    QTest::newRow("comma") << u"60,00"_s << true << 60.0;
    QTest::newRow("no decimals") << u"1000"_s << true << 1000.0;
    QTest::newRow("blanks around") << u" 48,01 "_s << true << 48.01;
    QTest::newRow("narrow grouping") << u"1\u202F000,50"_s << true << 1000.5;
    QTest::newRow("point") << u"12.50"_s << true << 12.5;
    QTest::newRow("comma grouping") << u"1,171.88"_s << true << 1171.88;
    QTest::newRow("point grouping") << u"1.171,88"_s << true << 1171.88;
    QTest::newRow("apostrophe grouping") << u"1'171.88"_s << true << 1171.88;
    QTest::newRow("two groups") << u"1\u00A0171\u00A0000,00"_s << true << 1171000.0;
    QTest::newRow("groups alone") << u"1.171.000"_s << true << 1171000.0;
    QTest::newRow("a group of two") << u"1\u00A017,00"_s << false << 0.0;
    QTest::newRow("two decimal separators") << u"1,17,00"_s << false << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("one space") << u" "_s << false << 0.0;
    QTest::newRow("words") << u"abc"_s << false << 0.0;
    QTest::newRow("exponent") << u"1e5"_s << false << 0.0;
}

void TstDebit::nombresRegionaux()
{
    QFETCH(QString, texte);
    QFETCH(bool, lu);
    QFETCH(double, valeur);
    const auto v = lireNombreEcrit(texte);
    // An empty optional must match the rows marked unread; the value is compared only when one was
    // read.
    QCOMPARE(bool(v), lu);
    if (lu)
        QCOMPARE(*v, valeur);
}

// moyenneEnKo turns a stored number and unit into Ko/s: a Mo/s counts as 1000 Ko/s and bytes are
// divided by 1024.
void TstDebit::enKo_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("unite");
    QTest::addColumn<double>("ko");
    QTest::newRow("Ko/s") << u"60,00"_s << u" Ko/s"_s << 60.0;
    QTest::newRow("Mo/s is 1000 Ko/s") << u"1,50"_s << u" Mo/s"_s << 1500.0;
    QTest::newRow("Bytes/s") << u"1000"_s << u" Bytes/s"_s << 1000.0 / 1024.0;
    QTest::newRow("zero") << u"0"_s << u" Bytes/s"_s << 0.0;
}

void TstDebit::enKo()
{
    QFETCH(QString, nombre);
    QFETCH(QString, unite);
    QFETCH(double, ko);
    // -1 stands for no value, which no row expects.
    QCOMPARE(moyenneEnKo(nombre, unite).value_or(-1), ko);
}

// extraireUrl returns the host and writes the path, starting with a slash, into its second
// argument. With no host, both are empty.
void TstDebit::adresses_data()
{
    QTest::addColumn<QString>("adresse");
    QTest::addColumn<QString>("hote");
    QTest::addColumn<QString>("chemin");
    QTest::newRow("host and file") << u"dl.example/512.rnd"_s << u"dl.example"_s << u"/512.rnd"_s;
    QTest::newRow("scheme dropped") << u"http://h/a/b.rnd"_s << u"h"_s << u"/a/b.rnd"_s;
    QTest::newRow("host alone") << u"h"_s << u"h"_s << u"/"_s;
    QTest::newRow("scheme alone") << u"http://"_s << QString() << QString();
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TstDebit::adresses()
{
    QFETCH(QString, adresse);
    QFETCH(QString, hote);
    QFETCH(QString, chemin);
    // Preset so the rows prove the path is overwritten, even with an empty string.
    QString c = u"old"_s;
    QCOMPARE(extraireUrl(adresse, c), hote);
    QCOMPARE(c, chemin);
}

// The connection type must match exactly: lower case or a trailing blank gives no path.
// extraireFichier keeps what follows the slash, or the whole text when there is none.
void TstDebit::fichiersTest()
{
    QCOMPARE(cheminFichierTest(u"ADSL 2048 K"_s), u"/2048.rnd"_s);
    QCOMPARE(cheminFichierTest(u"Débit supérieur"_s), u"/image.iso"_s);
    QCOMPARE(cheminFichierTest(u"adsl 2048 k"_s), QString());
    QCOMPARE(cheminFichierTest(u"ADSL 2048 K "_s), QString());
    QCOMPARE(extraireFichier(u"h/512.rnd"_s), u"512.rnd"_s);
    QCOMPARE(extraireFichier(u"512.rnd"_s), u"512.rnd"_s);
}

// The two requests differ only in the target: a proxy gets the absolute address with the host, a
// direct server gets the path.
void TstDebit::requete_data()
{
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<QByteArray>("octets");
    const QByteArray reste = "Accept-Language: fr\r\n"
                             "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)\r\n"
                             "Range: bytes=0-\r\n"
                             "Host: dl.example\r\n"
                             "Connection: Keep-Alive\r\n"
                             "\r\n";
    QTest::newRow("direct") << false << ("GET /2048.rnd HTTP/1.1\r\n" + reste);
    QTest::newRow("proxy") << true << ("GET http://dl.example/2048.rnd HTTP/1.1\r\n" + reste);
}

void TstDebit::requete()
{
    QFETCH(bool, proxy);
    QFETCH(QByteArray, octets);
    QCOMPARE(requeteHttp(u"dl.example"_s, u"/2048.rnd"_s, proxy), octets);
}

// finEntete is the offset where the blank line's \r\n\r\n begins, so for ok it is its size minus
// 4. Header names match in any case, and the length may have blanks around it. Only bytes before
// the blank line are searched.
void TstDebit::entetes_data()
{
    QTest::addColumn<QByteArray>("donnees");
    QTest::addColumn<int>("etat");
    QTest::addColumn<qint32>("longueur");
    QTest::addColumn<int>("fin");
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: x\r\ncontent-length:  1234 \r\n\r\n";
    QTest::newRow("complete") << ok + "body" << int(EnteteHttp::Complet) << 1234 << int(ok.size() - 4);
    QTest::newRow("ends with the blank line") << ok << int(EnteteHttp::Complet) << 1234 << int(ok.size() - 4);
    // A length without a type is reported as SansType, with the length left at 0.
    QTest::newRow("length last, no type")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n") << int(EnteteHttp::SansType) << 0 << 34;
    QTest::newRow("no length") << QByteArray("HTTP/1.1 302 Found\r\nContent-Type: x\r\n\r\n")
                               << int(EnteteHttp::SansLongueur) << 0 << 35;
    QTest::newRow("words only in the body")
        << QByteArray("HTTP/1.1 200 OK\r\nServer: x\r\n\r\nContent-Type: Content-Length: 3\r\n")
        << int(EnteteHttp::SansType) << 0 << 26;
    QTest::newRow("not a number") << QByteArray(
                                         "HTTP/1.1 200 OK\r\nContent-Type: x\r\nContent-Length: 12ab\r\n\r\n")
                                  << int(EnteteHttp::LongueurInvalide) << 0 << 54;
    // 4,294,967,296 (2^32) does not fit. 2,147,483,647, the largest qint32, is accepted.
    QTest::newRow("too big")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: x\r\nContent-Length: 4294967296\r\n\r\n")
        << int(EnteteHttp::LongueurInvalide) << 0 << 60;
    QTest::newRow("largest")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: x\r\nContent-Length: 2147483647\r\n\r\n")
        << int(EnteteHttp::Complet) << 2147483647 << 60;
    // A failed status keeps the parsed length, 153 here.
    QTest::newRow("error page with a length")
        << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 153\r\n\r\n")
        << int(EnteteHttp::StatutEchec) << 153 << 68;
    QTest::newRow("server error") << QByteArray(
                                         "HTTP/1.0 500 Oops\r\nContent-Type: x\r\nContent-Length: 1\r\n\r\n")
                                  << int(EnteteHttp::StatutEchec) << 1 << 53;
    // A missing status line, or a status code that is not three digits, counts as failure. A 206
    // without a reason phrase is accepted.
    QTest::newRow("no status line") << QByteArray("Content-Type: x\r\nContent-Length: 1\r\n\r\n")
                                    << int(EnteteHttp::StatutEchec) << 1 << 34;
    QTest::newRow("status of four digits")
        << QByteArray("HTTP/1.1 2000 OK\r\nContent-Type: x\r\nContent-Length: 1\r\n\r\n")
        << int(EnteteHttp::StatutEchec) << 1 << 52;
    QTest::newRow("partial content, no reason")
        << QByteArray("HTTP/1.1 206\r\nContent-Type: x\r\nContent-Length: 1\r\n\r\n")
        << int(EnteteHttp::Complet) << 1 << 48;
    // With no blank line yet the header is Incomplet; once more than TailleMaxEntete bytes have
    // come without one, it is TropLong. A fin of -1 skips the end offset check.
    QTest::newRow("half a header") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: x\r\nContent-Le")
                                   << int(EnteteHttp::Incomplet) << 0 << -1;
    QTest::newRow("endless header") << QByteArray(TailleMaxEntete + 1, 'x') << int(EnteteHttp::TropLong) << 0
                                    << -1;
}

void TstDebit::entetes()
{
    QFETCH(QByteArray, donnees);
    QFETCH(int, etat);
    QFETCH(qint32, longueur);
    QFETCH(int, fin);
    const EnteteHttp e = lireEntete(donnees);
    QCOMPARE(int(e.etat), etat);
    QCOMPARE(e.longueur, longueur);
    if (fin >= 0)
        QCOMPARE(e.finEntete, qsizetype(fin));
}

// With 512 K the rows put the theoretical rate T at 64, so 57.6 is 0.9 T and 48 is 0.75 T. Above T
// is IMPOSSIBLE, T itself TRES BON, 0.9 T BON, 0.8 T MOYEN, and 0.75 T or less MEDIOCRE. 8192 K
// repeats the 0.75 bound at 768.
void TstDebit::notes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("statut");
    QTest::addColumn<QString>("image");
    const QString t512 = u"ADSL 512 K"_s, t8192 = u"ADSL 8192 K"_s;
    QTest::newRow("512: 60") << t512 << 60.0 << u"TRES BON"_s << u"Soleil"_s;
    QTest::newRow("512: exactly T") << t512 << 64.0 << u"TRES BON"_s << u"Soleil"_s;
    QTest::newRow("512: above T") << t512 << 64.01 << u"IMPOSSIBLE"_s << u"canicule"_s;
    QTest::newRow("512: 0.9 T") << t512 << 57.6 << u"BON"_s << u"nuageux"_s;
    QTest::newRow("512: 0.8 T") << t512 << 51.2 << u"MOYEN"_s << u"nuage"_s;
    QTest::newRow("512: 48") << t512 << 48.0 << u"MEDIOCRE"_s << u"pluie"_s;
    QTest::newRow("512: 48,01") << t512 << 48.01 << u"MOYEN"_s << u"nuage"_s;
    QTest::newRow("8192: 768") << t8192 << 768.0 << u"MEDIOCRE"_s << u"pluie"_s;
    QTest::newRow("8192: 768,01") << t8192 << 768.01 << u"MOYEN"_s << u"nuage"_s;
    QTest::newRow("8192: 921,6") << t8192 << 921.6 << u"BON"_s << u"nuageux"_s;
    QTest::newRow("2048: zero") << u"ADSL 2048 K"_s << 0.0 << u"MEDIOCRE"_s << u"pluie"_s;
}

void TstDebit::notes()
{
    QFETCH(QString, type);
    QFETCH(double, x);
    QFETCH(QString, statut);
    QFETCH(QString, image);
    const Note n = noterDebit(x, debitTheorique(type));
    QCOMPARE(n.statut, statut);
    QCOMPARE(n.image, image);
}

// hoteSansPort splits a trailing numeric port from the host. A port that is not a number, or an
// address with several colons, leaves the text whole with the default port.
void TstDebit::hotesAvecPort_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("hote");
    QTest::addColumn<int>("port");
    QTest::newRow("plain") << u"dl.example"_s << u"dl.example"_s << 80;
    QTest::newRow("with port") << u"127.0.0.1:8123"_s << u"127.0.0.1"_s << 8123;
    QTest::newRow("bad port") << u"h:x"_s << u"h:x"_s << 80;
    QTest::newRow("ipv6 untouched") << u"::1"_s << u"::1"_s << 80;
}

void TstDebit::hotesAvecPort()
{
    QFETCH(QString, texte);
    QFETCH(QString, hote);
    QFETCH(int, port);
    int p = 0;
    QCOMPARE(hoteSansPort(texte, 80, p), hote);
    QCOMPARE(p, port);
}

// When the clock reads more than half a day (43,200 s) before the start, the start is taken as the
// day before and moved back 86,400 s. So 86,399 becomes -1 and 43,700 becomes -42,700, while
// exactly half a day behind is left alone.
void TstDebit::minuit_data()
{
    QTest::addColumn<qint32>("debut");
    QTest::addColumn<double>("maintenant");
    QTest::addColumn<qint32>("vu");
    QTest::newRow("same day") << 1000 << 1002.0 << 1000;
    QTest::newRow("across midnight") << 86399 << 1.2 << -1;
    QTest::newRow("just before the rounded start") << 1001 << 1000.9 << 1001;
    QTest::newRow("half a day behind is not midnight") << 43700 << 500.0 << 43700;
    QTest::newRow("a little more is") << 43700 << 499.9 << -42700;
    QTest::newRow("start at midnight itself") << 0 << 0.0 << 0;
}

void TstDebit::minuit()
{
    QFETCH(qint32, debut);
    QFETCH(double, maintenant);
    QFETCH(qint32, vu);
    QCOMPARE(debutAvantMinuit(debut, maintenant), vu);
}

// Each row feeds calculerTic a start, a clock, the bytes of the last second, the position and the
// size, and lists the tick it expects.
void TstDebit::tics_data()
{
    // -1: nothing to show for that figure on this tick.
    QTest::addColumn<qint32>("debut");
    QTest::addColumn<double>("maintenant");
    QTest::addColumn<qint32>("octetsSeconde");
    QTest::addColumn<qint32>("position"); // bytes written + 1
    QTest::addColumn<qint32>("taille");
    QTest::addColumn<qint32>("debutVu");
    QTest::addColumn<bool>("mesure");
    QTest::addColumn<bool>("complet");
    QTest::addColumn<qint32>("moyenne");
    QTest::addColumn<qint32>("reste");
    QTest::addColumn<qint32>("instantanee");
    // 90,000 bytes in 2 s: 45 thousands a second, with 450 Ko left: 10 s more.
    QTest::newRow("steady") << 1000 << 1002.0 << 45000 << 90000 << 90000 + 450 * 1024 << 1000 << true << false
                            << 45000 << 10 << 45000;
    // From a start of -1 at 1.2 s, 200,000 bytes in 2.2 s is about 90,909 a second, kept as
    // 90,000. The 9,800,000 bytes left are about 9570 Ko, which at 90 Ko/s takes 106 s.
    QTest::newRow("across midnight") << 86399 << 1.2 << 0 << 200000 << 10'000'000 << -1 << true << false
                                     << 90000 << 106 << -1;
    QTest::newRow("no time yet") << 1001 << 1000.9 << 3000 << 3001 << 1'000'000 << 1001 << true << false << -1
                                 << -1 << 3000;
    QTest::newRow("below a thousand a second")
        << 1000 << 1010.0 << 995 << 9001 << 1'000'000 << 1000 << true << false << -1 << -1 << 1000;
    // The instantaneous figure is rounded to the nearest ten, so 12,345 gives 12,350. A position
    // of 2 over 100 s gives no average.
    QTest::newRow("instantaneous to the nearest 10")
        << 1000 << 1100.0 << 12345 << 2 << 1'000'000 << 1000 << true << false << -1 << -1 << 12350;
    // Completion needs a measured time. 3001 over a size of 3000 within 0.9 s is complete with
    // 3000, yet with the clock before the start nothing is complete.
    QTest::newRow("complete") << 1001 << 1001.9 << 0 << 3001 << 3000 << 1001 << true << true << 3000 << -1
                              << -1;
    // The rows count the download as complete up to two bytes short of the size (position 99 of
    // 100), but not three (98). On completion, an average under a thousand shows as 0 instead of
    // nothing.
    QTest::newRow("two bytes missing is complete")
        << 1000 << 1001.0 << 0 << 99 << 100 << 1000 << true << true << 0 << -1 << -1;
    QTest::newRow("three bytes missing is not")
        << 1000 << 1001.0 << 0 << 98 << 100 << 1000 << true << false << -1 << -1 << -1;
    QTest::newRow("complete but no time measured")
        << 1001 << 1000.9 << 0 << 3001 << 3000 << 1001 << true << false << -1 << -1 << -1;
    QTest::newRow("slow file completes at 0")
        << 1000 << 1200.0 << 5 << 1000 << 999 << 1000 << true << true << 0 << -1 << -1;
    // The 4002 bytes left are under 4 Ko, which at 5 Ko/s is about 0.78 s, shown as 0.
    QTest::newRow("time left rounds down")
        << 1000 << 1001.0 << 0 << 5001 << 9003 << 1000 << true << false << 5000 << 0 << -1;
    // With no size, or no body yet, nothing is measured.
    QTest::newRow("no length") << 1000 << 1002.0 << 45000 << 90000 << 0 << 1000 << false << false << -1 << -1
                               << -1;
    QTest::newRow("no body yet") << 1000 << 1002.0 << 0 << 0 << 5000 << 1000 << false << false << -1 << -1
                                 << -1;
}

void TstDebit::tics()
{
    QFETCH(qint32, debut);
    QFETCH(double, maintenant);
    QFETCH(qint32, octetsSeconde);
    QFETCH(qint32, position);
    QFETCH(qint32, taille);
    QFETCH(qint32, debutVu);
    QFETCH(bool, mesure);
    QFETCH(bool, complet);
    QFETCH(qint32, moyenne);
    QFETCH(qint32, reste);
    QFETCH(qint32, instantanee);
    const Tic t = calculerTic(debut, maintenant, octetsSeconde, position, taille);
    // An empty optional becomes -1 so it can be compared with the rows.
    const auto ou = [](const std::optional<qint32>& v) { return v.value_or(-1); };
    QCOMPARE(t.heureDebut, debutVu);
    QCOMPARE(t.mesure, mesure);
    QCOMPARE(t.complet, complet);
    QCOMPARE(ou(t.moyenne), moyenne);
    QCOMPARE(ou(t.resteSecondes), reste);
    QCOMPARE(ou(t.instantanee), instantanee);
}

// avancerSeconde carries seconds into minutes and minutes into hours.
void TstDebit::secondes_data()
{
    QTest::addColumn<QList<int>>("avant"); // hours, minutes, seconds
    QTest::addColumn<QString>("apres");
    QTest::newRow("first second") << QList<int>{0, 0, 0} << u"00:00:01"_s;
    QTest::newRow("a minute") << QList<int>{0, 0, 59} << u"00:01:00"_s;
    QTest::newRow("an hour") << QList<int>{0, 59, 59} << u"01:00:00"_s;
    QTest::newRow("no carry") << QList<int>{2, 59, 58} << u"02:59:59"_s;
}

void TstDebit::secondes()
{
    QFETCH(QList<int>, avant);
    QFETCH(QString, apres);
    qint16 h = qint16(avant[0]), m = qint16(avant[1]), s = qint16(avant[2]);
    avancerSeconde(h, m, s);
    QCOMPARE(formatHeures(h, m, s), apres);
}

// The records are strings as read from the settings. A missing, zero, non-numeric or out-of-16-bit
// startup field, or an unreadable best or worst, makes this the first measure.
void TstDebit::records_data()
{
    QTest::addColumn<QStringList>("lus"); // Startup, DLmax, Unit2, DLmin, Unit3
    QTest::addColumn<qint32>("moyenne");  // bytes per second
    QTest::addColumn<QString>("attendu"); // first, best, worst, or both, or nothing
    const QString ko = u" Ko/s"_s, mo = u" Mo/s"_s;
    // 60,000 bytes per second shows as 58,59 Ko/s.
    QTest::newRow("nothing recorded") << QStringList{{}, {}, {}, {}, {}} << 60000 << u"premier"_s;
    QTest::newRow("startup 0") << QStringList{u"0"_s, u"70,00"_s, ko, u"10,00"_s, ko} << 60000
                               << u"premier"_s;
    QTest::newRow("startup not a number")
        << QStringList{u"oui"_s, u"70,00"_s, ko, u"10,00"_s, ko} << 60000 << u"premier"_s;
    QTest::newRow("startup beyond 16 bits")
        << QStringList{u"70000"_s, u"70,00"_s, ko, u"10,00"_s, ko} << 60000 << u"premier"_s;
    QTest::newRow("best not a number")
        << QStringList{u"1"_s, u" "_s, ko, u"10,00"_s, ko} << 60000 << u"premier"_s;
    QTest::newRow("worst not a number")
        << QStringList{u"1"_s, u"70,00"_s, ko, u"x"_s, ko} << 60000 << u"premier"_s;
    QTest::newRow("new best") << QStringList{u"1"_s, u"50,00"_s, ko, u"10,00"_s, ko} << 60000
                              << u"meilleur"_s;
    QTest::newRow("new worst") << QStringList{u"1"_s, u"900,00"_s, ko, u"70,00"_s, ko} << 60000 << u"pire"_s;
    QTest::newRow("between") << QStringList{u"1"_s, u"900,00"_s, ko, u"10,00"_s, ko} << 60000 << QString();
    QTest::newRow("equal to both") << QStringList{u"1"_s, u"58,59"_s, ko, u"58,59"_s, ko} << 60000
                                   << QString();
    // 59,998 bytes per second is above 58,59 Ko/s, but shows as 58,59 too.
    QTest::newRow("compared as shown")
        << QStringList{u"1"_s, u"58,59"_s, ko, u"58,59"_s, ko} << 59998 << QString();
    // 15,360 bytes a second is 15,00 Ko/s, above a best of 10 and below a worst of 20, so it is
    // both.
    QTest::newRow("best below worst: both")
        << QStringList{u"1"_s, u"10,00"_s, ko, u"20,00"_s, ko} << 15360 << u"meilleur pire"_s;
    // 2,396,160 / 1,024,000 = 2.34 Mo/s: the units are weighed, not only the numbers.
    QTest::newRow("2,34 Mo/s beats 900,00 Ko/s")
        << QStringList{u"1"_s, u"900,00"_s, ko, u"10,00"_s, ko} << 2396160 << u"meilleur"_s;
    QTest::newRow("1000 Bytes/s is below 1,00 Ko/s")
        << QStringList{u"1"_s, u"5,00"_s, ko, u"1,00"_s, ko} << 1000 << u"pire"_s;
    // 1,199,990,000 bytes per second shows as 1 171,87 Mo/s.
    QTest::newRow("grouped best read back")
        << QStringList{u"1"_s, u"1\u00A0171,88"_s, mo, u"10,00"_s, ko} << 1'199'990'000 << QString();
    // 0 Bytes/s is below 1,00 Ko/s.
    QTest::newRow("zero is the worst")
        << QStringList{u"1"_s, u"50,00"_s, ko, u"1,00"_s, ko} << 0 << u"pire"_s;
}

namespace
{
// Joins the flags set in a result, in the order first, best, worst, to match the rows' expected
// text. No flag gives an empty string.
QString vus(const MiseAJourRecords& r)
{
    QStringList vu;
    if (r.premier)
        vu << u"premier"_s;
    if (r.meilleur)
        vu << u"meilleur"_s;
    if (r.pire)
        vu << u"pire"_s;
    return vu.join(u' ');
}

// Regional settings for the time of one test function.
struct Reglages {
    explicit Reglages(const QString& nom) { QLocale::setDefault(QLocale(nom)); }
    // Restores the system locale, not whatever default was set before.
    ~Reglages() { QLocale::setDefault(QLocale::system()); }
};

// The writers include de_CH, which groups with an apostrophe; reading is checked under the first
// three only.
const QStringList TousReglages{u"C"_s, u"en_US"_s, u"fr_FR"_s, u"de_CH"_s};
const QStringList ReglagesLecture{u"C"_s, u"en_US"_s, u"fr_FR"_s};
} // namespace

void TstDebit::records()
{
    QFETCH(QStringList, lus);
    QFETCH(qint32, moyenne);
    QFETCH(QString, attendu);
    QCOMPARE(vus(comparerRecords({lus[0], lus[1], lus[2], lus[3], lus[4]}, moyenne)), attendu);
}

// Under each reading locale the same French and English records are compared. 1,200,000,000 shows
// as 1 171,88 Mo/s, equal to the English best, and 12,700 is 12,40 Ko/s, below an English worst of
// 12.50.
void TstDebit::recordsSousReglages_data()
{
    QTest::addColumn<QString>("reglages"); // of the reader
    QTest::addColumn<QStringList>("lus");  // Startup, DLmax, Unit2, DLmin, Unit3
    QTest::addColumn<qint32>("moyenne");
    QTest::addColumn<QString>("attendu");
    const QString ko = u" Ko/s"_s, mo = u" Mo/s"_s;
    for (const QString& r : ReglagesLecture) {
        QTest::addRow("French best, read under %s", qPrintable(r))
            << r << QStringList{u"1"_s, u"50,00"_s, ko, u"10,00"_s, ko} << 60000 << u"meilleur"_s;
        QTest::addRow("French worst, read under %s", qPrintable(r))
            << r << QStringList{u"1"_s, u"900,00"_s, ko, u"70,00"_s, ko} << 60000 << u"pire"_s;
        QTest::addRow("French grouped best, read under %s", qPrintable(r))
            << r << QStringList{u"1"_s, u"1\u00A0171,88"_s, mo, u"10,00"_s, ko} << 1'199'990'000 << QString();
        QTest::addRow("English best, read under %s", qPrintable(r))
            << r << QStringList{u"1"_s, u"1,171.88"_s, mo, u"12.50"_s, ko} << 1'200'000'000 << QString();
        QTest::addRow("English worst, read under %s", qPrintable(r))
            << r << QStringList{u"1"_s, u"1,171.88"_s, mo, u"12.50"_s, ko} << 12700 << u"pire"_s;
    }
}

// The stored records are compared by the numbers they were written with, whatever the
// regional settings of the program reading them.
void TstDebit::recordsSousReglages()
{
    QFETCH(QString, reglages);
    QFETCH(QStringList, lus);
    QFETCH(qint32, moyenne);
    QFETCH(QString, attendu);
    // Held to the end of the function so comparerRecords runs under the reader's settings.
    const Reglages r(reglages);
    QCOMPARE(vus(comparerRecords({lus[0], lus[1], lus[2], lus[3], lus[4]}, moyenne)), attendu);
}

// Every writer and reader pair is tried with rates that land in bytes, in Ko and in grouped Mo.
void TstDebit::relusSousReglages_data()
{
    QTest::addColumn<QString>("ecriture");
    QTest::addColumn<QString>("lecture");
    QTest::addColumn<qint32>("n");
    for (const QString& w : TousReglages) {
        for (const QString& r : ReglagesLecture) {
            for (const qint32 n : {0, 1000, 12800, 60000, 1024000, 2396160, 1'199'990'000}) {
                QTest::addRow("%d written under %s, read under %s", n, qPrintable(w), qPrintable(r))
                    << w << r << n;
            }
        }
    }
}

// "12,50" Ko/s written under French settings is 12,800 bytes per second under any others.
void TstDebit::relusSousReglages()
{
    QFETCH(QString, ecriture);
    QFETCH(QString, lecture);
    QFETCH(qint32, n);
    QString unite, texte;
    {
        // The block ends the writer's settings, back to the system locale, before the reader's are
        // set.
        const Reglages r(ecriture);
        texte = Format_Vitesse(n, unite);
    }
    // As "config.ini" holds it.
    texte = platform::fromWin1252(platform::toWin1252(texte));
    const Reglages r(lecture);
    // The result must equal the rate as displayed, not n itself, since the text has lost
    // precision.
    const auto relu = octetsParSeconde(texte, unite);
    QVERIFY2(relu, qPrintable(texte));
    QCOMPARE(*relu, debitAffiche(n));
}

int main(int argc, char** argv)
{
    // Set before QCoreApplication exists so the process starts under French regional settings.
    qputenv("LC_ALL", "fr_FR.UTF-8"); // the regional settings of the users
    QCoreApplication app(argc, argv);
    TstDebit t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_debit.moc"
