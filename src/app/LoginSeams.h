#pragma once
// Fills the start-up seam of the sign-in: the login dialog, connected to the
// application's plug-in blocks. The executable installs it before the
// application runs.

void InstallLoginSeams();
