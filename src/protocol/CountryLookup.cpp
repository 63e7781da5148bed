/*
 * Fills a server record's country name, code and flag index from one Landivo lookup of its
 * address; a null name is stored as empty text.
 */
#include "protocol/CountryLookup.h"

#include "core/ServerInfo.h"
#include "core/Text.h"
#include "landivo/Landivo.h"

#include <cstdint>

void LookUpCountry(SERVER_INFO& server)
{
    uint32_t index = 0;
    char scratch[60];
    char code[4] = {};
    const char* name = fnLandivo2(server.dwIP, &index, scratch, code);
    CopyText(server.szCountry, name ? name : "");
    CopyText(server.szCountryCode, code);
    server.cCountryIndex = static_cast<int8_t>(static_cast<uint8_t>(index & 0xFF));
}
