#pragma once
// Fills the start-up seams of the plug-in host: loading the quote and trade
// plug-ins into the application's blocks, connecting them to the shell's
// dialogs and view hosts, handing them the connection-status record, and
// unloading them at the end. The executable installs them before the
// application runs.

void InstallPluginSeams();
