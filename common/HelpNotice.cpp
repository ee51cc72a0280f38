/*
 * Gives the help notice its closing steps: the close image first records a ticked box, then
 * unloads, and each unload shows the window behind when there is one.
 */
#include "common/HelpNotice.h"

#include "common/Ini.h"
#include "ui/CheckBox.h"

HelpNotice::HelpNotice(const ui::InfoWindowLayout& look, const IniKey& helpKey, QWidget* parent)
    : ui::InfoWindow(look, parent), m_helpKey(helpKey)
{
}

bool HelpNotice::writeHelpIfTicked()
{
    // Only a value of exactly 1 counts as ticked; with no box nothing is written.
    if (!checkBox() || checkBox()->value() != 1)
        return false;
    IniEcrit(m_helpKey, QStringLiteral("0"));
    return true;
}

void HelpNotice::Close_Click()
{
    writeHelpIfTicked();
    ui::InfoWindow::Close_Click();
}

void HelpNotice::Form_Unload(int& cancel)
{
    Q_UNUSED(cancel);
    if (ui::Form* behind = windowBehind())
        behind->show();
}
