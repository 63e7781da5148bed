#include "protocol/HostResolve.h"

#include "core/EventLog.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// The error number the dotted-text failure has always been logged with.
constexpr int kInvalidAddressCode = 11278;

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

uint32_t ResolveHost(const char* host, const char* port)
{
    if (!host)
        host = "";
    // Only the first character decides, so a host name that starts with a digit is never looked
    // up.
    if (IsAsciiLetter(host[0])) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* result = nullptr;
        if (::getaddrinfo(host, port, &hints, &result) != 0 || !result) {
            LogMessage(LOG_SYSCALL, "getaddrinfo() failed.\n");
            return 0;
        }
        // The AF_INET hint is what makes this cast valid. The first result is used, and copied
        // before the list is freed.
        uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr);
        ::freeaddrinfo(result);
        return address;
    }

    in_addr_t address = ::inet_addr(host);
    if (address == INADDR_NONE) {
        LogMessage(LOG_SYSCALL, "getaddrinfo() failed at %d.\n", kInvalidAddressCode);
        return 0;
    }
    return ntohl(address);
}
