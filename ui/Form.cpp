#include "ui/Form.h"

#include "ui/Events.h"
#include "ui/Fonts.h"
#include "ui/FormRegistry.h"
#include "ui/Keys.h"
#include "ui/StyleCache.h"
#include "ui/Timer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <unordered_map>

namespace ui
{

namespace
{

std::unordered_map<std::type_index, Form*>& defaults()
{
    static std::unordered_map<std::type_index, Form*> map;
    return map;
}

QList<Form*>& loaded()
{
    static QList<Form*> list;
    return list;
}

QList<QPointer<Form>>& releaseQueue()
{
    static QList<QPointer<Form>> queue;
    return queue;
}

bool g_releaseScheduled = false;
quint64 g_nextSerial = 1;
quint64 g_lastActive = 0;

void releaseNow()
{
    g_releaseScheduled = false;
    if (nestingDepth() > 0)
        return; // the last guard to leave schedules another pass
    const auto queue = std::exchange(releaseQueue(), {});
    for (const QPointer<Form>& f : queue)
        delete f.data();
}

// Shows every key press to the form before its control, when the form asks for it.
class KeyPreviewFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || m_marks.contains(event) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        auto* f = qobject_cast<Form*>(widget->window());
        if (!f || !f->keyPreview() || !f->isFormLoaded())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const int original = keyAsciiOf(key);
        if (original == 0)
            return false;
        int keyAscii = original;
        QPointer<QWidget> receiver(widget);
        QPointer<Form> guard(f);
        f->Form_KeyPress(keyAscii);
        // The key goes on to the control (and its parents) without being previewed again.
        if (keyAscii != 0 && receiver)
            deliverKeyAscii(receiver, key, keyAscii, m_marks);
        return true;
    }

private:
    KeyMarks m_marks;
};

void installKeyPreview()
{
    static QPointer<KeyPreviewFilter> filter;
    if (!filter && qApp) {
        filter = new KeyPreviewFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace

namespace detail
{

void bringToFront(QWidget* w)
{
    // The offscreen platform cannot raise and only warns about it.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        w->raise();
    w->activateWindow();
}

Form* defaultInstance(std::type_index type)
{
    const auto it = defaults().find(type);
    return it == defaults().end() ? nullptr : it->second;
}

void adoptDefaultInstance(std::type_index type, Form* form)
{
    defaults()[type] = form;
    form->setReleasedOnUnload(true);
}

void noteLoaded(Form* form)
{
    if (!loaded().contains(form))
        loaded().append(form);
}

void noteUnloaded(Form* form)
{
    loaded().removeAll(form);
    for (auto it = defaults().begin(); it != defaults().end();) {
        if (it->second == form)
            it = defaults().erase(it);
        else
            ++it;
    }
    if (loaded().isEmpty() && programLoopRunning()) {
        // The program ends with its last window, once the unloading handler has returned.
        QTimer::singleShot(0, qApp, [] {
            if (loaded().isEmpty())
                QCoreApplication::exit(0);
        });
    }
}

void queueRelease(Form* form)
{
    releaseQueue().append(form);
    scheduleRelease();
}

void forgetForm(Form* form)
{
    noteUnloaded(form);
    releaseQueue().removeAll(form);
}

void scheduleRelease()
{
    if (g_releaseScheduled || releaseQueue().isEmpty() || !qApp)
        return;
    g_releaseScheduled = true;
    QTimer::singleShot(0, qApp, &releaseNow);
}

quint64 nextFormSerial()
{
    return g_nextSerial;
}

void releaseFormsMadeSince(quint64 firstSerial)
{
    QList<QPointer<Form>>& queue = releaseQueue();
    // Asked at every wait of the ping cycle, when nothing is waiting to be released.
    if (queue.isEmpty())
        return;
    QList<QPointer<Form>> released;
    for (auto it = queue.begin(); it != queue.end();) {
        if (!*it) {
            it = queue.erase(it);
        } else if ((*it)->serial() >= firstSerial) {
            released.append(*it);
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
    for (const QPointer<Form>& f : released)
        delete f.data();
}

} // namespace detail

QList<Form*> loadedForms()
{
    return loaded();
}

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window), m_serial(g_nextSerial++)
{
    installKeyPreview();
    shareStylePictures();
    setFont(defaultFont());
    setBackColor(QColor(236, 236, 236));
    applyFlags();
}

Form::~Form()
{
    // The controls die after the window's own parts: what they report then (a text box
    // losing the focus) must not reach handlers of a window that is half gone.
    const QList<QObject*> controls = findChildren<QObject*>();
    for (QObject* control : controls)
        QObject::disconnect(control, nullptr, this, nullptr);
    if (m_modalLoop)
        m_modalLoop->quit();
    detail::forgetForm(this);
}

void Form::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void Form::setBorderStyle(BorderStyle style)
{
    m_border = style;
    applyFlags();
}

void Form::setMinButton(bool on)
{
    m_minButton = on;
    applyFlags();
}

void Form::setMaxButton(bool on)
{
    m_maxButton = on;
    applyFlags();
}

void Form::setCloseButton(bool on)
{
    m_closeButton = on;
    applyFlags();
}

void Form::setShowInTaskbar(bool on)
{
    m_taskbar = on;
    applyFlags();
}

void Form::setTopmost(bool on)
{
    m_topmost = on;
    applyFlags();
}

void Form::setClientSize(int width, int height)
{
    setFixedSize(width, height);
}

void Form::setBackColor(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    setAutoFillBackground(true);
}

void Form::applyFlags()
{
    Qt::WindowFlags flags = m_taskbar ? Qt::Window : Qt::Tool;
    if (m_border == BorderStyle::None) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        if (m_closeButton)
            flags |= Qt::WindowCloseButtonHint;
        if (m_border == BorderStyle::FixedSingle && m_minButton)
            flags |= Qt::WindowMinimizeButtonHint;
        if (m_border == BorderStyle::FixedSingle && m_maxButton)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    if (m_topmost)
        flags |= Qt::WindowStaysOnTopHint;
    if (flags == windowFlags())
        return;
    // Changing the flags of a shown window hides it; show it again where it was.
    const bool wasVisible = isVisible();
    const QPoint where = pos();
    m_reflagging = true;
    setWindowFlags(flags);
    m_reflagging = false;
    if (wasVisible) {
        move(where);
        QWidget::show();
    }
}

void Form::ensureInitialized()
{
    if (m_initialized)
        return;
    m_initialized = true;
    Form_Initialize();
}

void Form::load()
{
    ensureInitialized();
    if (m_loaded || m_unloading)
        return;
    m_loaded = true;
    m_activatePending = true;
    detail::noteLoaded(this);
    Form_Load();
}

void Form::show(ShowMode mode, QWidget* owner)
{
    QPointer<Form> self(this);
    load();
    if (!self || !m_loaded)
        return; // the load unloaded it
    if (owner) {
        m_owner = owner->window();
        create();
        if (windowHandle() && m_owner->windowHandle())
            windowHandle()->setTransientParent(m_owner->windowHandle());
    }
    if (mode == ShowMode::Modeless) {
        QWidget::show();
        detail::bringToFront(this);
        return;
    }
    if (m_modalLoop)
        return; // already shown modal: a second modal show would nest forever
    if (isVisible())
        QWidget::hide();
    setWindowModality(Qt::ApplicationModal);
    QWidget::show();
    detail::bringToFront(this);
    QEventLoop loop;
    m_modalLoop = &loop;
    {
        NestedLoopGuard guard;
        loop.exec(QEventLoop::DialogExec);
    }
    if (self) {
        m_modalLoop = nullptr;
        if (!isVisible())
            setWindowModality(Qt::NonModal);
    }
}

bool Form::unload()
{
    if (!m_loaded || m_unloading)
        return true;
    m_unloading = true;
    QPointer<Form> self(this);
    int cancel = 0;
    Form_Unload(cancel);
    if (!self)
        return true;
    m_unloading = false;
    if (cancel != 0)
        return false;
    m_loaded = false;
    m_activatePending = true;
    m_placed = false;
    for (Timer* t : findChildren<Timer*>())
        t->setEnabled(false);
    QWidget::hide();
    if (m_modalLoop)
        m_modalLoop->quit();
    detail::noteUnloaded(this);
    if (m_releaseOnUnload)
        detail::queueRelease(this);
    return true;
}

void Form::closeEvent(QCloseEvent* event)
{
    // A close from the title bar or the window manager goes through Unload, which may refuse.
    event->ignore();
    if (!m_loaded) {
        QWidget::hide();
        return;
    }
    unload();
}

void Form::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_loaded)
        Form_Resize();
}

void Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_loaded)
        Form_Resize();
}

void Form::placeOnFirstShow()
{
    if (m_placed)
        return;
    m_placed = true;
    QRect area;
    if (m_start == StartPosition::CenterOwner && m_owner && m_owner->isVisible()) {
        area = m_owner->frameGeometry();
    } else if (m_start != StartPosition::Manual) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen)
            area = screen->availableGeometry();
    }
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

void Form::showEvent(QShowEvent* event)
{
    if (!m_loaded && !m_unloading)
        load();
    placeOnFirstShow();
    QWidget::showEvent(event);
}

void Form::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // New window flags hide and show the window again: that does not end a modal show.
    if (!event->spontaneous() && m_modalLoop && !m_reflagging)
        m_modalLoop->quit();
}

bool Form::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // Activate comes when the form is first shown and when the focus comes back to it
        // from another window of the program, not from another program.
        const bool fire = m_activatePending || (g_lastActive != 0 && g_lastActive != m_serial);
        m_activatePending = false;
        g_lastActive = m_serial;
        const bool result = QWidget::event(event);
        // Run from the event loop, not inside this delivery: Qt may deliver activations while
        // it is still showing another window, and a handler that waits (the ping cycle does)
        // would hold that window half shown for as long as it runs.
        if (fire && m_loaded) {
            QPointer<Form> self(this);
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (self && self->m_loaded)
                        self->Form_Activate();
                },
                Qt::QueuedConnection);
        }
        return result;
    }
    return QWidget::event(event);
}

} // namespace ui
