// The updater's downloader beside curl: throughput and the window's event gaps.
#include "support/NginxPeer.h"
#include "Update/Fenetre.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const qint64 taille = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 200) * 1024 * 1024;
    const int essais = qMax(1, argc > 2 ? QByteArray(argv[2]).toInt() : 5);
    testsupport::NginxPeer nginx;
    {
        QFile f(nginx.rootFolder() + u"/gros.bin"_s);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(taille))
            return 1;
    }
    if (!nginx.start()) {
        std::fprintf(stderr, "nginx: %s\n", qPrintable(nginx.log()));
        return 1;
    }
    const QString url = nginx.url(u"/gros.bin"_s);
    QTemporaryDir dossier;
    const QString cible = dossier.filePath(u"gros.bin"_s);
    Fenêtre fenetre; // never loaded: only its downloader and progress bar are used

    // A first fetch, not counted, so that the first timed one does not pay for nginx's first reads.
    if (QProcess::execute(u"curl"_s, {u"-s"_s, u"-o"_s, u"/dev/null"_s, url}) != 0)
        return 2;

    // Medians: the machine may be shared, and one quiet or busy moment says little.
    std::vector<double> curls, norvanes, rapports;
    qint64 pirePause = 0;
    for (int essai = 0; essai < essais; ++essai) {
        QElapsedTimer t;
        t.start();
        const int rc = QProcess::execute(u"curl"_s, {u"-s"_s, u"-o"_s, cible, url});
        const double curl = taille / 1048576.0 / (t.nsecsElapsed() / 1e9);
        if (rc != 0 || QFileInfo(cible).size() != taille)
            return 2;
        QFile::remove(cible);

        // Longest stretch without a window event while `travail` runs, the last one included.
        auto pauseMax = [](const std::function<void()>& travail) {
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
        };
        bool ok = false;
        t.restart();
        const qint64 pause = pauseMax([&] { ok = fenetre.TéléchargeFichier(url, cible); });
        const qint64 duree = t.elapsed();
        const double norvane = taille / 1048576.0 / (t.nsecsElapsed() / 1e9);
        // The same timer in an idle loop for as long: what the machine's other load alone costs.
        const qint64 pauseAuRepos = pauseMax([duree] {
            QEventLoop boucle;
            QTimer::singleShot(duree, &boucle, &QEventLoop::quit);
            boucle.exec();
        });
        if (!ok || QFileInfo(cible).size() != taille)
            return 3;
        QFile::remove(cible);
        std::printf("run %d: curl %.0f MiB/s, updater %.0f MiB/s (%.2f x), "
                    "longest event gap %lld ms (idle loop: %lld ms)\n",
                    essai + 1, curl, norvane, norvane / curl, pause, pauseAuRepos);
        curls.push_back(curl);
        norvanes.push_back(norvane);
        rapports.push_back(norvane / curl);
        pirePause = qMax(pirePause, pause);
    }
    auto mediane = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const double rapport = mediane(rapports);
    std::printf("median of %d: curl %.0f MiB/s, updater %.0f MiB/s, %.2f x curl run by run (target 0.8); "
                "longest gap %lld ms (target < 50)\n",
                essais, mediane(curls), mediane(norvanes), rapport, pirePause);
    return rapport >= 0.8 && pirePause < 50 ? 0 : 4;
}
