#pragma once
#include "ui/Form.h"
#include "ui/Skin.h"

#include <QMap>

namespace ui
{

class CheckBox;
class Image;
class ImageButton;
class Label;

// What an information window shows. The defaults are the common 367 x 145 notice.
struct InfoWindowLayout {
    QString key; // the skin's cache key, unique per window
    QSize size{367, 145};
    QString title; // white, centred in the band
    QRect titleRect{0, 1, 369, 17};
    QString text;
    QRect textRect{8, 24, 351, 57};
    QRect closeRect{141, 104, 85, 26};
    QString closeCaption = QStringLiteral("Fermer");
    Glyph closeGlyph = Glyph::Close;
    QString closeToolTip;
    QString checkCaption; // empty: no check box
    // Its place; a caption too long for one line in the window's font goes on a second
    // one, the box growing within the window (upwards when it must).
    QRect checkRect{8, 120, 351, 13};
    bool topmost = true;
    QString skinToolTip;
    std::vector<SkinButton> extraButtons; // more images over painted buttons (a confirm image)
};

// The programs' information window: borderless, centred on the screen, no taskbar button,
// topmost unless told otherwise; a skin with the title band, a white title label, a text
// label, a close image and, where it has one, a check box along the bottom.
class InfoWindow : public Form
{
    Q_OBJECT

public:
    explicit InfoWindow(const InfoWindowLayout& look, QWidget* parent = nullptr);

    Image* skinImage() const { return m_skinImage; }
    Label* titleLabel() const { return m_title; }
    Label* textLabel() const { return m_text; }
    ImageButton* closeButton() const { return m_close; }
    CheckBox* checkBox() const { return m_check; }
    // The image over one of the extra painted buttons, by its name.
    ImageButton* button(const QString& name) const { return m_buttons.value(name); }

    // The close image's Click: unloads the window. Windows whose close does more override it.
    virtual void Close_Click();

    // Where the check box goes: its place, grown to a second line when its caption needs one.
    static QRect placeOfCheckBox(const InfoWindowLayout& look);

private:
    SkinLayout m_skin;
    Image* m_skinImage = nullptr;
    Label* m_title = nullptr;
    Label* m_text = nullptr;
    ImageButton* m_close = nullptr;
    CheckBox* m_check = nullptr;
    QMap<QString, ImageButton*> m_buttons;
};

} // namespace ui
