#include "platform/InetTransfer.h"

#include "platform/Win1252.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace platform
{

InetTransfer::InetTransfer(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

InetTransfer::~InetTransfer() = default;

QString InetTransfer::OpenURL(const QString& url, bool* ok)
{
    if (ok)
        *ok = false;
    const QUrl target(url);
    if (!target.isValid() || target.scheme().isEmpty())
        return {};

    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_network->get(request);
    ++m_inFlight;
    connect(reply, &QNetworkReply::finished, this, [this] { --m_inFlight; });

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(m_timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    // The program's end leaves every event loop early: drop the request, so nothing waits on it.
    if (!reply->isFinished())
        reply->abort();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool good = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    const QByteArray body = good ? reply->readAll() : QByteArray();
    reply->deleteLater();
    if (ok)
        *ok = good;
    return good ? fromWin1252(body) : QString();
}

void InetTransfer::Execute(const QString& url, const QString& operation)
{
    Q_UNUSED(url);
    if (operation.compare(QLatin1String("CLOSE"), Qt::CaseInsensitive) == 0 && m_inFlight == 0)
        m_network->clearConnectionCache();
}

} // namespace platform
