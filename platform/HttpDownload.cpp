#include "platform/HttpDownload.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace platform
{

namespace
{

// What the network thread may hold ahead of us: enough to keep it reading while we write,
// small enough that a slow disk holds little of a large body in memory.
constexpr qint64 ReplyBufferSize = 4 * 1024 * 1024;
// One read from the reply and one write to the file. Each read of a limited reply wakes the
// network thread, and each write is a system call: both are paid per chunk, not per block.
constexpr qint64 ChunkSize = 256 * 1024;
// The disk starts on the body this far behind the network, so that little is left to wait
// for once the last byte has come.
constexpr qint64 WritebackStep = 8 * 1024 * 1024;

// Puts the file's bytes on the disk behind the transfer, on a thread of its own: a busy disk
// can hold a write-back request or a sync for a long time, and the window must not wait.
class DiskFlusher
{
public:
    explicit DiskFlusher(int handle) : m_handle(handle), m_thread([this] { run(); }) {}
    ~DiskFlusher()
    {
        {
            const std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_more.notify_one();
        m_thread.join();
    }
    // The file now holds `total` bytes.
    void written(qint64 total)
    {
        {
            const std::lock_guard lock(m_lock);
            m_written = total;
            if (total - m_announced < WritebackStep)
                return;
            m_announced = total;
            m_due = true;
        }
        m_more.notify_one();
    }
    // Waits until every byte is on the disk, the observer's events running meanwhile.
    bool finish(DownloadObserver& observer)
    {
        {
            const std::lock_guard lock(m_lock);
            m_finishing = true;
        }
        m_more.notify_one();
        while (!m_done)
            observer.waitFor(tickCount() + DownloadStallMs, [this] { return m_done.load(); });
        return m_synced;
    }

private:
    void run()
    {
        qint64 started = 0;
        std::unique_lock lock(m_lock);
        for (;;) {
            m_more.wait(lock, [this] { return m_stop || m_finishing || m_due; });
            if (m_stop)
                return;
            if (m_finishing)
                break;
            m_due = false;
            const qint64 upTo = m_written;
            lock.unlock();
            // Only a start: the sync at the end still waits for every byte.
            ::sync_file_range(m_handle, started, upTo - started, SYNC_FILE_RANGE_WRITE);
            started = upTo;
            lock.lock();
        }
        lock.unlock();
        // A file system that cannot sync says so with EINVAL: the bytes are then as safe as it makes them.
        m_synced = ::fdatasync(m_handle) == 0 || errno == EINVAL;
        m_done = true;
        // Ends the caller's wait, which sleeps until an event comes.
        QCoreApplication::postEvent(&m_wake, new QEvent(QEvent::User));
    }

    const int m_handle;
    std::mutex m_lock;
    std::condition_variable m_more;
    qint64 m_written = 0;
    qint64 m_announced = 0;
    bool m_due = false;
    bool m_finishing = false;
    bool m_stop = false;
    bool m_synced = false;
    std::atomic<bool> m_done = false;
    QObject m_wake;
    std::thread m_thread; // last: it starts once the members above exist
};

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
    // The file as the server stores it: left alone, the request would invite a compressed
    // body, whose length is not the one announced, or that comes with no length at all.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects stay on http or https, and never go from https down to http.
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
    // After a redirect the reply may still hold the first answer's headers, joined by commas
    // before the final answer's own: the length of the body that comes is the last one.
    const qint32 length =
        reply->rawHeader("Content-Length").split(',').constLast().trimmed().toInt(&converted);
    if (!converted || length < 0)
        return fail();
    observer.lengthKnown(length);

    QSaveFile file(target);
    // Chunks go to the file as they are: a second buffer would only copy them once more.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail();

    const std::unique_ptr<char[]> chunk(new char[ChunkSize]);
    DiskFlusher flusher(file.handle()); // ends before the file closes
    qint64 total = 0;
    for (;;) {
        if (!reply)
            return fail();
        if (const qint64 available = reply->bytesAvailable(); available > 0) {
            // All that has come, at most a chunk at once; it is stored before it is shown.
            const qint64 n = reply->read(chunk.get(), qMin(available, ChunkSize));
            if (n < 0 || file.write(chunk.get(), n) != n)
                return fail();
            total += n;
            flusher.written(total);
            // The user follows the transfer block by block, the window's events between two blocks.
            for (qint64 shown = 0; shown < n; shown += DownloadBlockSize) {
                observer.received(int(qMin<qint64>(DownloadBlockSize, n - shown)));
                observer.betweenBlocks();
            }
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
    // An error status still gives a whole body to store; any other error, such as a redirect
    // that was refused, leaves only the redirect's own body, which is no file.
    const QNetworkReply::NetworkError error = reply->error();
    const bool statusError =
        (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    const bool whole = error == QNetworkReply::NoError || (statusError && total == length);
    if (!whole || total != length)
        return fail();
    // The body replaces the target only once it is safe on the disk.
    if (!flusher.finish(observer))
        return fail();
    return file.commit();
}

} // namespace platform
