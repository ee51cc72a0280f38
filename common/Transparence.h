#pragma once
#include <QtGlobal>

class QWidget;

// Translucent windows: ActiveTransparence marks the window layered, ChangeVisibilité sets
// its opacity from a percentage clamped to 25..100 (alpha = round-half-even(p * 2.55)).
void ActiveTransparence(QWidget* window);
void ChangeVisibilité(QWidget* window, quint8 lbTauxVisibilite);
int alphaForPercent(quint8 percent);

// What a window applies to itself while it loads. `needsNt5` is the options dialog's rule:
// `Transparence` is read only when `[General] OS` is "Windows 2000" or "Windows XP".
void applyLoadTransparency(QWidget* window, bool needsNt5 = false);
