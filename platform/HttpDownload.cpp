#include "platform/HttpDownload.h"

#include "platform/Clock.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

namespace platform
{

namespace
{

// Kept small so a slow reader holds little of a large body in memory.
constexpr qint64 ReplyBufferSize = 512 * 1024;

struct Ending {
    DownloadObserver& observer;
    ~Ending() { observer.ended(); }
};

} // namespace

bool downloadFile(const QString& url, const QString& target, const QString& userAgent,
                  DownloadObserver& observer)
{
    Ending ending{observer};
    const QUrl address(url);
    if (!address.isValid() || (address.scheme() != u"http" && address.scheme() != u"https"))
        return false;

    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QNetworkAccessManager session;
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(DownloadStallMs);

    QPointer<QNetworkReply> reply = session.get(request);
    reply->setReadBufferSize(ReplyBufferSize);
    // Any failure drops the request; the reply goes with the session.
    auto fail = [&reply] {
        if (reply && !reply->isFinished())
            reply->abort();
        return false;
    };

    auto stalled = [] { return tickCount() + DownloadStallMs; };
    // The answer's status and headers are known once its body starts or it has ended.
    auto answered = [&reply] { return !reply || reply->isFinished() || reply->bytesAvailable() > 0; };
    observer.waitFor(stalled(), answered);
    if (!reply || !answered())
        return fail();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() == 404)
        return fail();
    if (!reply->hasRawHeader("Content-Length"))
        return fail();
    bool converted = false;
    const qint32 length = reply->rawHeader("Content-Length").trimmed().toInt(&converted);
    if (!converted || length < 0)
        return fail();
    observer.lengthKnown(length);

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return fail();

    char block[DownloadBlockSize];
    qint64 total = 0;
    for (;;) {
        if (!reply)
            return fail();
        if (reply->bytesAvailable() > 0) {
            const qint64 n = reply->read(block, sizeof block);
            if (n < 0 || file.write(block, n) != n)
                return fail();
            total += n;
            observer.received(int(n));
            observer.betweenBlocks();
            continue;
        }
        if (reply->isFinished())
            break;
        const std::uint32_t deadline = stalled();
        observer.waitFor(deadline, answered);
        if (reply && !reply->isFinished() && reply->bytesAvailable() == 0)
            return fail(); // nothing came for too long
    }
    // A connection dropped before the end of the body is an error of the reply, or a short body.
    const bool whole = reply->error() == QNetworkReply::NoError ||
                       (reply->error() >= QNetworkReply::ContentAccessDenied && total == length);
    if (!whole || total != length)
        return fail();
    return file.commit();
}

} // namespace platform
