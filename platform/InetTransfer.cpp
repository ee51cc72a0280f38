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

    // Only the first maxBodySize() bytes are kept; the transfer ends once they are in, so a
    // huge reply costs neither memory nor time.
    const qint64 limit = m_maxBody;
    reply->setReadBufferSize(limit + 1);
    QByteArray body;
    bool cut = false;
    const auto take = [reply, limit, &body, &cut] {
        body += reply->read(limit - body.size());
        if (!cut && body.size() >= limit && reply->bytesAvailable() > 0)
            cut = true;
    };
    const QMetaObject::Connection reading = connect(reply, &QNetworkReply::readyRead, this, [&, reply] {
        take();
        if (cut)
            reply->abort();
    });

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(m_timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    disconnect(reading);
    // The program's end leaves every event loop early: drop the request, so nothing waits on it.
    if (!reply->isFinished())
        reply->abort();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply (the deadline, the program's end) is closed and has nothing left to read.
    if (!cut && reply->isOpen())
        take();
    const bool good = (cut || reply->error() == QNetworkReply::NoError) && status >= 200 && status < 300;
    reply->deleteLater();
    if (ok)
        *ok = good;
    return good ? fromWin1252(body.left(limit)) : QString();
}

void InetTransfer::Execute(const QString& url, const QString& operation)
{
    Q_UNUSED(url);
    if (operation.compare(QLatin1String("CLOSE"), Qt::CaseInsensitive) == 0 && m_inFlight == 0)
        m_network->clearConnectionCache();
}

} // namespace platform
