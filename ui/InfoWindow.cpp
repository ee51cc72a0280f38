#include "ui/InfoWindow.h"

#include "ui/CheckBox.h"
#include "ui/Fonts.h"
#include "ui/Image.h"
#include "ui/Label.h"

#include <QStyle>

namespace ui
{

InfoWindow::InfoWindow(const InfoWindowLayout& look, QWidget* parent) : Form(parent), m_look(look)
{
    setBorderStyle(BorderStyle::None);
    setShowInTaskbar(false);
    setStartPosition(StartPosition::CenterScreen);
    setClientSize(look.size.width(), look.size.height());
    setCaption(look.title);
    if (look.topmost)
        setTopmost(true);

    m_skin.key = look.key;
    m_skin.size = look.size;
    m_skin.band = 18;
    m_skin.fields.push_back({look.textRect.adjusted(-3, -2, 3, 2), QColor(250, 251, 253), QString()});
    if (!look.checkCaption.isEmpty())
        m_skin.fields.push_back({look.checkRect.adjusted(-2, -2, 2, 2), skin::CheckBack, QString()});
    m_skin.buttons.push_back({QStringLiteral("close"), look.closeRect, look.closeCaption, look.closeGlyph});
    for (const SkinButton& b : look.extraButtons)
        m_skin.buttons.push_back(b);

    m_skinImage = new Image(this, QRect(QPoint(0, 0), look.size), skinPicture(m_skin));
    if (!look.skinToolTip.isEmpty())
        m_skinImage->setToolTip(look.skinToolTip);

    m_title = new Label(this, QRect(0, 1, look.size.width(), 17), look.title);
    m_title->setForeColor(Qt::white);
    m_title->setBold(true);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(false);

    m_text = new Label(this, look.textRect, look.text);
    m_text->setForeColor(skin::Caption);

    m_close = new ImageButton(this, look.closeRect, look.closeToolTip);
    connect(m_close, &Image::Click, this, [this] { Close_Click(); });
    for (const SkinButton& b : look.extraButtons)
        m_buttons.insert(b.name, new ImageButton(this, b.rect));

    if (!look.checkCaption.isEmpty()) {
        m_check = new CheckBox(this, look.checkRect, look.checkCaption);
        m_check->setBackColor(skin::CheckBack);
        // The long caption gets a narrower face rather than losing its end.
        const int indicator =
            m_check->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_check) +
            m_check->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, m_check) + 4;
        m_check->setFont(fittedFont(m_check->font(), look.checkCaption, look.checkRect.width() - indicator));
    }
}

void InfoWindow::Close_Click()
{
    unload();
}

} // namespace ui
