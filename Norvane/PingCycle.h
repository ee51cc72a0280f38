#pragma once
#include <functional>
#include <optional>
#include <QRgb>
#include <QString>

class PingGraph;

namespace ui
{
class Label;
}

// The monitor's ping cycle: one echo, its value on the three value labels and one point on the
// graph, then the wait between echoes with window events running; over and over until the stop
// flag is set. Every handler of the window runs inside that wait.
class PingCycle
{
public:
    // One echo of `size` bytes with `ttl`, as its result text: "<n> ms", "Timeout", "Err" or "SZErr".
    using EchoSource = std::function<QString(qint32 size, qint32 ttl)>;
    // The wait between echoes, read again at every pass; none while the window has no parameters.
    using DelaySource = std::function<std::optional<qint32>()>;
    // Whether anybody can see the graph now.
    using UnseenSource = std::function<bool()>;

    // The current, lowest and highest values.
    struct Labels {
        ui::Label* current = nullptr;
        ui::Label* minimum = nullptr;
        ui::Label* maximum = nullptr;
    };

    // One echo as the graph gets it.
    struct Point {
        qint32 value = 0;
        QRgb pen = 0;
    };

    // What the minimum and maximum labels show from a start or a reset until the first echo:
    // any value is below the one and not below the other.
    static QString minimumAtStart();
    static QString maximumAtStart();

    // The controls and sources the cycle works with, from the window.
    void attach(const Labels& labels, PingGraph& graph, DelaySource delay, UnseenSource unseen);

    bool bRunning = false;
    bool bStop = false; // while set, the cycle is paused; every nested cycle shares it
    EchoSource pingHost;

    // Runs the cycle until bStop is set. A start from inside the wait of a running cycle (an
    // activation, Enter, Resume) restarts that cycle instead of nesting a new one in it.
    void PingLoop();
    // The stop and resume buttons: pause the cycle, and start it again when it was paused.
    void stop();
    void resume();
    // The minimum and maximum labels back to their start values.
    void resetMinMax() const;

    // Shows one echo's result on the labels: a time sets the current value, a lower non-zero
    // one the minimum, a higher one the maximum; a failure leaves them as they are.
    static Point showEcho(const QString& result, const Labels& labels);

private:
    void runPasses();

    Labels m_labels;
    PingGraph* m_graph = nullptr;
    DelaySource m_delay;
    UnseenSource m_unseen;
    bool m_restartCycle = false; // a start came while the cycle ran: it begins again
};
