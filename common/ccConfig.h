#pragma once
#include <QString>

// The monitor's ping parameters, kept in "pc.dat": a 74-byte little-endian record at the
// start of a 128-byte slot.
class ccConfig
{
public:
    explicit ccConfig(const QString& programFolder);

    qint32 tMin = 0;
    qint32 tMax = 0;
    qint32 NbPing = 0;
    qint32 Delay = 0;
    QString lastIP;

    qint32 x() const { return m_x; }
    void setX(qint32 v) { m_x = v; }
    qint32 y() const { return m_y; }
    void setY(qint32 v) { m_y = v; }

    // Fills the fields from "pc.dat", or sets the defaults 0, 240, 200, 100.
    void LoadParams();
    // Writes the fields to "pc.dat". A failed save leaves the previous file whole and
    // returns false.
    bool SaveParams();

    QString filePath() const;

private:
    QString m_folder; // with a trailing separator
    qint32 m_x = 0;
    qint32 m_y = 0;
};
