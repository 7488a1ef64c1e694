#pragma once
// Fills the start-up seams of the main window: making, running and ending
// the main dialog of each pass of the main-window loop, with the plug-in
// blocks, the timer queue and the mode file of the application, and the
// AI-bot launcher's dialog class. The
// executable installs them before the application runs.

void InstallMainWindowSeams();
