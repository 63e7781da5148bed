/*
 * Runs one lookup through the C interface and packs its outputs into an Answer, after checking
 * that both text buffers came back terminated.
 */
#include "LandivoTestSupport.h"

#include "landivo/Landivo.h"

#include <cstring>

Answer LookUp(uint32_t ip)
{
    char scratch[60];
    char code[4];
    // A non-zero fill, so a terminator found below must have been written by the lookup.
    std::memset(scratch, 0x7F, sizeof(scratch));
    std::memset(code, 0x7F, sizeof(code));
    uint32_t index = 0xDEAD;
    const char* name = fnLandivo2(ip, &index, scratch, code);
    // The limits callers rely on: code and scratch terminated inside their sizes.
    bool terminated = std::memchr(code, 0, sizeof(code)) && std::memchr(scratch, 0, sizeof(scratch));
    if (!terminated)
        return {"<unterminated>", "", index, ""};
    return {name ? name : "<null>", code, index, scratch};
}

Answer LookUp(const char* dotted)
{
    return LookUp(Ip(dotted));
}
