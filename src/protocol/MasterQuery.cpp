// The two UDP master exchanges (Quake III family and idTech 4); the message
// layouts are shown in MasterQuery.h.
#include "protocol/MasterQuery.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Text.h"
#include "protocol/Records.h"
#include "core/ServerInfo.h"
#include "protocol/Udp.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Fixed bytes, sent as they stand; unlike the Quake III request, nothing from the game's settings
// goes in.
const uint8_t Q4_MASTER_REQUEST[Q4_MASTER_REQUEST_SIZE] = {
    0xFF, 0xFF, 'g', 'e', 't', 'S', 'e', 'r', 'v', 'e', 'r', 's', 0, 0, 0, 0, 0, 0, 0, 0, 0};

namespace {

// The separator comes after the entry, so the step from one entry to the next is 7 bytes although
// 6 carry data.
constexpr size_t kQ3EntrySize = 7;     // address, port, separator
constexpr size_t kQ3LastEntrySize = 6; // the final entry of a datagram may lack its separator
constexpr size_t kQ4HeaderSize = 10;
constexpr size_t kQ4EntrySize = 6;

bool IsGame(int game)
{
    return game >= 0 && game < MAX_GAMES;
}

uint32_t BigEndian32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// Decides just the ping value a new record starts with; merging is otherwise the same for both
// families.
enum class Family { Quake3, Idtech4 };

// Adds ip:port to game `game` unless it is known; true when a record was added.
bool MergeAddress(int game, uint32_t ip, uint16_t port, Family family, ServerAddedFn onServerAdded)
{
    SERVER_INFO record;
    std::memset(&record, 0, sizeof(record));
    record.dwIP = ip;
    // The text is built from the same host-order value as dwIP, highest byte first, so the two
    // fields always agree.
    std::snprintf(record.szAddress, sizeof(record.szAddress), "%u.%u.%u.%u", ip >> 24,
                  (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
    record.nPort = port;
    record.cGameIndex = static_cast<int8_t>(game);
    record.cCountryIndex = COUNTRY_NOT_LOOKED_UP;
    record.bNew = 1;
    if (family == Family::Quake3)
        record.dwPing = PING_NO_ANSWER;

    bool added = false;
    // A failed merge and an already known address look the same to the caller: neither is counted
    // nor announced.
    if (MergeServerRecord(game, record, added) < 0 || !added)
        return false;
    // The receiver gets a pointer to this local record, which is valid only during the call.
    if (onServerAdded)
        onServerAdded(game, &record);
    return true;
}

// Reads four bytes; the caller has already made sure that at least six remain.
bool StartsWithEndMarker(const uint8_t* p)
{
    return p[0] == 'E' && p[1] == 'O' && (p[2] == 'T' || p[2] == 'F') && p[3] == '\0';
}

int SocketError(int socket)
{
    // Reading SO_ERROR also clears the pending error, so a second call would report 0. When the
    // query itself fails, its errno is reported instead.
    int error = 0;
    socklen_t size = sizeof(error);
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    return error;
}

bool SendAll(int socket, const void* bytes, size_t length)
{
    // A datagram is sent whole or not at all, so there is no loop for a remainder. MSG_NOSIGNAL
    // turns a possible SIGPIPE into an ordinary error return.
    ssize_t sent = ::send(socket, bytes, length, MSG_NOSIGNAL);
    return sent == static_cast<ssize_t>(length);
}

// Hands each entry of a Quake III-family reply datagram to `onEntry(ip,
// port)`; true when the entries ended at an end marker.
template <typename OnEntry>
bool WalkQ3Entries(const char* datagram, int32_t length, OnEntry&& onEntry)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(datagram);
    const size_t size = static_cast<size_t>(length);
    const void* separator = std::memchr(bytes, '\\', size);
    if (!separator)
        return false;
    // The separator lies inside the datagram, so `at` is at most `size` and the unsigned
    // subtraction in the loop cannot wrap. It stays so because `at` moves by 7 only when 7 bytes
    // remain.
    size_t at = static_cast<size_t>(static_cast<const uint8_t*>(separator) - bytes) + 1;
    while (size - at >= kQ3LastEntrySize) {
        const uint8_t* entry = bytes + at;
        // Tested before the entry is handed on; otherwise the marker "EOT\0" would be merged as
        // the address 69.79.84.0.
        if (StartsWithEndMarker(entry))
            return true;
        // The port's high byte comes first here: 0x6D 0x38 gives 27960.
        onEntry(BigEndian32(entry), static_cast<uint16_t>((entry[4] << 8) | entry[5]));
        if (size - at < kQ3EntrySize)
            break; // that was the separator-less last entry
        at += kQ3EntrySize;
    }
    return false;
}

struct Datagram {
    std::unique_ptr<char[]> bytes; // null when the receive gave nothing
    int32_t length = 0;
};

// The request of a game whose master settings are `info`.
size_t ComposeRequest(const GAME_INFO& info, char (&buffer)[MASTER_REQUEST_CAPACITY])
{
    // The name is a view with its own length, so it is printed with "%.*s" and needs no
    // terminator.
    std::string_view gameName = FieldText(info.MasterGameName);
    // Narrowed to 16 bits before printing, so a setting of -1 goes out as 65535.
    unsigned protocol = static_cast<uint16_t>(info.Protocol);

    int written;
    if (!gameName.empty())
        written = std::snprintf(buffer, sizeof(buffer), "\xFF\xFF\xFF\xFFgetservers %.*s %u empty full",
                                static_cast<int>(gameName.size()), gameName.data(), protocol);
    else if (info.Protocol != 0)
        written = std::snprintf(buffer, sizeof(buffer), "\xFF\xFF\xFF\xFFgetservers %u empty full", protocol);
    else
        written = std::snprintf(buffer, sizeof(buffer), "\xFF\xFF\xFF\xFFgetservers empty full");
    // snprintf returns the length the full text would have had, which can exceed the buffer; the
    // return below limits it to the bytes really written.
    if (written < 0)
        return 0;
    // A cut text fills the buffer but for its terminating zero.
    return static_cast<size_t>(written) < sizeof(buffer) ? static_cast<size_t>(written)
                                                         : sizeof(buffer) - 1;
}

} // namespace

size_t Q3_ComposeMasterRequest(int game, char (&buffer)[MASTER_REQUEST_CAPACITY])
{
    // Leaves an empty text behind when the game index is refused.
    buffer[0] = '\0';
    if (!IsGame(game))
        return 0;
    // With no master game name and protocol 84 this gives 28 bytes: the four 0xFF and the 24
    // characters of "getservers 84 empty full".
    return ComposeRequest(GameSettingsSnapshot(game), buffer);
}

int Q3_GetServers(int game, int32_t* newServers)
{
    return Q3_GetServersWithIdleLimit(game, MASTER_IDLE_LIMIT_MS, newServers);
}

int Q3_GetServersWithIdleLimit(int game, int idleLimitMs, int32_t* newServers)
{
    MASTER_WAIT wait;
    // Only the idle limit is replaced; the grace keeps its default.
    wait.idleLimitMs = idleLimitMs;
    return Q3_GetServersWithWait(game, wait, newServers);
}

// Runs in two phases: collect datagrams until a limit, a time-out or an error, then close the
// socket and merge what was kept. Once the request is sent the result is MASTER_OK, even if
// polling failed or nothing came.
int Q3_GetServersWithWait(int game, MASTER_WAIT wait, int32_t* newServers)
{
    if (newServers)
        *newServers = 0;
    if (!IsGame(game))
        return MASTER_NO_SOCKET;

    // The refresh thread's copy: the options may change the master meanwhile.
    const GAME_INFO info = GameSettingsSnapshot(game);
    char request[MASTER_REQUEST_CAPACITY];
    size_t requestLength = ComposeRequest(info, request);

    std::string master(FieldText(info.MasterServer));
    int socket = OpenUdpSocket(master.c_str(), static_cast<uint16_t>(info.MasterServerPort & 0xFFFF));
    if (socket < 0)
        return MASTER_NO_SOCKET;

    // A connected datagram socket is writable at once and never reports a
    // connect, so the request goes out here, exactly once.
    LogMessage(LOG_TRACE, "\nFD_CONNECT: %d", 0);
    if (!SendAll(socket, request, requestLength)) {
        CloseUdpSocket(socket);
        return MASTER_SEND_FAILED;
    }

    // Datagrams wait here unparsed, so merging and the receiver's callbacks do not hold up
    // reading, and the total size is known before the first merge.
    std::vector<Datagram> kept;
    kept.reserve(MASTER_MAX_DATAGRAMS);
    bool listComplete = false;
    const char* endReason = "datagram limit";
    while (static_cast<int>(kept.size()) < MASTER_MAX_DATAGRAMS) {
        pollfd pfd{socket, POLLIN, 0};
        // The wait starts afresh on each pass, so it limits the gap between datagrams, not the
        // whole exchange. With the defaults a gap may last 4000 ms, and 250 ms once a marker was
        // seen.
        int ready = ::poll(&pfd, 1, listComplete ? wait.graceMs : wait.idleLimitMs);
        if (ready == 0) {
            endReason = listComplete ? "list complete" : "idle limit";
            break;
        }
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            endReason = "poll failed";
            break;
        }
        // Handled before the error bits, so a datagram reported together with an error is still
        // kept.
        if (pfd.revents & POLLIN) {
            LogMessage(LOG_TRACE, "\nFD_READ: %d, %d", 0, static_cast<int>(kept.size()));
            Datagram d;
            d.bytes = ReceivePacket(socket, &d.length, 0); // readable already
            // The marker shortens the wait but does not end the loop, because UDP may deliver
            // other parts of the list after the marked one.
            if (d.bytes && Q3_CarriesEndMarker(d.bytes.get(), d.length))
                listComplete = true;
            kept.push_back(std::move(d)); // kept even when empty: it counts towards the limit
        }
        if (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            LogMessage(LOG_TRACE, "\nFD_CLOSE: %d", SocketError(socket));
            endReason = "socket error";
            break;
        }
    }
    CloseUdpSocket(socket);
    LogMessage(LOG_OPERATION, "Master exchange ended: %s after %d datagrams", endReason,
               static_cast<int>(kept.size()));

    // An upper estimate, as headers and markers are counted too: 23 header bytes, two entries of 7
    // and a 6-byte marker make 43 bytes, so 6 places for 2 servers.
    size_t entries = 0;
    for (const Datagram& d : kept)
        entries += static_cast<size_t>(d.length) / kQ3EntrySize;
    ReserveServerRecords(game, entries);
    int32_t added = 0;
    for (Datagram& d : kept) {
        if (d.bytes)
            added += Q3_ParseServers(d.bytes.get(), d.length, game);
        // Frees each buffer as soon as it is merged, not all of them at the end.
        d.bytes.reset();
    }
    // Adds to the count, where Q4_GetServers sets it from the collection's size.
    GameTable[game].ServerCount += added;
    if (newServers)
        *newServers = added;
    return MASTER_OK;
}

int32_t Q3_ParseServers(const char* datagram, int32_t length, int game)
{
    if (!datagram || length <= 0 || !IsGame(game))
        return 0;
    ServerAddedFn onServerAdded = Q3_Receivers().onServerAdded;
    int32_t added = 0;
    // The receiver is fetched once above, so the whole datagram is announced to the same one.
    WalkQ3Entries(datagram, length, [&](uint32_t ip, uint16_t port) {
        if (MergeAddress(game, ip, port, Family::Quake3, onServerAdded))
            ++added;
    });
    return added;
}

bool Q3_CarriesEndMarker(const char* datagram, int32_t length)
{
    if (!datagram || length <= 0)
        return false;
    // Uses the same walk as the merge with a callback that does nothing, so both agree on where
    // the list ends and nothing is stored.
    return WalkQ3Entries(datagram, length, [](uint32_t, uint16_t) {});
}

// Unlike the Quake III exchange, this one merges each datagram as it arrives and looks for no end
// marker.
int Q4_GetServers(int game, int timeoutMs, int32_t* newServers)
{
    if (newServers)
        *newServers = 0;
    if (!IsGame(game))
        return MASTER_NO_SOCKET;

    const GAME_INFO info = GameSettingsSnapshot(game);
    std::string master(FieldText(info.MasterServer));
    int socket = OpenUdpSocket(master.c_str(), static_cast<uint16_t>(info.MasterServerPort & 0xFFFF));
    if (socket < 0)
        return MASTER_NO_SOCKET;
    if (!SendAll(socket, Q4_MASTER_REQUEST, sizeof(Q4_MASTER_REQUEST))) {
        CloseUdpSocket(socket);
        return MASTER_SEND_FAILED;
    }

    ServerAddedFn onServerAdded = Q4_Receivers().onServerAdded;
    int32_t added = 0;
    // A complete answer still costs one last wait: three datagrams and a time-out of 500 ms mean a
    // fourth receive that waits 500 ms in vain.
    for (int i = 0; i < Q4_MASTER_MAX_DATAGRAMS; ++i) {
        int32_t length = 0;
        std::unique_ptr<char[]> datagram = ReceivePacket(socket, &length, timeoutMs);
        if (!datagram)
            break;
        added += Q4_ParseServers(datagram.get(), length, game, onServerAdded);
    }
    CloseUdpSocket(socket);

    GameTable[game].ServerCount = static_cast<int32_t>(ServerRecordCount(game));
    if (newServers)
        *newServers = added;
    return MASTER_OK;
}

int32_t Q4_ParseServers(const char* datagram, int32_t length, int game, ServerAddedFn onServerAdded)
{
    if (!datagram || length <= 0 || !IsGame(game))
        return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(datagram);
    const size_t size = static_cast<size_t>(length);

    int32_t added = 0;
    // `at < size` must come first: for a datagram shorter than the header, `size - at` would wrap
    // to a huge value and the loop would read past the end.
    for (size_t at = kQ4HeaderSize; at < size && size - at >= kQ4EntrySize; at += kQ4EntrySize) {
        const uint8_t* entry = bytes + at;
        // The low byte comes first here, the reverse of the Quake III layout: 0x64 0x6D gives
        // 28004.
        uint16_t port = static_cast<uint16_t>(entry[4] | (entry[5] << 8));
        if (MergeAddress(game, BigEndian32(entry), port, Family::Idtech4, onServerAdded))
            ++added;
    }
    return added;
}
