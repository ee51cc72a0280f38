#pragma once

// Sets what the whole program shares (the title of its message boxes).
void palloxInit();

// Loads the list window and runs the program until its last window closes.
int palloxMain();
