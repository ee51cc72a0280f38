#pragma once

// Warns, in the companions' words, when the monitor is missing from the program folder
// (hidden, system and read-only copies count).
void VerifieInstallation();
