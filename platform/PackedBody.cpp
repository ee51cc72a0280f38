#include "platform/PackedBody.h"

#include <QList>

#include <climits>
#include <utility>

#define ZLIB_CONST
#include <zlib.h>

namespace platform
{

struct PackedBody::Stream {
    z_stream z{};
    bool open = false;
    ~Stream()
    {
        if (open)
            inflateEnd(&z);
    }
};

std::optional<PackedBody::Coding> PackedBody::codingOf(const QByteArray& contentEncoding)
{
    QList<QByteArray> names;
    for (const QByteArray& part : contentEncoding.split(',')) {
        const QByteArray name = part.trimmed().toLower();
        if (!name.isEmpty() && name != "identity")
            names << name;
    }
    if (names.isEmpty())
        return Coding::Identity;
    // Codings applied one over another are rare enough to refuse: a wrong guess at their
    // order would store bytes still packed.
    if (names.size() > 1)
        return std::nullopt;
    if (names.front() == "gzip" || names.front() == "x-gzip")
        return Coding::Gzip;
    if (names.front() == "deflate")
        return Coding::Deflate;
    return std::nullopt;
}

PackedBody::PackedBody(Coding coding) : m_coding(coding), m_stream(std::make_unique<Stream>()) {}

PackedBody::~PackedBody() = default;

void PackedBody::push(QByteArray packed)
{
    if (m_taken < m_input.size())
        m_input = m_input.mid(m_taken) + packed;
    else
        m_input = std::move(packed);
    m_taken = 0;
}

bool PackedBody::needsInput() const
{
    const qint64 left = m_input.size() - m_taken;
    // The first two bytes of a deflate body tell whether it is wrapped: until both are here,
    // nothing can start.
    if (m_coding == Coding::Deflate && !m_started)
        return left < 2;
    return left <= 0;
}

QByteArray PackedBody::pull(qint64 max)
{
    if (m_failed || max <= 0 || needsInput())
        return {};
    if (m_coding == Coding::Identity) {
        const qint64 n = qMin(max, m_input.size() - m_taken);
        QByteArray out =
            m_taken == 0 && n == m_input.size() ? std::exchange(m_input, {}) : m_input.mid(m_taken, n);
        m_taken += n;
        m_consumed += n;
        if (m_taken >= m_input.size()) {
            m_input.clear();
            m_taken = 0;
        }
        return out;
    }
    if (!m_started && !startInflate()) {
        m_failed = true;
        return {};
    }
    return inflateSome(max);
}

bool PackedBody::startInflate()
{
    int windowBits = 16 + MAX_WBITS; // gzip's header and its CRC-32 and length trailer
    if (m_coding == Coding::Deflate) {
        // "deflate" is meant to be a zlib stream, with its Adler-32; some servers send the raw
        // one. A zlib header is a deflate method with a window of at most 32 KB, and a check
        // that makes both bytes a multiple of 31.
        const auto cmf = uchar(m_input.at(m_taken)), flg = uchar(m_input.at(m_taken + 1));
        const bool wrapped = (cmf & 0x0f) == Z_DEFLATED && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
        windowBits = wrapped ? MAX_WBITS : -MAX_WBITS;
    }
    m_started = true;
    m_stream->open = inflateInit2(&m_stream->z, windowBits) == Z_OK;
    return m_stream->open;
}

QByteArray PackedBody::inflateSome(qint64 max)
{
    z_stream& z = m_stream->z;
    QByteArray out(max, Qt::Uninitialized);
    qint64 produced = 0;
    while (produced < max && m_taken < m_input.size()) {
        if (m_ended) {
            // Members of a gzip file follow one another, each with its own check; anything
            // after the end of a deflate stream is no part of it.
            if (m_coding != Coding::Gzip || inflateReset(&z) != Z_OK) {
                m_failed = true;
                return {};
            }
            m_ended = false;
        }
        z.next_in = reinterpret_cast<const Bytef*>(m_input.constData() + m_taken);
        z.avail_in = uInt(qMin<qint64>(m_input.size() - m_taken, UINT_MAX));
        z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        z.avail_out = uInt(qMin<qint64>(max - produced, UINT_MAX));
        const uInt inBefore = z.avail_in, outBefore = z.avail_out;
        const int result = inflate(&z, Z_NO_FLUSH);
        m_taken += inBefore - z.avail_in;
        m_consumed += inBefore - z.avail_in;
        produced += outBefore - z.avail_out;
        if (result == Z_STREAM_END) {
            m_ended = true; // the trailer's check passed
        } else if (result != Z_OK) {
            // With input and room both given, Z_BUF_ERROR cannot come either.
            m_failed = true;
            return {};
        }
    }
    out.resize(produced);
    if (m_taken >= m_input.size()) {
        m_input.clear();
        m_taken = 0;
    }
    return out;
}

bool PackedBody::complete() const
{
    if (m_failed || m_taken < m_input.size())
        return false;
    return m_coding == Coding::Identity || m_ended;
}

} // namespace platform
