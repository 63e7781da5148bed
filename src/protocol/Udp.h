#pragma once
// Connected UDP sockets and the one-datagram receive every query uses.
#include <sys/socket.h>
#include <netinet/in.h>

#include <cstdint>
#include <memory>

// The largest datagram a query accepts; longer ones are cut to this size.
inline constexpr int32_t MAX_DATAGRAM_SIZE = 10240;

// Resolves `host` and `port` with the given family, socket type and protocol
// and connects a socket to each result in turn; returns the first socket that
// connects, or -1 when the name does not resolve or no result connects.
int OpenUdpSocket(const char* host, uint16_t port, int family = AF_INET, int socktype = SOCK_DGRAM,
                  int protocol = IPPROTO_UDP);

// Waits for one datagram at most `timeoutMs` milliseconds (the caller's copy
// of the socket time-out; a negative value waits not at all) and receives it
// with one call (at most MAX_DATAGRAM_SIZE bytes). Returns a buffer of exactly
// *length + 1 bytes, the datagram followed by a zero byte; null (and *length
// 0) on time-out, error or an empty datagram. There is no retry.
std::unique_ptr<char[]> ReceivePacket(int socket, int32_t* length, int timeoutMs);

// Closes a socket from OpenUdpSocket; -1 is ignored.
void CloseUdpSocket(int socket);
