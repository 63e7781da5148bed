#pragma once
// The in-flight scan: one thread keeps many queries of a refresh outstanding
// at once over a ScanTransport instead of one blocked thread per query.
//
// Each server gets the same request the threaded scan sends, its reply is
// matched to it by source address and port and parsed by the same functions,
// and its record ends through ApplyScannedServer, as with the workers.
// Requests are paced (ScanPacer) and held to at most `inFlight` outstanding.
// Every server waits the same time-out from its first send, so time-outs
// fall due in send order and one queue of deadlines serves them all. A server
// still silent after the retry delay (a little over the slowest round trips
// seen so far, RetryDelay) is asked once more within that same time-out, at
// most at half the rate, unless it was silent on its previous scan too.
#include "core/ServerInfo.h"
#include "scan/ScanScheduler.h"
#include "scan/ScanTransport.h"

#include <cstdint>
#include <functional>
#include <string>

// What a scan asks each server and how a reply fills its record.
struct SCAN_PROTOCOL {
    std::string request;
    // Readies a record copy before its reply or its failure is applied.
    std::function<void(SERVER_INFO& record)> begin;
    // Fills the readied copy from one reply that came `pingMs` after its request.
    std::function<void(SERVER_INFO& record, const char* reply, int32_t length, int32_t pingMs)> applyReply;
};

// What one in-flight scan did.
struct SCAN_COUNTS {
    int queued = 0;     // servers the scan took on
    int sent = 0;       // requests that went out, second tries included
    int answered = 0;   // servers whose reply was applied
    int recovered = 0;  // ... of which only a later try brought the reply
    int failed = 0;     // servers written back without an answer
    int unmatched = 0;  // datagrams from an address the scan did not ask
    int dropped = 0;    // second replies and replies after the time-out
    int gone = 0;       // servers removed from the collection meanwhile
    int32_t rate = 0;   // the request rate at the end
    bool stopped = false;
};

// Scans game `game`'s records that `predicate` accepts (all without one).
// Reads bStopScan between steps: a stop ends the scan at once, without
// writing back the servers still outstanding.
SCAN_COUNTS RunInFlightScan(int game, const ServerPredicate& predicate, const SCAN_SETTINGS& settings,
                            const SCAN_PROTOCOL& protocol, ScanTransport& transport);
