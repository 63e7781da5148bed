#pragma once
// The program's place on the desktop, brought in line with the settings at
// start-up and when the options are confirmed.

// Writes or removes the autostart entry and registers the nine game URL
// schemes with this executable's folder.
void SyncDesktopIntegration(bool autoStart);
