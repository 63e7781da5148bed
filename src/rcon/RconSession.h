#pragma once
// One remote-console connection: a connected UDP socket to the console's
// server, commands sent as single datagrams carrying the password, and each
// answer datagram handed on as lines. Used from one thread (the console's);
// the caller watches Socket() for readability and calls Receive.
//
// The password is sent, never logged: the log gets the connection's steps
// and the answers' lengths only.
#include "core/ServerInfo.h"

#include <cstdint>
#include <string>
#include <string_view>

// Where a session's output goes (the console's list, or a headless printer).
class RconOutput {
public:
    virtual ~RconOutput() = default;
    // "cls": the list empties.
    virtual void ClearLines() = 0;
    // One piece of an answer; null for an answer without text.
    virtual void AddLine(const std::string* piece) = 0;
};

enum RconResult : int {
    RCON_OK = 0,
    RCON_NO_SERVER = 1, // Connect without a server record
    RCON_FAILED = 2,    // Connect: no socket; SendCommand: no server or the send failed
};

class RconSession {
public:
    explicit RconSession(RconOutput& output) : m_output(output) {}
    ~RconSession();
    RconSession(const RconSession&) = delete;
    RconSession& operator=(const RconSession&) = delete;

    // Makes `server` the session's server (kept by reference; the caller keeps
    // it alive and unchanged while the session runs) and opens the socket.
    // RCON_NO_SERVER for null, RCON_FAILED when no socket opens.
    int Connect(const SERVER_INFO* server);
    // Closes the socket; later commands are not delivered.
    void Disconnect();

    // "cls" clears the output and sends nothing. Otherwise sends `command`
    // with `password` in the form of the server's game; a failed send closes
    // the socket. RCON_OK or RCON_FAILED.
    int SendCommand(std::string_view password, std::string_view command);

    // Reads one datagram, waiting at most `timeoutMs`, and hands its lines to
    // the output. False when none came.
    bool Receive(int timeoutMs);

    // The socket to watch; -1 while there is none.
    int Socket() const { return m_socket; }

private:
    RconOutput& m_output;
    const SERVER_INFO* m_server = nullptr;
    int m_socket = -1;
};
