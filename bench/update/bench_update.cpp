// The updater's downloader beside curl, over http and https: throughput and the window's
// event gaps.
#include "support/NginxPeer.h"
#include "Update/Fenetre.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

double mediane(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Longest stretch without a window event while `travail` runs, the last one included.
qint64 pauseMax(const std::function<void()>& travail)
{
    qint64 dernier = 0, pause = 0;
    QElapsedTimer horloge;
    QTimer tic;
    QObject::connect(&tic, &QTimer::timeout, &tic, [&] {
        const qint64 n = horloge.elapsed();
        pause = qMax(pause, n - dernier);
        dernier = n;
    });
    tic.start(1);
    horloge.start();
    travail();
    return qMax(pause, horloge.elapsed() - dernier);
}

struct TempsCurl {
    double transfert = -1; // its request to its last write, its start left out as the updater's is
    double total = -1;     // then the sync that the updater also waits for: the body on the disk
};

TempsCurl tempsCurl(const QString& url, const QString& cible, const QStringList& options)
{
    QProcess curl;
    curl.start(u"curl"_s, options + QStringList{u"-s"_s, u"-o"_s, cible, u"-w"_s, u"%{time_total}"_s, url});
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0)
        return {};
    bool ok = false;
    const double transfert = curl.readAllStandardOutput().trimmed().toDouble(&ok);
    QFile fichier(cible);
    if (!ok || !fichier.open(QIODevice::ReadWrite))
        return {};
    QElapsedTimer t;
    t.start();
    if (::fdatasync(fichier.handle()) != 0)
        return {};
    return {transfert, transfert + t.nsecsElapsed() / 1e9};
}

// Runs both downloads `essais` times, prints each run and the medians; true when the targets are met.
bool mesure(const char* nom, const QString& url, const QStringList& optionsCurl, qint64 taille, int essais,
            Fenêtre& fenetre, const QString& cible)
{
    // A first fetch of each, not counted: nginx's first reads and the first TLS session cost more.
    QFile::remove(cible);
    tempsCurl(url, cible, optionsCurl);
    QFile::remove(cible);
    fenetre.TéléchargeFichier(url, cible);
    QFile::remove(cible);

    // Medians: the machine may be shared, and one quiet or busy moment says little.
    std::vector<double> curls, curlsSansSync, updaters, rapports, pauses;
    qint64 pirePause = 0;
    for (int essai = 0; essai < essais; ++essai) {
        const TempsCurl secondes = tempsCurl(url, cible, optionsCurl);
        if (secondes.total <= 0 || QFileInfo(cible).size() != taille) {
            std::fprintf(stderr, "%s: curl failed\n", nom);
            std::exit(2);
        }
        const double curl = taille / 1048576.0 / secondes.total;
        const double curlSansSync = taille / 1048576.0 / secondes.transfert;
        QFile::remove(cible);

        bool ok = false;
        QElapsedTimer t;
        t.start();
        const qint64 pause = pauseMax([&] { ok = fenetre.TéléchargeFichier(url, cible); });
        const qint64 duree = t.elapsed();
        const double updater = taille / 1048576.0 / (t.nsecsElapsed() / 1e9);
        // The same timer in an idle loop for as long: what the machine's other load alone costs.
        const qint64 pauseAuRepos = pauseMax([duree] {
            QEventLoop boucle;
            QTimer::singleShot(duree, &boucle, &QEventLoop::quit);
            boucle.exec();
        });
        if (!ok || QFileInfo(cible).size() != taille) {
            std::fprintf(stderr, "%s: the updater's download failed\n", nom);
            std::exit(3);
        }
        QFile::remove(cible);
        std::printf("%s run %d: curl %.0f MiB/s (%.0f before its sync), updater %.0f MiB/s (%.2f x), "
                    "longest event gap %lld ms (idle loop: %lld ms)\n",
                    nom, essai + 1, curl, curlSansSync, updater, updater / curl, pause, pauseAuRepos);
        curls.push_back(curl);
        curlsSansSync.push_back(curlSansSync);
        updaters.push_back(updater);
        rapports.push_back(updater / curl);
        pauses.push_back(double(pause));
        pirePause = qMax(pirePause, pause);
    }
    const double rapport = mediane(rapports);
    std::printf("%s, median of %d: curl %.0f MiB/s (%.0f before its sync), updater %.0f MiB/s, "
                "%.2f x curl run by run (target 0.8); longest event gap median %.0f ms, worst %lld ms "
                "(target < 50)\n",
                nom, essais, mediane(curls), mediane(curlsSansSync), mediane(updaters), rapport,
                mediane(pauses), pirePause);
    return rapport >= 0.8 && pirePause < 50;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const qint64 taille = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 200) * 1024 * 1024;
    const int essais = qMax(1, argc > 2 ? QByteArray(argv[2]).toInt() : 5);
    const QString schemas = argc > 3 ? QString::fromLocal8Bit(argv[3]) : u"http,https,h2"_s;

    // The same file from three servers: over http, and over https with a certificate of its
    // own that only this process and its curl trust, one server offering HTTP/1.1 only and
    // one offering HTTP/2 too, as many do.
    testsupport::NginxPeer nginx;
    testsupport::NginxPeer nginxTls(nginx.rootFolder());
    testsupport::NginxPeer nginxH2(nginx.rootFolder());
    {
        QFile f(nginx.rootFolder() + u"/gros.bin"_s);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(taille))
            return 1;
    }
    if (!nginxTls.useTls(false) || !nginxH2.useTls(true) || !nginx.start() || !nginxTls.start() ||
        !nginxH2.start()) {
        std::fprintf(stderr, "nginx: %s\n%s\n%s\n", qPrintable(nginx.log()), qPrintable(nginxTls.log()),
                     qPrintable(nginxH2.log()));
        return 1;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(nginxTls.certificateFile()));
    tls.addCaCertificates(QSslCertificate::fromPath(nginxH2.certificateFile()));
    QSslConfiguration::setDefaultConfiguration(tls);

    QTemporaryDir dossier;
    const QString cible = dossier.filePath(u"gros.bin"_s);
    Fenêtre fenetre; // never loaded: only its downloader and progress bar are used
    bool atteint = true;
    const QStringList choix = schemas.split(u',');
    if (choix.contains(u"http"_s))
        atteint &= mesure("http", nginx.url(u"/gros.bin"_s), {}, taille, essais, fenetre, cible);
    if (choix.contains(u"https"_s))
        atteint &= mesure("https", nginxTls.url(u"/gros.bin"_s), {u"--cacert"_s, nginxTls.certificateFile()},
                          taille, essais, fenetre, cible);
    if (choix.contains(u"h2"_s))
        atteint &= mesure("https h2", nginxH2.url(u"/gros.bin"_s), {u"--cacert"_s, nginxH2.certificateFile()},
                          taille, essais, fenetre, cible);
    return atteint ? 0 : 4;
}
