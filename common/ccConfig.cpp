/*
 * Loads and saves the ping parameters as one fixed binary record: four 32-bit setting integers,
 * the two position integers, then 50 bytes of Windows-1252 text padded with spaces. Loading reads
 * only the 74-byte record. Saving rewrites that record in place inside a slot of at least 128
 * bytes and keeps the rest of the file.
 */
#include "common/ccConfig.h"

#include "common/ProgramFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "platform/Win1252.h"

#include <QFile>
#include <QtEndian>

namespace
{

// 24 bytes hold the six little-endian integers at offsets 0 to 20, and the 50-byte address follows
// at offset 24.
constexpr qsizetype kRecordSize = 74;
constexpr qsizetype kSlotSize = 128;
constexpr qsizetype kIpSize = 50;

qint32 readInt(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<qint32>(b.constData() + at);
}

void writeInt(QByteArray& b, qsizetype at, qint32 v)
{
    qToLittleEndian<qint32>(v, b.data() + at);
}

QString trimSpaces(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin) == u' ')
        ++begin;
    // Only space characters are stripped, matching the padding that saving adds; other blanks or
    // NUL bytes stay in the address.
    while (end > begin && s.at(end - 1) == u' ')
        --end;
    return s.mid(begin, end - begin);
}

} // namespace

ccConfig::ccConfig(const QString& programFolder) : m_folder(programFolder)
{
    if (!m_folder.endsWith(u'/') && !m_folder.endsWith(u'\\'))
        m_folder.append(u'/');
}

QString ccConfig::filePath() const
{
    return platform::joinPath(m_folder, programFiles::PingParameters.toString());
}

void ccConfig::LoadParams()
{
    QByteArray record;
    const QString path = filePath();
    if (platform::fileExists(path)) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            record = f.read(kRecordSize);
    }
    // A missing, unreadable or short file gives the defaults; x, y and lastIP stay.
    if (record.size() < kRecordSize) {
        tMin = 0;
        tMax = 240;
        NbPing = 200;
        Delay = 100;
        return;
    }
    tMin = readInt(record, 0);
    tMax = readInt(record, 4);
    NbPing = readInt(record, 8);
    Delay = readInt(record, 12);
    m_x = readInt(record, 16);
    m_y = readInt(record, 20);
    lastIP = trimSpaces(platform::fromWin1252(record.mid(24, kIpSize)));
}

bool ccConfig::SaveParams()
{
    const QString path = filePath();
    QByteArray ip = platform::toWin1252(lastIP).left(kIpSize);
    ip.append(QByteArray(kIpSize - ip.size(), ' '));
    // Written beside the old file and renamed over it, so a failed save leaves it whole. Bytes
    // after the record are kept, and the file never becomes shorter.
    return platform::updateFile(path, [&](const QByteArray* old) -> std::optional<QByteArray> {
        QByteArray content = old ? *old : QByteArray();
        // A new or shorter file is filled with zero bytes up to 128, so offsets 0..73 exist before
        // the writes.
        if (content.size() < kSlotSize)
            content.append(QByteArray(kSlotSize - content.size(), '\0'));
        writeInt(content, 0, tMin);
        writeInt(content, 4, tMax);
        writeInt(content, 8, NbPing);
        writeInt(content, 12, Delay);
        writeInt(content, 16, m_x);
        writeInt(content, 20, m_y);
        content.replace(24, kIpSize, ip);
        return content;
    });
}
