#pragma once
#include "ui/Form.h"

namespace ui
{
class Image;
class ImageButton;
class Label;
} // namespace ui

// The outcome of a test: last, best and worst averages, the connection type, its
// theoretical rate and a rating with a weather picture. Reads "config.ini" when it loads.
class FrmResult : public ui::Form
{
    Q_OBJECT
public:
    FrmResult();

    void Form_Load() override;
    void Quit_Click();

    qint16 DebitTheorique = 0;

    ui::Image* Interfaceresult = nullptr;
    ui::Label* lblvitessmoy = nullptr;
    ui::Label* lblunit1 = nullptr;
    ui::Label* lblvitessmax = nullptr;
    ui::Label* lblunit2 = nullptr;
    ui::Label* lblvitessmin = nullptr;
    ui::Label* lblunit3 = nullptr;
    ui::Image* imgmeteo = nullptr;
    ui::Label* lblstatut = nullptr;
    ui::Label* lblconnexion = nullptr;
    ui::Label* Comresult = nullptr;
    ui::ImageButton* Quit = nullptr;
    ui::Image* canicule = nullptr;
    ui::Image* Soleil = nullptr;
    ui::Image* nuageux = nullptr;
    ui::Image* nuage = nullptr;
    ui::Image* pluie = nullptr;
};
