#pragma once

// The monitor's start: its title for every message box, then the start-up window.
// main.cpp runs it before the message loop; tests run the same path in-process.
void demarrerNorvane();
