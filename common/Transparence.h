#pragma once
#include <QString>

class QWidget;

// Translucent windows: ActiveTransparence marks the window layered, ChangeVisibilité sets
// its opacity from a percentage clamped to 25..100 (alpha = round-half-even(p * 2.55)).
void ActiveTransparence(QWidget* window);
void ChangeVisibilité(QWidget* window, quint8 lbTauxVisibilite);
int alphaForPercent(quint8 percent);

// True when the stored `[General] OS` is exactly "Windows 2000" or "Windows XP", the systems
// that had translucent windows: only there does the options dialog offer them.
bool osOffersTransparency(const QString& os);

// What a window applies to itself while it loads. `needsNt5` is the options dialog's rule:
// `Transparence` is read only when osOffersTransparency holds for `[General] OS`.
void applyLoadTransparency(QWidget* window, bool needsNt5 = false);
