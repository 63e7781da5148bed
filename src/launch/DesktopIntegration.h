#pragma once
// Desktop integration: the autostart entry and the game URL schemes.
//
// Autostart: ~/.config/autostart/Valtorin.desktop, Exec="<exe folder>/Valtorin" /tasktray.
// URL schemes: ~/.local/share/applications/valtorin-url.desktop handling
// x-scheme-handler/<ProtcolName> for the nine games, with Exec="<exe>" %u, and
// registered as their default handler in ~/.config/mimeapps.list (every other
// line of that file is kept). All failures are silent.

// Creates or replaces the autostart entry for the program in `exeFolder`.
void RegisterAutostart(const char* exeFolder);

// Removes the autostart entry; a missing entry is not an error.
void UnregisterAutostart();

// Writes the URL-scheme desktop entry for the nine games' ProtcolName values
// and makes it their default handler.
void RegisterUrlProtocols(const char* exeFolder);
