/*
 * Main-window entry points. Here each body is empty and config() returns nullptr.
 */
#include "Norvane/MainLink.h"

namespace MainLink {

void loadMainWindow() {}
void showMainWindow() {}
ccConfig* config() { return nullptr; }
void restartGraph() {}
void startUpdaterAndQuit() {}

} // namespace MainLink
