#include "ui/InfoWindow.h"

#include "ui/CheckBox.h"
#include "ui/Fonts.h"
#include "ui/Image.h"
#include "ui/Label.h"

#include <QStyle>

namespace ui
{

InfoWindow::InfoWindow(const InfoWindowSpec& spec, QWidget* parent) : Form(parent), m_spec(spec)
{
    setBorderStyle(BorderStyle::None);
    setShowInTaskbar(false);
    setStartPosition(StartPosition::CenterScreen);
    setClientSize(spec.size.width(), spec.size.height());
    setCaption(spec.title);
    if (spec.topmost)
        setTopmost(true);

    m_skin.key = spec.key;
    m_skin.size = spec.size;
    m_skin.band = 18;
    m_skin.fields.push_back({spec.textRect.adjusted(-3, -2, 3, 2), QColor(250, 251, 253), QString()});
    if (!spec.checkCaption.isEmpty())
        m_skin.fields.push_back({spec.checkRect.adjusted(-2, -2, 2, 2), skin::CheckBack, QString()});
    m_skin.buttons.push_back({QStringLiteral("close"), spec.closeRect, spec.closeCaption, spec.closeGlyph});
    for (const SkinButton& b : spec.extraButtons)
        m_skin.buttons.push_back(b);

    m_skinImage = new Image(this, QRect(QPoint(0, 0), spec.size), skinPicture(m_skin));
    if (!spec.skinToolTip.isEmpty())
        m_skinImage->setToolTip(spec.skinToolTip);

    m_title = new Label(this, QRect(0, 1, spec.size.width(), 17), spec.title);
    m_title->setForeColor(Qt::white);
    m_title->setBold(true);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(false);

    m_text = new Label(this, spec.textRect, spec.text);
    m_text->setForeColor(skin::Caption);

    m_close = new ImageButton(this, spec.closeRect, spec.closeToolTip);
    connect(m_close, &Image::Click, this, [this] { Close_Click(); });
    for (const SkinButton& b : spec.extraButtons)
        m_buttons.insert(b.name, new ImageButton(this, b.rect));

    if (!spec.checkCaption.isEmpty()) {
        m_check = new CheckBox(this, spec.checkRect, spec.checkCaption);
        m_check->setBackColor(skin::CheckBack);
        // The long caption gets a narrower face rather than losing its end.
        const int indicator =
            m_check->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_check) +
            m_check->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, m_check) + 4;
        m_check->setFont(fittedFont(m_check->font(), spec.checkCaption, spec.checkRect.width() - indicator));
    }
}

void InfoWindow::Close_Click()
{
    unload();
}

} // namespace ui
