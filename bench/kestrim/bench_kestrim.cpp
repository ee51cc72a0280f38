// kestrim's download engine and curl fetch the same file from nginx on loopback, in the
// same run: (a) at a few rates set by nginx's limit_rate, side by side, comparing the
// averages; (b) unthrottled, one after the other, comparing the throughputs.
#include "Down/Debit.h"
#include "Down/Frmbug.h"
#include "Down/FrmDownload.h"
#include "Down/FrmResult.h"
#include "platform/ProfileString.h"
#include "platform/TcpClient.h"
#include "support/NginxPeer.h"
#include "support/TempProgramFolder.h"
#include "ui/ComboBox.h"
#include "ui/Events.h"
#include "ui/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace
{

// The two figures come from different clocks: moyenne from the engine's own record, and debit
// timed here. ok is true only when the result form came up and the last byte was seen.
struct Mesure {
    double moyenne = 0; // what kestrim shows and records, in bytes per second
    double debit = 0;   // bytes over the time from the start click to the last byte written
    bool ok = false;
};

bool creerFichier(const QString& chemin, qint64 taille)
{
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // A fixed seed writes the same bytes on every run; each 1 MiB block is refilled, and only the
    // last write can be partial, so 15,728,640 bytes make exactly 15 blocks.
    QRandomGenerator gen(11);
    QByteArray bloc(1 << 20, Qt::Uninitialized);
    for (qint64 reste = taille; reste > 0;) {
        // fillRange counts 32-bit words: 1,048,576 bytes are 262,144 of them.
        gen.fillRange(reinterpret_cast<quint32*>(bloc.data()), bloc.size() / 4);
        const qint64 n = qMin<qint64>(reste, bloc.size());
        if (f.write(bloc.constData(), n) != n)
            return false;
        reste -= n;
    }
    return true;
}

// Starts curl without waiting, so it runs alongside whatever follows; -w prints the speed and the
// size to standard output. The caller hands the process to finirCurl, which deletes it.
QProcess* lancerCurl(const QString& url, const QString& sortie)
{
    auto* p = new QProcess;
    p->start(u"curl"_s, {u"-s"_s, u"-o"_s, sortie, u"-w"_s, u"%{speed_download} %{size_download}"_s, url});
    return p;
}

std::optional<double> finirCurl(QProcess* p)
{
    ui::waitUntil([p] { return p->state() == QProcess::NotRunning; });
    const QList<QByteArray> champs = p->readAllStandardOutput().split(' ');
    delete p;
    bool ok = false;
    // Only the first field, the speed in bytes per second, is read; empty or unparsable output
    // gives nothing.
    const double v = champs.value(0).toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

Mesure mesurerKestrim(quint16 port, qint64 taille)
{
    Mesure m;
    testsupport::TempProgramFolder dossier;
    // A throwaway program folder whose config.ini turns help off, and an environment variable that
    // sends the engine to the local nginx.
    dossier.writeFile(u"Norvane.exe"_s, "x");
    const QString ini = dossier.filePath(u"config.ini"_s);
    platform::writePrivateProfileString(u"Download"_s, u"Help"_s, u"0"_s, ini);
    qputenv("NORVANE_DL_HOST", "127.0.0.1:" + QByteArray::number(port));
    ui::MessageBoxSeam boites;

    FrmDownload* f = ui::form<FrmDownload>();
    f->show();
    f->TxtConnect->setText(u"ADSL 8192 K"_s);
    QElapsedTimer chrono;
    qint64 fin = -1;
    // Connected after the engine's own handler: sees each block once it is written.
    QObject::connect(f->test->Winsock, &platform::TcpClient::dataArrival, f, [&] {
        // Recorded once, at the first block after the header whose write position, less one,
        // reaches the file size.
        if (fin < 0 && f->test->EnteteRecue && qint64(f->test->PositionEcriture) - 1 >= taille)
            fin = chrono.nsecsElapsed();
    });
    // Started just before the click, so debit includes connecting and the request, not only the
    // transfer.
    chrono.start();
    f->CmdTelecharger_Click();
    ui::waitUntil([] { return ui::isLoaded<FrmResult>() || ui::isLoaded<Frmbug>(); });
    QString moy, unite;
    // The engine's recorded average and its unit, turned into bytes per second; text that cannot
    // be read gives 0.
    platform::getPrivateProfileString(u"Download"_s, u"DLmoy"_s, {}, moy, 400, ini);
    platform::getPrivateProfileString(u"Download"_s, u"Unit1"_s, {}, unite, 400, ini);
    m.ok = ui::isLoaded<FrmResult>() && fin > 0;
    m.moyenne = octetsParSeconde(moy, unite).value_or(0);
    // Example: 1,000,000,000 bytes in 2,000,000,000 ns give 500,000,000 B/s.
    m.debit = fin > 0 ? double(taille) / (double(fin) / 1e9) : 0;
    // Every form is unloaded, whichever came up.
    ui::unloadForm<FrmResult>();
    ui::unloadForm<Frmbug>();
    ui::unloadForm<FrmDownload>();
    ui::doEvents();
    return m;
}

// The middle value; the mean of the two middle ones for an even count.
double mediane(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype m = v.size() / 2;
    // {3, 1, 2} gives 2; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

void viderCache()
{
    QProcess::execute(u"sync"_s, {});
}

qint64 octetsNginx(const QString& debit)
{
    // nginx sizes: "k" and "m" are 1024 and 1024 * 1024.
    const QChar u = debit.back().toLower();
    // "256k" gives 256 × 1024 = 262,144, "1m" gives 1,048,576, and "500" stays 500.
    const qint64 n = debit.chopped(u.isLetter() ? 1 : 0).toLongLong();
    return u == u'k' ? n * 1024 : u == u'm' ? n * 1024 * 1024 : n;
}

} // namespace

int main(int argc, char** argv)
{
    // Set only when the environment has none, so a caller can point elsewhere.
    if (qEnvironmentVariableIsEmpty("NORVANE_SOURCE_DIR"))
        qputenv("NORVANE_SOURCE_DIR", NORVANE_BENCH_SOURCE_DIR); // the shipped config.ini
    // offscreen lets the forms run without a display unless another platform is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption(
        {u"rates"_s, u"nginx limit_rate values, comma-separated"_s, u"list"_s, u"256k,1m,4m"_s});
    options.addOption({u"seconds"_s, u"length of each throttled download"_s, u"s"_s, u"60"_s});
    options.addOption({u"size-mb"_s, u"size of the unthrottled file in MB"_s, u"n"_s, u"1000"_s});
    options.addOption({u"rounds"_s, u"unthrottled rounds; each side's median counts"_s, u"n"_s, u"3"_s});
    options.process(app);
    const int secondes = options.value(u"seconds"_s).toInt();
    int echecs = 0;

    std::printf("(a) throttled by nginx limit_rate, kestrim and curl side by side, %d s each\n", secondes);
    std::printf("%-10s %14s %14s %9s\n", "rate", "curl B/s", "kestrim B/s", "diff");
    for (const QString& debit : options.value(u"rates"_s).split(u',', Qt::SkipEmptyParts)) {
        testsupport::NginxPeer nginx;
        // Sized to last about `seconds` at the limit: 256k for 60 s is 15,728,640 bytes.
        const qint64 taille = octetsNginx(debit) * secondes;
        if (!creerFichier(nginx.rootFolder() + u"/8192.rnd"_s, taille))
            return 2;
        nginx.addServerConfig(u"    limit_rate %1;"_s.arg(debit));
        if (!nginx.start()) {
            std::fprintf(stderr, "%s\n", qPrintable(nginx.log()));
            return 2;
        }
        QTemporaryDir sortie;
        // curl starts first and runs during the engine's measurement, each on its own connection
        // under the same limit.
        QProcess* curl = lancerCurl(nginx.url(u"/8192.rnd"_s), sortie.filePath(u"curl.out"_s));
        const Mesure k = mesurerKestrim(nginx.port(), taille);
        const auto c = finirCurl(curl);
        // A percentage of curl's figure: 265,000 against 262,144 gives +1.09%, within the 2% that
        // passes; a missing curl figure gives 0 and counts as a failure.
        const double ecart = (c && *c > 0) ? 100.0 * (k.moyenne - *c) / *c : 0;
        const bool bon = k.ok && c && qAbs(ecart) <= 2.0;
        echecs += !bon;
        std::printf("%-10s %14.0f %14.0f %+8.2f%% %s\n", qPrintable(debit), c.value_or(0), k.moyenne, ecart,
                    bon ? "ok" : "OUT OF 2%");
    }

    // Decimal megabytes: the default 1000 is 1,000,000,000 bytes.
    const qint64 taille = options.value(u"size-mb"_s).toLongLong() * 1'000'000;
    const int tours = qMax(1, options.value(u"rounds"_s).toInt());
    std::printf("\n(b) unthrottled on loopback, %lld bytes, one after the other, median of %d\n", taille,
                tours);
    testsupport::NginxPeer nginx;
    nginx.addServerConfig(u"    sendfile on;"_s);
    // Setup failures end with 2, apart from the 1 of a failed comparison.
    if (!creerFichier(nginx.rootFolder() + u"/8192.rnd"_s, taille) || !nginx.start())
        return 2;
    QList<double> curl, kestrim, moyennes;
    int ratees = 0;
    for (int i = 0; i < tours; ++i) {
        // Both save the file; dirty pages of the previous run must not slow the next one.
        QTemporaryDir sortie;
        viderCache();
        // Here curl finishes before the engine starts, and its file is removed before the engine
        // writes its own.
        const auto c = finirCurl(lancerCurl(nginx.url(u"/8192.rnd"_s), sortie.filePath(u"curl.out"_s)));
        QFile::remove(sortie.filePath(u"curl.out"_s));
        viderCache();
        const Mesure k = mesurerKestrim(nginx.port(), taille);
        std::printf("  round %d: curl %.0f B/s, kestrim %.0f B/s%s\n", i + 1, c.value_or(0), k.debit,
                    k.ok ? "" : " (failed)");
        curl << c.value_or(0);
        // A failed round counts as nothing rather than dropping out of the median.
        kestrim << (k.ok ? k.debit : 0);
        moyennes << (k.ok ? k.moyenne : 0);
        ratees += !k.ok;
    }
    const double medCurl = mediane(curl);
    const double medK = mediane(kestrim);
    // Example: medians of 400,000,000 and 900,000,000 B/s give 0.44, below the half that passes.
    const double part = medCurl > 0 ? medK / medCurl : 0;
    const bool bon = ratees == 0 && part >= 0.5;
    echecs += !bon;
    std::printf(
        "curl      %14.0f B/s\nkestrim   %14.0f B/s (%.0f%% of curl) %s; its shown average %.0f B/s\n",
        medCurl, medK, 100 * part,
        bon      ? "ok"
        : ratees ? "FAILED ROUNDS"
                 : "BELOW HALF",
        mediane(moyennes));
    // 1 if any throttled rate or the unthrottled part failed.
    return echecs == 0 ? 0 : 1;
}
