#include "platform/HttpDownload.h"

#include "platform/Clock.h"
#include "platform/PackedBody.h"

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
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace platform
{

namespace
{

// What the network thread may hold ahead of us once the disk falls behind: small enough that
// a slow disk holds little of a large body in memory. Until then it holds what it will: a
// limit costs a wake-up of that thread each time we read, and over TLS those make the
// transfer markedly slower.
constexpr qint64 ReplyBufferSize = 4 * 1024 * 1024;
// One read from the reply and one write to the file. Each read of a limited reply wakes the
// network thread, and each write is a system call: both are paid per chunk, not per block.
constexpr qint64 ChunkSize = 256 * 1024;
// Read from the reply but not yet written: beyond this the reply keeps the rest, and the
// network thread waits for us.
constexpr qint64 WriteQueueSize = 4 * 1024 * 1024;
// The disk starts on the body this far behind the network, so that little is left to wait
// for once the last byte has come.
constexpr qint64 WritebackStep = 8 * 1024 * 1024;

// Writes the body to the file and puts it on the disk, on a thread of its own: a write can
// wait a long time for the disk once the kernel holds many dirty pages, and so can a
// write-back request or a sync; the window must wait for none of them.
class DiskWriter
{
public:
    explicit DiskWriter(int handle) : m_handle(handle), m_thread([this] { run(); }) {}
    ~DiskWriter()
    {
        {
            const std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_more.notify_one();
        m_thread.join();
    }
    // Whether another chunk may be queued now.
    bool hasRoom() const { return m_queued < WriteQueueSize; }
    void write(QByteArray chunk)
    {
        m_queued += chunk.size();
        {
            const std::lock_guard lock(m_lock);
            m_chunks.push_back(std::move(chunk));
        }
        m_more.notify_one();
    }
    // Bytes on the file so far, in the order queued.
    qint64 stored() const { return m_stored; }
    bool failed() const { return m_failed; }
    // Waits until every byte is written and on the disk, the observer's events running meanwhile.
    bool finish(DownloadObserver& observer)
    {
        {
            const std::lock_guard lock(m_lock);
            m_finishing = true;
        }
        m_more.notify_one();
        while (!m_done)
            observer.waitFor(tickCount() + DownloadStallMs, [this] { return m_done.load(); });
        return m_synced && !m_failed;
    }

private:
    void run()
    {
        qint64 written = 0, started = 0;
        std::unique_lock lock(m_lock);
        for (;;) {
            m_more.wait(lock, [this] { return m_stop || m_finishing || !m_chunks.empty(); });
            if (m_stop)
                return;
            if (m_chunks.empty())
                break; // finishing, all written
            const QByteArray chunk = std::move(m_chunks.front());
            m_chunks.pop_front();
            lock.unlock();
            if (!m_failed && !writeAll(chunk))
                m_failed = true;
            written += chunk.size();
            m_queued -= chunk.size();
            m_stored = written;
            if (written - started >= WritebackStep) {
                // Only a start: the sync at the end still waits for every byte.
                ::sync_file_range(m_handle, started, written - started, SYNC_FILE_RANGE_WRITE);
                started = written;
            }
            wake();
            lock.lock();
        }
        lock.unlock();
        // A file system that cannot sync says so with EINVAL: the bytes are then as safe as it makes them.
        m_synced = ::fdatasync(m_handle) == 0 || errno == EINVAL;
        m_done = true;
        wake();
    }
    bool writeAll(const QByteArray& chunk)
    {
        for (qsizetype at = 0; at < chunk.size();) {
            const ssize_t n = ::write(m_handle, chunk.constData() + at, size_t(chunk.size() - at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            at += n;
        }
        return true;
    }
    // Ends the caller's wait, which sleeps until an event comes.
    void wake() { QCoreApplication::postEvent(&m_wake, new QEvent(QEvent::User)); }

    const int m_handle;
    std::mutex m_lock;
    std::condition_variable m_more;
    std::deque<QByteArray> m_chunks;
    std::atomic<qint64> m_queued = 0;
    std::atomic<qint64> m_stored = 0;
    std::atomic<bool> m_failed = false;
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
    // A server may pack the body although the file was asked for as stored: gzip and deflate
    // are unpacked, any other coding would be stored still packed, so it fails here, before
    // the target is touched.
    const std::optional<PackedBody::Coding> coding =
        PackedBody::codingOf(reply->rawHeader("Content-Encoding"));
    if (!coding)
        return fail();
    observer.lengthKnown(length);

    QSaveFile file(target);
    // The writer's thread writes to the handle itself: nothing is buffered here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail();

    DiskWriter writer(file.handle()); // ends before the file closes
    PackedBody body(*coding);
    // The bytes received are the packed ones, which the length counts: each unpacked chunk
    // queued marks how far the packed body has gone once that chunk is on the file.
    std::deque<std::pair<qint64, qint64>> marks; // (unpacked bytes queued, packed bytes behind them)
    qint64 total = 0, queued = 0, reached = 0, shown = 0;
    bool limited = false;
    // The user follows the transfer block by block as it is stored, the window's events between two blocks.
    auto show = [&] {
        for (const qint64 stored = writer.stored(); !marks.empty() && marks.front().first <= stored;
             marks.pop_front())
            reached = marks.front().second;
        while (shown < reached) {
            const int n = int(qMin<qint64>(DownloadBlockSize, reached - shown));
            observer.received(n);
            shown += n;
            observer.betweenBlocks();
        }
    };
    for (;;) {
        if (!reply || writer.failed() || body.failed())
            return fail();
        show();
        if (writer.hasRoom() && !body.needsInput()) {
            QByteArray chunk = body.pull(ChunkSize);
            if (body.failed())
                return fail();
            queued += chunk.size();
            marks.emplace_back(queued, body.consumed());
            if (!chunk.isEmpty())
                writer.write(std::move(chunk));
            continue;
        }
        if (const qint64 available = reply->bytesAvailable(); available > 0 && writer.hasRoom()) {
            // All that has come, at most a chunk at once.
            QByteArray chunk = reply->read(qMin(available, ChunkSize));
            if (chunk.isEmpty())
                return fail();
            total += chunk.size();
            body.push(std::move(chunk));
            continue;
        }
        if (!limited && !writer.hasRoom()) {
            reply->setReadBufferSize(ReplyBufferSize);
            limited = true;
        }
        if (reply->isFinished() && reply->bytesAvailable() == 0 && body.needsInput())
            break;
        // More of the body, or the writer's progress.
        auto moved = [&] {
            return !reply || writer.failed() || (!marks.empty() && marks.front().first <= writer.stored()) ||
                   (writer.hasRoom() && (reply->isFinished() || reply->bytesAvailable() > 0));
        };
        observer.waitFor(stalled(), moved);
        if (!moved())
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
    // The packed bytes are the ones the length counts; the unpacked ones must end where the
    // stream does, its own check passed.
    if (!whole || total != length || !body.complete())
        return fail();
    // The body replaces the target only once it is safe on the disk.
    if (!writer.finish(observer))
        return fail();
    show();
    return file.commit();
}

} // namespace platform
