#pragma once
#include "common/SettingKeys.h"
#include "ui/InfoWindow.h"

// An information window whose check box "Ne plus afficher cette fenêtre au prochain
// démarrage..." makes its close image write "0" to the owning section's `Help` key.
// A notice shown in place of its program's window brings that window back however it
// goes (its close image, the window manager's close, Alt+F4): otherwise the program
// would run on with no window at all.
class HelpNotice : public ui::InfoWindow
{
    Q_OBJECT

public:
    HelpNotice(const ui::InfoWindowLayout& look, const IniKey& helpKey, QWidget* parent = nullptr);

    QString section() const { return m_helpKey.section.toString(); }
    // Writes `[section] Help` = "0" when the box is ticked; true when it wrote.
    bool writeHelpIfTicked();
    // Writes the key if ticked, then unloads.
    void Close_Click() override;
    // Shows the window behind, if any.
    void Form_Unload(int& cancel) override;

protected:
    // The program's window that this notice hides while it is shown; null when none (or
    // when that window is no longer loaded).
    virtual ui::Form* windowBehind() const { return nullptr; }

private:
    IniKey m_helpKey;
};
