#pragma once
#include <QObject>
#include <QTimer>

namespace ui
{

// A window timer: Interval in milliseconds, Enabled, and the Timer event (Tick). An interval of 0
// stops it. Setting Enabled or Interval starts the count again. A tick does not come again
// while the handler of the previous one is still running.
class Timer : public QObject
{
    Q_OBJECT

public:
    explicit Timer(QObject* parent = nullptr, int interval = 0, bool enabled = false);

    int interval() const { return m_interval; }
    void setInterval(int ms);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);

signals:
    void Tick();

private:
    void restart();
    void fire();

    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = false;
    bool m_running = false;
};

} // namespace ui
