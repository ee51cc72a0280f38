#pragma once
// What the news viewer's tests share: the web site's news page on loopback and a test main
// that prepares the browser engine as the program does.
#include "News/Programme.h"
#include "support/NginxPeer.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QtTest>

namespace newstest
{

// Where the page shows in the window, and the page's own colour, found nowhere in the skin.
inline const QRect kBrowserPlace{8, 24, 393, 281};
inline const QColor kPageColour{255, 208, 0};
inline const QString kPageText = QStringLiteral("Les nouvelles de Norvane");

// nginx serving a small coloured page at "/news/b11/" (and nothing else).
inline bool serveNewsPage(testsupport::NginxPeer& nginx)
{
    const QString folder = nginx.rootFolder() + QStringLiteral("/news/b11");
    QFile page(folder + QStringLiteral("/index.html"));
    if (!QDir().mkpath(folder) || !page.open(QIODevice::WriteOnly))
        return false;
    page.write("<!doctype html><html><head><meta charset=\"utf-8\"><title>News</title></head>"
               "<body style=\"margin:0;background:#ffd000;color:#000;font:bold 16px sans-serif\">");
    page.write(kPageText.toUtf8());
    page.write("</body></html>");
    return true;
}

// Whether a picture of the view holds the page: its colour at the middle and near the
// corners of the view's place, and something darker (the text) along its top.
inline bool showsPage(const QImage& picture, QPoint viewTopLeft)
{
    const QRect r(viewTopLeft, kBrowserPlace.size());
    for (const QPoint p : {r.center(), r.topLeft() + QPoint(2, 40), r.bottomRight() - QPoint(2, 2),
                           r.topRight() + QPoint(-2, 40), r.bottomLeft() + QPoint(2, -2)})
        if (picture.pixelColor(p) != kPageColour)
            return false;
    for (int y = r.top(); y < r.top() + 24; ++y)
        for (int x = r.left(); x < r.left() + 120; ++x)
            if (picture.pixelColor(x, y).lightness() < 80)
                return true;
    return false;
}

} // namespace newstest

// A test main whose application the browser engine can start in.
#define NORVANE_NEWS_TEST_MAIN(TestClass)                                                                    \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        ombrelPrepare();                                                                                     \
        QApplication app(argc, argv);                                                                        \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
