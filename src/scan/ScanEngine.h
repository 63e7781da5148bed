#pragma once
// The scan a refresh runs, by the "ScanEngine" setting: the worker threads
// (Initilize_Rescan2) or the in-flight engine (RunInFlightScan over UDP).
#include "scan/InFlightScan.h"
#include "scan/ScanScheduler.h"

// Names what the in-flight engine asks and how replies fill records. Called
// by the refresh thread beside SetScanCallbacks, before RunScan.
void SetScanProtocol(SCAN_PROTOCOL protocol);

// Scans game `game` with the engine the settings name; returns once every
// server is done (or the scan was stopped).
void RunScan(int game, ServerPredicate predicate);

// What the last in-flight scan did (all zero after a threaded one).
SCAN_COUNTS LastScanCounts();
