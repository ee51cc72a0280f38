#pragma once
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>

namespace platform
{

// What the caller of downloadFile sees of a transfer: the length once it is known, each
// block once it is stored, and the waits, which run the caller's window events.
class DownloadObserver
{
public:
    virtual ~DownloadObserver() = default;
    // The Content-Length, converted, before the first block: the bytes received count against
    // it, packed ones where the body comes packed.
    virtual void lengthKnown(qint32 length) { Q_UNUSED(length); }
    // A block of `bytes` bytes was received and what it holds stored.
    virtual void received(int bytes) { Q_UNUSED(bytes); }
    // The transfer ended, well or not.
    virtual void ended() {}
    // Runs events, sleeping between them, until `ready` is true or the tick deadline passes.
    virtual void waitFor(std::uint32_t deadlineTick, const std::function<bool()>& ready) = 0;
    // Runs pending events once, between two blocks.
    virtual void betweenBlocks() {}
};

// The unit in which the caller sees the body arrive: one received() and one betweenBlocks() each.
constexpr int DownloadBlockSize = 2048;
// A transfer that receives nothing for this long fails.
constexpr int DownloadStallMs = 60000;

// Fetches url (http or https) with the user agent given, through the system's proxy settings,
// never from a cache, following redirects, and stores its body at target. Status 404, a
// reply without a status or without Content-Length, and a body shorter than its length fail.
// The file is asked for as stored; a body packed all the same with gzip or deflate is stored
// unpacked once its packed bytes match the length and its stream's own check passes, and a
// body packed any other way fails.
// The body is written beside the target and moved over it only once whole: on failure the
// target stays as it was and no partial body is left anywhere.
bool downloadFile(const QString& url, const QString& target, const QString& userAgent,
                  DownloadObserver& observer);

} // namespace platform
