#pragma once
// A refresh: learn the current game's addresses (its master, or for ET Quake
// Wars the downloaded list), scan its servers, and rebuild its list. It runs
// on its own thread; at most one runs at a time (bRefreshRunning).

// Full refresh: master query or list download, then a scan of every server.
inline constexpr int REFRESH_FULL = 0;
// Rescan of the servers the filter shows; no master query (the Quake Wars
// list is still downloaded).
inline constexpr int REFRESH_FILTERED = 1;

// Starts GetServerList(mode) on a new thread named "GetServerList".
void StartGetServerList(int mode);

// The refresh itself, on the calling thread. A call while another refresh
// runs only clears the views and asks for a list rebuild.
void GetServerList(int mode);
