/*
 * Ties a socket to one server record: Connect sets both, SendCommand builds the packet for that
 * record's game, and Receive splits the answer by the same game and passes the pieces to the
 * output. A failed send goes through Disconnect, after which commands fail until Connect opens a
 * new socket.
 */
#include "rcon/RconSession.h"

#include "core/EventLog.h"
#include "protocol/Udp.h"
#include "rcon/RconPacket.h"

#include <sys/socket.h>

RconSession::~RconSession()
{
    CloseUdpSocket(m_socket);
}

int RconSession::Connect(const SERVER_INFO* server)
{
    m_server = server;
    if (!server) {
        LogMessage(LOG_TRACE, "RCON_Connect @ pServer==NULL");
        return RCON_NO_SERVER;
    }
    CloseUdpSocket(m_socket);
    m_socket = OpenUdpSocket(server->szAddress, static_cast<uint16_t>(server->nPort & 0xFFFF));
    if (m_socket < 0) {
        LogMessage(LOG_TRACE, "RCON_Connect @ INVALID SOCKET");
        return RCON_FAILED;
    }
    return RCON_OK;
}

void RconSession::Disconnect()
{
    LogMessage(LOG_TRACE, "RCON_Disconnect()");
    CloseUdpSocket(m_socket);
    // Resetting to -1 keeps the destructor or a later Connect from closing a descriptor number
    // that may since belong to something else.
    m_socket = -1;
}

int RconSession::SendCommand(std::string_view password, std::string_view command)
{
    // Tested before the server and socket, so clearing works without a connection; only the exact
    // text matches.
    if (command == "cls") {
        m_output.ClearLines();
        return RCON_OK;
    }
    if (!m_server)
        return RCON_FAILED;
    const std::string packet = BuildRconPacket(m_server->cGameIndex, password, command);
    if (m_socket < 0 || ::send(m_socket, packet.data(), packet.size(), MSG_NOSIGNAL) < 0) {
        Disconnect();
        return RCON_FAILED;
    }
    return RCON_OK;
}

bool RconSession::Receive(int timeoutMs)
{
    int32_t length = 0;
    std::unique_ptr<char[]> datagram = ReceivePacket(m_socket, &length, timeoutMs);
    if (!datagram)
        return false;
    LogMessage(LOG_TRACE, "Recv packl %d", length);
    const std::vector<std::string> lines = RconAnswerLines(m_server ? m_server->cGameIndex : 0, datagram.get(), length);
    if (lines.empty()) {
        m_output.AddLine(nullptr);
        return true;
    }
    for (const std::string& line : lines)
        m_output.AddLine(&line);
    return true;
}
