/*
 * Drives a precise QTimer from the interval and the enabled flag; every setter calls restart, so
 * the count starts again. fire drops a timeout that arrives while a Tick handler still runs.
 */
#include "ui/Timer.h"

#include <QPointer>

namespace ui
{

Timer::Timer(QObject* parent, int interval, bool enabled)
    : QObject(parent), m_interval(interval), m_enabled(enabled)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::fire);
    restart();
}

void Timer::setInterval(int ms)
{
    m_interval = qMax(0, ms);
    restart();
}

void Timer::setEnabled(bool on)
{
    m_enabled = on;
    restart();
}

void Timer::restart()
{
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

void Timer::fire()
{
    if (m_running)
        return;
    m_running = true;
    // A Tick handler may delete this timer, and m_running must then stay untouched.
    QPointer<ui::Timer> self(this);
    emit Tick();
    if (self)
        m_running = false;
}

} // namespace ui
