#pragma once
#include "ui/Form.h"
#include "ui/Skin.h"

#include <chrono>
#include <QPoint>
#include <QString>

class QTimer;
class QWebEngineView;
namespace ui
{
class Image;
class ImageButton;
class Label;
} // namespace ui

// The news window: borderless, the web site's news page in an embedded browser, moved by
// dragging its title and closed by its close button, which ends the program.
class FrmMain : public ui::Form
{
    Q_OBJECT

public:
    FrmMain();
    ~FrmMain() override;

    void Form_Load() override;

    // Drags the window while the left button alone is down.
    void lbltitle_MouseMove(int button, int shift, int x, int y);
    void Fermer_Click();

    // The news page: the web site's host and "/news/b11/", behind the scheme the browser needs.
    static QString newsAddress();
    // What the view shows when the news page cannot be loaded.
    static QString unavailableText();

    // How long the news page may take before it counts as not loaded: a server that accepts
    // and never answers would leave the view white for good. A seam, so tests need not wait.
    std::chrono::milliseconds pageTimeLimit{std::chrono::seconds(20)};

    QWebEngineView* WebBrowser1 = nullptr;
    ui::Label* lbltitle = nullptr;
    ui::ImageButton* Fermer = nullptr;
    ui::Image* Image1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startMove();
    void showUnavailable();

    ui::SkinLayout m_skin;
    // The pointer's screen position at the title's last mouse event.
    QPoint m_pointer;
    // One move per press: the system's, or ours by the pointer's motion since the press.
    enum class Move { None, System, ByHand } m_move = Move::None;
    QPoint m_pressedAt;
    QPoint m_windowAtPress;
    bool m_unavailableShown = false;
    QTimer* m_pageTimer = nullptr;
};
