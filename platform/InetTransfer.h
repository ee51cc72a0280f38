#pragma once
#include <QObject>
#include <QString>

class QNetworkAccessManager;

namespace platform
{

// The transfer object behind the monitor's public-address query: a plain HTTP GET whose
// body comes back as text, a busy flag, and a way to drop the connection.
class InetTransfer : public QObject
{
    Q_OBJECT
public:
    explicit InetTransfer(QObject* parent = nullptr);
    ~InetTransfer() override;

    // Fetches the URL and returns the reply body (Windows-1252) once the transfer ends, or
    // its first maxBodySize() bytes: a longer reply is cut there and its transfer dropped.
    // Events of this thread keep running meanwhile, so calls may nest. A network error,
    // an HTTP status outside 200..299 or no answer within the request timeout gives an empty
    // text and ok = false.
    QString OpenURL(const QString& url, bool* ok = nullptr);

    // True while a request of this object is still in flight.
    bool StillExecuting() const { return m_inFlight > 0; }

    // Only "CLOSE" is known: drops the idle kept-alive connections. A transfer still in
    // flight (a nested query) is left to end on its own.
    void Execute(const QString& url, const QString& operation);

    // Upper bound of one OpenURL, in milliseconds (10 s unless set).
    void setRequestTimeout(int ms) { m_timeoutMs = ms; }

    // Most bytes of a reply that OpenURL keeps (1 KB: far above any address).
    qint64 maxBodySize() const { return m_maxBody; }

private:
    QNetworkAccessManager* m_network;
    int m_inFlight = 0;
    int m_timeoutMs = 10000;
    const qint64 m_maxBody = 1024;
};

} // namespace platform
