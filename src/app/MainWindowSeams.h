#pragma once
// Fills the start-up seams of the main window: making, running and ending
// the main dialog of each pass of the main-window loop, with the plug-in
// blocks, the timer queue and the mode file of the application, and the
// AI-bot launcher's dialog class. The
// executable installs them before the application runs.

#include "platform/string/String.h"

void InstallMainWindowSeams();

// The main window's behaviour-analysis step of a server-time
// synchronisation (message 1293): with the feature "behavioranalysis"
// enabled and no client yet, creates the client, named by the date (the
// first 8 characters of the synchronised text), and starts it. Once per
// process; the exit sequence stops it. UI thread.
void StartBehaviorAnalysisOnServerTimeSync(const CString& serverTimeText);
