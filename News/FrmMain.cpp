#include "News/FrmMain.h"

#include "platform/Hosts.h"
#include "ui/Image.h"
#include "ui/Label.h"

#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

namespace
{

constexpr QSize windowSize{407, 346};
constexpr QRect browserPlace{8, 24, 393, 281};
constexpr QRect titlePlace{0, 1, 407, 17};
constexpr QRect fermerPlace{152, 310, 85, 26};

// Shown in the view when the news page cannot be loaded, in place of the engine's own page.
QString unavailablePage()
{
    return QStringLiteral(
               "<!doctype html><html><head><meta charset=\"utf-8\"></head>"
               "<body style=\"margin:0;height:100vh;overflow:hidden;display:flex;align-items:center;"
               "justify-content:center;background:#000;color:#fff;font:13px Verdana,sans-serif;"
               "text-align:center\"><p style=\"margin:0;max-width:300px\">%1</p></body></html>")
        .arg(FrmMain::unavailableText());
}

ui::SkinLayout newsSkin()
{
    ui::SkinLayout look;
    look.key = QStringLiteral("News/FrmMain");
    look.size = windowSize;
    look.band = 18;
    look.fields.push_back({browserPlace.adjusted(-2, -2, 2, 2), Qt::white, QString()});
    look.buttons.push_back(
        {QStringLiteral("Fermer"), fermerPlace, QStringLiteral("Fermer"), ui::Glyph::Close});
    return look;
}

} // namespace

FrmMain::FrmMain() : m_skin(newsSkin())
{
    setCaption(QStringLiteral("News @Norvane"));
    setBorderStyle(ui::BorderStyle::None);
    setShowInTaskbar(true);
    setStartPosition(ui::StartPosition::CenterScreen);
    setClientSize(windowSize.width(), windowSize.height());

    Image1 = new ui::Image(this, QRect(QPoint(0, 0), windowSize), ui::skinPicture(m_skin));
    Image1->setObjectName(QStringLiteral("Image1"));

    WebBrowser1 = new QWebEngineView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(browserPlace);
    // A page that cannot be loaded gets our own French message, not the engine's page.
    WebBrowser1->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    m_pageTimer = new QTimer(this);
    m_pageTimer->setSingleShot(true);
    connect(m_pageTimer, &QTimer::timeout, this, [this] { showUnavailable(); });
    connect(WebBrowser1->page(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) {
                if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                    showUnavailable();
                else if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus &&
                         info.url() != QUrl(QStringLiteral("about:blank")))
                    m_pageTimer->stop(); // the page, or where the site sent us, is there
            });

    lbltitle = new ui::Label(this, titlePlace, QStringLiteral("News @Norvane"));
    lbltitle->setObjectName(QStringLiteral("lbltitle"));
    lbltitle->setForeColor(Qt::white);
    lbltitle->setTransparent(true);
    lbltitle->setAlignment(Qt::AlignCenter);
    lbltitle->setWordWrap(false);
    lbltitle->installEventFilter(this);
    connect(lbltitle, &ui::Label::MouseMove, this,
            [this](int button, int shift, int x, int y) { lbltitle_MouseMove(button, shift, x, y); });

    Fermer = ui::buttonOver(this, m_skin, QStringLiteral("Fermer"));
    connect(Fermer, &ui::Image::Click, this, [this] { Fermer_Click(); });
}

FrmMain::~FrmMain() = default;

QString FrmMain::newsAddress()
{
    return QStringLiteral("http://") + platform::siteHost() + QStringLiteral("/news/b11/");
}

QString FrmMain::unavailableText()
{
    return QStringLiteral("Les nouvelles ne peuvent pas être affichées pour le moment.");
}

void FrmMain::showUnavailable()
{
    // Once: the message is the end of the road, never a reason to try the page again.
    if (m_unavailableShown)
        return;
    m_unavailableShown = true;
    m_pageTimer->stop();
    // Kept at the news address, so that the view still says which page it stands for.
    WebBrowser1->setHtml(unavailablePage(), QUrl(newsAddress()));
}

void FrmMain::Form_Load()
{
    WebBrowser1->load(QUrl(QStringLiteral("about:blank")));
    setBackColor(QColor(0, 0, 0));
    // Only asked for: the page arrives while the window is already shown.
    WebBrowser1->load(QUrl(newsAddress()));
    m_pageTimer->start(pageTimeLimit);
}

void FrmMain::lbltitle_MouseMove(int button, int shift, int x, int y)
{
    Q_UNUSED(shift);
    Q_UNUSED(x);
    Q_UNUSED(y);
    if (button != 1) {
        m_move = Move::None;
        return;
    }
    if (m_move == Move::None) {
        startMove();
    } else if (m_move == Move::System && pos() == m_windowAtPress) {
        // A window manager that moves the window holds the pointer: we would see no more
        // motion. Still seeing it, with the window where it was, nobody took the move.
        m_move = Move::ByHand;
    }
    if (m_move == Move::ByHand) {
        // The window keeps its place under the pointer from where the button went down.
        move(m_windowAtPress + (m_pointer - m_pressedAt));
    }
}

void FrmMain::startMove()
{
    // Where no window manager offers the move (none running, a platform without one), we
    // follow the pointer ourselves until the button comes up.
    QWindow* window = windowHandle();
    m_move = window && window->startSystemMove() ? Move::System : Move::ByHand;
}

void FrmMain::Fermer_Click()
{
    unload();
}

bool FrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbltitle) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_move = Move::None;
            m_pointer = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            m_pressedAt = m_pointer;
            m_windowAtPress = pos();
            break;
        case QEvent::MouseButtonRelease:
            m_move = Move::None;
            break;
        case QEvent::MouseMove:
            m_pointer = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            break;
        default:
            break;
        }
    }
    return ui::Form::eventFilter(watched, event);
}
