#pragma once
// A whole file's bytes, read or written in one call.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport
{

// `whenMissing` comes back when the file cannot be read: a marker no real content matches lets a
// test tell a missing file from an empty one.
inline QByteArray readBytes(const QString& path, const QByteArray& whenMissing = QByteArray())
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : whenMissing;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace testsupport
