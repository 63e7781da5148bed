/*
 * Writes terminators into the caller's buffer, so `text` must be writable and outlive the returned
 * pointer.
 */
#include "core/HostPort.h"

#include <cstdlib>
#include <cstring>

char* ParseHostPort(char* text, int32_t* port)
{
    *port = 0;
    if (!text || !*text)
        return nullptr;

    if (char* slash = std::strrchr(text, '/'))
        *slash = '\0';
    if (char* colon = std::strchr(text, ':')) {
        *colon = '\0';
        *port = std::atoi(colon + 1);
    }
    return text;
}
