#pragma once
// Opens a web address in the user's browser; where none can be started (no
// browser installed, no xdg-open) the status line says so instead of
// nothing happening.
class QUrl;

bool OpenInBrowser(const QUrl& address);
