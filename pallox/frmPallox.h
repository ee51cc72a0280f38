#pragma once
#include "ui/Form.h"
#include "ui/Skin.h"

#include <functional>
#include <memory>

namespace platform
{
class OwnerTables;
}
namespace ui
{
class Image;
class ImageButton;
class ReportList;
} // namespace ui

// The connection list: every IPv4 TCP connection and UDP endpoint with its owning program,
// filled at load and on each click of the refresh button.
class frmPallox : public ui::Form
{
    Q_OBJECT

public:
    frmPallox();
    ~frmPallox() override;

    void Form_Load() override;

    void Refresh1_Click();
    void Fermer_Click();

    // Clears the list and fills it again: TCP rows first, then UDP rows.
    void ChargeConnexions();

    // Where the owner tables come from; one object per fill. Tests hand in fixed tables.
    using OwnerTablesFactory = std::function<std::unique_ptr<platform::OwnerTables>()>;
    static void setOwnerTablesFactory(OwnerTablesFactory factory);

    ui::ReportList* ListView1 = nullptr;
    ui::ImageButton* Refresh1 = nullptr;
    ui::ImageButton* Fermer = nullptr;
    ui::Image* Interface = nullptr;
    ui::PictureArray Refreshmouse;
    ui::PictureArray Fermermouse;

private:
    ui::SkinLayout m_skin;
};
