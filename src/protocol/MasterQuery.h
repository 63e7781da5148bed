#pragma once
// Learning a game's server addresses from its master before a full refresh.
// The exchanges read the game's master settings from a copy taken when they
// start (GameSettingsSnapshot) and write only the game's ServerCount.
//
// Every address the collection does not hold yet becomes a new record with no
// status (bNew 1, country not looked up); the scan that follows fills it.
// Nothing is ever removed, and a known address never changes its record.
// All of this runs on the refresh thread, before the scan workers start.
//
// Quake III-family master (every game but Quake 4 and ET Quake Wars):
//   request "\xFF\xFF\xFF\xFFgetservers Warsow 10 empty full"   game name and protocol
//           "\xFF\xFF\xFF\xFFgetservers 84 empty full"          protocol only
//           "\xFF\xFF\xFF\xFFgetservers empty full"             neither
//           (no terminating zero byte)
//   reply   "\xFF\xFF\xFF\xFFgetserversResponse\\" then entries of
//           4 address bytes (network order), 2 port bytes (big-endian), "\\"
//           and on the last datagram of the list "EOT\0\0\0".
//
// idTech 4 master (Quake 4):
//   request FF FF "getServers" 00 + 8 zero bytes                 21 bytes
//   reply   10 header bytes, then entries of 4 address bytes (network order)
//           and 2 port bytes (little-endian) to the end of the datagram.
#include "protocol/QueryReceivers.h"

#include <cstddef>
#include <cstdint>

// Results of Q3_GetServers and Q4_GetServers.
enum MasterResult : int {
    MASTER_OK = 0,           // the exchange ran (possibly without any answer)
    MASTER_NO_SOCKET = 1,    // the master did not resolve or connect; nothing changed
    MASTER_SEND_FAILED = 2,  // the request could not be sent; nothing merged
    // Tying the socket to a notification failed. poll() needs no such step,
    // so this is never returned on Linux; kept so callers handle every code.
    MASTER_NOTIFY_FAILED = 5,
};

// A Quake III-family exchange ends after this long without any socket event.
inline constexpr int MASTER_IDLE_LIMIT_MS = 4000;
// ... or this long after the last datagram once one carried the end marker
// (the "MasterGrace" setting's default). A master that puts the marker on
// every datagram sends them in one burst, so each datagram restarts it.
inline constexpr int MASTER_GRACE_MS = 250;
// ... or once this many datagrams have been kept.
inline constexpr int MASTER_MAX_DATAGRAMS = 150;
// An idTech 4 exchange reads at most this many datagrams.
inline constexpr int Q4_MASTER_MAX_DATAGRAMS = 50;

// The request buffer's size (text and out-of-band header together).
inline constexpr size_t MASTER_REQUEST_CAPACITY = 80;

// The idTech 4 request.
inline constexpr size_t Q4_MASTER_REQUEST_SIZE = 21;
extern const uint8_t Q4_MASTER_REQUEST[Q4_MASTER_REQUEST_SIZE];

// Writes the Quake III-family request of game `game` (FF FF FF FF and the
// text, no terminating zero counted) into `buffer` and returns its length.
// The text is cut to fit the buffer. 0 for a game outside 0..8.
size_t Q3_ComposeMasterRequest(int game, char (&buffer)[MASTER_REQUEST_CAPACITY]);

// How long a Quake III-family exchange waits for the next datagram.
struct MASTER_WAIT {
    int idleLimitMs = MASTER_IDLE_LIMIT_MS; // until the end marker has come
    int graceMs = MASTER_GRACE_MS;          // from then on
};

// Asks the game's master (MasterServer, low 16 bits of MasterServerPort) for
// its list and merges every datagram of the answer, in arrival order.
//
// The request goes out once, right after the socket is open (a connected UDP
// socket gives no connect notice). The exchange ends when no datagram or
// socket error came for the idle limit, or for the grace once a datagram
// carried the end marker, on a socket error (an ICMP "port unreachable",
// say), or after MASTER_MAX_DATAGRAMS datagrams; the reason is logged as an
// operation ("Master exchange ended: ..."). Events are
// logged at level 0: "\nFD_CONNECT: %d" when the request goes out,
// "\nFD_READ: %d, %d" (error, datagrams kept so far) per datagram,
// "\nFD_CLOSE: %d" (socket error) when an error ends the exchange.
//
// Adds the number of new servers to the game's ServerCount and, when given,
// stores it in *newServers (0 on any failure). Returns a MasterResult; a game
// outside 0..8 gives MASTER_NO_SOCKET.
int Q3_GetServers(int game, int32_t* newServers = nullptr);

// Q3_GetServers with other waits (the refresh passes the "MasterGrace"
// setting; tests of what an answer yields need not sit out the idle limit).
int Q3_GetServersWithWait(int game, MASTER_WAIT wait, int32_t* newServers);
int Q3_GetServersWithIdleLimit(int game, int idleLimitMs, int32_t* newServers);

// True when the datagram's entries end with an "EOT\0" or "EOF\0" marker
// (read the way Q3_ParseServers reads them).
bool Q3_CarriesEndMarker(const char* datagram, int32_t length);

// Merges one Quake III-family reply datagram into game `game` and returns the
// number of records it added.
//
// The header runs up to and including the first backslash; a datagram
// without one merges nothing. Then every complete entry is merged: 7 bytes,
// or 6 when it is the datagram's last entry (the list of a full datagram
// ends right after the last port, the next datagram carrying the rest).
// Reading stops at an "EOT\0" or "EOF\0" marker or when fewer than 6 bytes
// remain; nothing past `datagram + length` is read.
//
// New records get dwPing 9999 and are announced through the registered Quake
// III-family OnServerAdded, when there is one.
int32_t Q3_ParseServers(const char* datagram, int32_t length, int game);

// Asks the idTech 4 master of game `game` with the 21-byte request and merges
// up to Q4_MASTER_MAX_DATAGRAMS reply datagrams; the first wait of
// `timeoutMs` milliseconds (the caller's socket time-out) that ends without
// one ends the exchange. Sets the game's ServerCount to the size of its
// collection; *newServers as above. Returns MASTER_OK, MASTER_NO_SOCKET (a
// game outside 0..8 too) or MASTER_SEND_FAILED.
int Q4_GetServers(int game, int timeoutMs, int32_t* newServers = nullptr);

// Merges one idTech 4 reply datagram into game `game` and returns the number
// of records it added. Entries start after the 10-byte header; a trailing
// part shorter than 6 bytes is dropped. New records keep dwPing 0 and are
// handed to `onServerAdded` when it is not null.
int32_t Q4_ParseServers(const char* datagram, int32_t length, int game,
                        ServerAddedFn onServerAdded);
