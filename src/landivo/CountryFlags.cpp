/*
 * Turns a country code into its position in a fixed table by scanning from the front, so the order
 * of the table is itself data: moving an entry changes the index callers get.
 */
#include "landivo/CountryFlags.h"

#include <strings.h>

// The declared size must match the entries: with one too few, the last slot would be a null
// pointer, which the comparison in CountryFlagIndex cannot take.
const char* const g_szCountryFlagCodes[COUNTRY_FLAG_COUNT] = {
    "ae", "af", "al", "am", "an", "ao", "ar", "at", "au", "aw", "az", "ba", "bb", "bd", "be",
    "bf", "bg", "bh", "bi", "bj", "bm", "bn", "bo", "br", "bs", "bt", "bw", "by", "bz", "ca",
    "cf", "cg", "ch", "ci", "ck", "cl", "cm", "cn", "co", "cr", "cu", "cv", "cy", "cz", "de",
    "dk", "dz", "ec", "ee", "eg", "er", "es", "et", "eu", "fi", "fj", "fo", "fr", "ga", "gb",
    "gd", "ge", "gf", "gi", "gl", "gp", "gr", "gt", "gu", "gy", "hk", "hr", "ht", "hu", "id",
    "ie", "il", "in", "iq", "ir", "is", "it", "jm", "jo", "jp", "ke", "kg", "kh", "ki", "kp",
    "kr", "ky", "kz", "la", "lb", "lc", "le", "lk", "lt", "lu", "lv", "ly", "ma", "mc", "md",
    "mg", "mn", "mo", "mp", "mq", "ms", "mt", "mx", "my", "mz", "na", "nc", "nf", "nl", "no",
    "np", "nr", "nz", "om", "pa", "pe", "pf", "ph", "pk", "pl", "pm", "pr", "pt", "py", "qa",
    "re", "ro", "ru", "rw", "sa", "sb", "sd", "se", "sg", "si", "sk", "sl", "so", "tc", "tf",
    "tg", "th", "tn", "to", "tp", "tr", "tt", "tv", "tw", "tz", "ua", "ug", "uk", "us", "uy",
    "va", "ve", "vg", "vi", "vn", "ws", "ye", "yu", "za", "zw", "zz",
};

uint32_t CountryFlagIndex(const char* code)
{
    if (!code || !*code)
        return COUNTRY_FLAG_UNKNOWN;
    for (uint32_t i = 0; i < COUNTRY_FLAG_COUNT; ++i) {
        if (::strcasecmp(code, g_szCountryFlagCodes[i]) == 0)
            return i;
    }
    // The same value as the position of "zz", the last entry.
    return COUNTRY_FLAG_UNKNOWN;
}
