#pragma once

// What must be settled before the application object exists: the browser engine's shared
// graphics contexts, and its sandbox, which it cannot use when run by the super-user.
void ombrelPrepare();

// Loads and shows the news window and runs the program until it closes.
int ombrelMain();
