#pragma once
// What happens once a server of a scan has been queried, whichever engine
// queried it: this is the one place a scanned server's result is applied.
// Both the worker threads and the in-flight engine end each server here, so
// anything that must see every scanned server hooks in once.
#include "protocol/QueryReceivers.h"
#include "core/ServerInfo.h"

#include <cstddef>
#include <string>

// The receiver called after each scanned server (with its nIndex; null for
// none) and whether the scan drives the progress bar and the scan line.
// Set by the refresh thread before a scan starts; only read while it runs.
void SetScannedServerEffects(ServerUpdatedFn afterEach, bool showProgress);

// Starts the progress of a scan of `queueLength` servers at zero.
void BeginScanProgress(size_t queueLength);

// Shows `text` on the scan line (when the scan shows its progress).
void ShowScanText(const std::string& text);

// Ends one scanned server of game `game`: writes the record back under the
// collection's lock (when `writeBack`; a record the predicate turned down
// is only counted), calls the after-each receiver, redraws its row and
// advances the progress. Called by any engine's thread.
void ApplyScannedServer(int game, const SERVER_INFO& record, bool writeBack, size_t queueLength);
