/*
 * Inline helpers for addresses and file times, and the Answer struct that both LookUp overloads
 * return.
 */
#pragma once
// Helpers shared by the Landivo tests.
#include <arpa/inet.h>
#include <cstdint>
#include <ctime>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>

// "a.b.c.d" -> host-order address.
inline uint32_t Ip(const char* dotted)
{
    in_addr address{};
    // Text that does not parse gives 0, the same value as 0.0.0.0.
    if (::inet_pton(AF_INET, dotted, &address) != 1)
        return 0;
    return ntohl(address.s_addr);
}

inline void SetModifiedTime(const std::string& path, time_t seconds)
{
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

inline time_t ModifiedTime(const std::string& path)
{
    struct stat st {};
    // 0 also stands for a file that stat cannot reach.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

// One lookup through the C interface.
struct Answer {
    std::string name;
    std::string code;
    uint32_t index;
    std::string scratch;
};
Answer LookUp(uint32_t ip);
Answer LookUp(const char* dotted);
