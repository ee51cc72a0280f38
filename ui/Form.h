#pragma once
#include <QColor>
#include <QWidget>
#include <typeindex>
#include <typeinfo>

class QEventLoop;

namespace ui
{

enum class BorderStyle { None, FixedSingle, FixedDialog };
enum class StartPosition { Manual, CenterScreen, CenterOwner };
enum class ShowMode { Modeless, Modal };

// A top-level window with the event model the programs are written in: Initialize once when
// the object is made, Load once before it is first used, Activate, KeyPress (seen before the
// focused control when keyPreview is on), Unload (which may refuse) and Resize.
// Unload hides the window; a form made by ui::form<T>() is then released once no event loop
// of ours is running (or by a long wait's ReleaseScope), so a handler of it still on the stack
// keeps a live object.
class Form : public QWidget
{
    Q_OBJECT

public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Look; each may be called before or after the window is shown.
    void setCaption(const QString& caption);
    QString caption() const { return windowTitle(); }
    void setBorderStyle(BorderStyle style);
    BorderStyle borderStyle() const { return m_border; }
    void setMinButton(bool on);
    void setMaxButton(bool on);
    void setCloseButton(bool on);
    void setShowInTaskbar(bool on);
    bool showInTaskbar() const { return m_taskbar; }
    void setStartPosition(StartPosition position) { m_start = position; }
    StartPosition startPosition() const { return m_start; }
    void setClientSize(int width, int height);
    // Above every ordinary window, keeping its place and size.
    void setTopmost(bool on = true);
    bool isTopmost() const { return m_topmost; }
    void setKeyPreview(bool on) { m_keyPreview = on; }
    bool keyPreview() const { return m_keyPreview; }
    void setBackColor(const QColor& colour);

    // Runs Initialize (if not yet run) and Load, once per load.
    void load();
    bool isFormLoaded() const { return m_loaded; }

    // Loads if needed and shows. Modal: returns when the form is hidden or unloaded.
    // The owner keeps the window above it and is the centre for StartPosition::CenterOwner.
    void show(ShowMode mode = ShowMode::Modeless, QWidget* owner = nullptr);
    bool isShownModal() const { return m_modalLoop != nullptr; }
    // Asks Form_Unload; unless refused, hides the form, stops its timers and releases it
    // later if ui::form<T>() made it. Returns false when refused.
    bool unload();

    // Event handlers, named as the programs know them; public so that windows can call
    // each other's members as they do (an activation handler calling its key handler).
    virtual void Form_Initialize() {}
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_KeyPress(int& keyAscii) { Q_UNUSED(keyAscii); }
    virtual void Form_Unload(int& cancel) { Q_UNUSED(cancel); }
    virtual void Form_Resize() {}

    // Internal: the default-instance registry marks the forms it owns.
    void setReleasedOnUnload(bool on) { m_releaseOnUnload = on; }
    // Internal: forms are numbered in the order they are made.
    quint64 serial() const { return m_serial; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyFlags();
    void placeOnFirstShow();
    void ensureInitialized();

    BorderStyle m_border = BorderStyle::FixedSingle;
    StartPosition m_start = StartPosition::CenterScreen;
    bool m_minButton = false;
    bool m_maxButton = false;
    bool m_closeButton = true;
    bool m_taskbar = true;
    bool m_topmost = false;
    bool m_keyPreview = false;
    bool m_initialized = false;
    bool m_loaded = false;
    bool m_unloading = false;
    bool m_placed = false;
    bool m_activatePending = true;
    bool m_releaseOnUnload = false;
    bool m_reflagging = false;
    quint64 m_serial = 0;
    QWidget* m_owner = nullptr;
    QEventLoop* m_modalLoop = nullptr;
};

namespace detail
{
Form* defaultInstance(std::type_index type);
void adoptDefaultInstance(std::type_index type, Form* form);
} // namespace detail

// The one instance of a window class, made (Initialize, then Load) at the first touch after
// it was last unloaded.
template <class T> T* form()
{
    if (Form* f = detail::defaultInstance(typeid(T)))
        return static_cast<T*>(f);
    auto* f = new T();
    detail::adoptDefaultInstance(typeid(T), f);
    f->load();
    return f;
}

template <class T> bool isLoaded()
{
    return detail::defaultInstance(typeid(T)) != nullptr;
}

// Unloads the default instance if it is loaded; true when it is (now) not loaded.
template <class T> bool unloadForm()
{
    Form* f = detail::defaultInstance(typeid(T));
    return !f || f->unload();
}

// Every form that is loaded now, in load order.
QList<Form*> loadedForms();

} // namespace ui
