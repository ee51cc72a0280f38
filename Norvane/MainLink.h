#pragma once
#include <QString>

class ccConfig;

// What the start-up window, the dialogs and the notices ask of the main window.
namespace MainLink {

// Loads the main window (its whole load runs here) and shows it, without waiting.
void loadMainWindow();
void showMainWindow();
// The main window's ping parameters; nullptr while it is not loaded.
ccConfig* config();
// Rescales and restarts the graph after the ping parameters changed.
void restartGraph();
// Starts "Update.exe" and closes the monitor, as the main window's update command does.
void startUpdaterAndQuit();

} // namespace MainLink
