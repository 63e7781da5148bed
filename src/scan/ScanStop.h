#pragma once
// Stopping a running scan on the user's request (the Refresh button while a
// refresh runs). Each worker finishes its current server, the refresh ends
// with its cancel path, and then the buttons come back.

// Body of the stop thread: asks the scan and the refresh to stop, waits for
// the refresh ("CloseEvent") and a running list rebuild, then reports
// "Scanner stopped!". A second stop while one is under way only sets the
// requests again.
void StopScanningThread();

// Runs StopScanningThread on a thread of its own, named "StopScanningThread".
void StartStopScanningThread();
