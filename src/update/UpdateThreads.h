#pragma once
// The two update commands of the window, each on a thread of its own so the
// window never waits for the network.

// Help "Check for updates" and every initialisation of the window.
void StartUpdateCheck();

// The new-version button. Where the program's folder is not ours to write
// (installed by the package manager) the maker's web site is shown instead and
// the status line says why; otherwise the self-update starts.
void StartSelfUpdate();
