#pragma once
// The download progress window as the update threads drive it: they open and
// close it, Fetchwell's progress sink feeds its bar and text, all through
// engine events (the window lives on the GUI thread).
#include "fetch/Fetchwell.h"

void OpenDownloadWindow();
void CloseDownloadWindow();
bool DownloadWindowIsOpen();

// One step of the bar, only while the window is open.
void StepDownloadWindow();

// A sink that feeds the window; null while the window is closed, so a
// download started then reports nothing.
const FWL_ProgressSink* DownloadWindowSink();
