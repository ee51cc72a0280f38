#pragma once
#include "ui/InfoWindow.h"

// An information window whose check box "Ne plus afficher cette fenêtre au prochain
// démarrage..." makes its close image write "0" to the owning section's `Help` key.
class HelpNotice : public ui::InfoWindow
{
    Q_OBJECT

public:
    HelpNotice(const ui::InfoWindowLayout& look, const QString& section, QWidget* parent = nullptr);

    const QString& section() const { return m_section; }
    // Writes `[section] Help` = "0" when the box is ticked; true when it wrote.
    bool writeHelpIfTicked();
    // Writes the key if ticked, then unloads.
    void Close_Click() override;

private:
    QString m_section;
};
