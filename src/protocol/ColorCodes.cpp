#include "protocol/ColorCodes.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

const char* RemoveColorCodes(const char* text, char* out, int32_t size)
{
    if (!text)
        return "...";
    if (!out || size <= 0)
        return out;
    std::memset(out, 0, static_cast<size_t>(size));
    StripColorCodes(text, out, static_cast<size_t>(size));
    return out;
}

size_t StripColorCodes(const char* text, char* out, size_t size)
{
    const size_t room = size - 1;
    size_t written = 0;
    const char* p = text;
    while (written < room) {
        // The text up to the next caret goes over whole (most names have few).
        const char* caret = ::strchrnul(p, '^');
        const size_t chunk = std::min(static_cast<size_t>(caret - p), room - written);
        std::memcpy(out + written, p, chunk);
        written += chunk;
        p += chunk;
        if (*p != '^' || written >= room)
            break;
        if (p[1] == '^') {
            out[written++] = '^';
            p += 1; // the second caret starts the next code
        } else if (p[1] == '\0') {
            break; // a trailing caret: nothing follows to drop with it
        } else {
            p += 2;
        }
    }
    out[written] = '\0';
    return written;
}

const char* RemoveColorCodesEx(const char* text, char* out, int32_t size)
{
    if (!text)
        return "...";
    if (!out || size <= 0)
        return out;
    std::memset(out, 0, static_cast<size_t>(size));

    const size_t length = std::strlen(text);
    const size_t limit = static_cast<size_t>(size);
    const size_t room = limit - 1;
    size_t written = 0;
    size_t i = 0;
    while (i < length && i < limit && written < room) {
        if (text[i] != '^') {
            out[written++] = text[i++];
            continue;
        }
        // Every index read below is checked against `length` first, so the
        // walk never passes the terminator.
        if (i + 4 < length && text[i + 1] == 'i' && text[i + 2] == 'd' && IsDigit(text[i + 4])) {
            i += 5;
            if (i >= length)
                break;
        }
        if (i + 3 < length && text[i + 1] == 'c' && IsDigit(text[i + 2]) && IsDigit(text[i + 3])) {
            i += 5;
        } else if (i + 1 >= length || text[i + 1] != '^') {
            i += 2;
        } else {
            out[written++] = text[i];
            i += 1;
        }
    }
    return out;
}
