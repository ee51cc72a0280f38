#pragma once
#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace platform
{

// The body of an HTTP reply as its Content-Encoding packed it, unpacked piece by piece: packed
// bytes go in as they come, unpacked bytes come out at most so many at once, so that a body
// that unpacks to far more than it weighs never sits whole in memory.
class PackedBody
{
public:
    enum class Coding { Identity, Gzip, Deflate };

    // The coding a Content-Encoding header names ("identity" or nothing, "gzip", "deflate");
    // none for any other, or for several at once.
    static std::optional<Coding> codingOf(const QByteArray& contentEncoding);

    explicit PackedBody(Coding coding);
    ~PackedBody();
    PackedBody(const PackedBody&) = delete;
    PackedBody& operator=(const PackedBody&) = delete;

    // Packed bytes, once all given before have been unpacked.
    void push(QByteArray packed);
    // Whether all packed bytes given so far have been unpacked.
    bool needsInput() const;
    // Up to `max` unpacked bytes, maybe none; none at all once failed.
    QByteArray pull(qint64 max);
    // A stream that is not what its coding says, fails its own check, or goes on after its end.
    bool failed() const { return m_failed; }
    // Once the last byte has been pushed and pulled: the stream ended there, its check passed.
    bool complete() const;
    // Packed bytes unpacked so far.
    qint64 consumed() const { return m_consumed; }

private:
    bool startInflate();
    QByteArray inflateSome(qint64 max);

    struct Stream;
    const Coding m_coding;
    std::unique_ptr<Stream> m_stream;
    QByteArray m_input; // pushed, not yet unpacked
    qint64 m_taken = 0; // of m_input
    qint64 m_consumed = 0;
    bool m_started = false;
    bool m_ended = false; // the last stream met its end and its check
    bool m_failed = false;
};

} // namespace platform
