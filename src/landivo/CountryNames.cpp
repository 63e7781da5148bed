/*
 * Finds a country's name by binary search over the sorted code table, after folding the code to
 * lower case.
 */
#include "landivo/CountryNames.h"

#include <cctype>

const char* CountryName(const char* code)
{
    // The tests run left to right, so a short code is never read past its terminator.
    if (!code || !code[0] || !code[1] || code[2])
        return nullptr;
    char key[3] = {static_cast<char>(std::tolower(static_cast<unsigned char>(code[0]))),
                   static_cast<char>(std::tolower(static_cast<unsigned char>(code[1]))), '\0'};
    size_t low = 0, high = g_nCountryNames;
    while (low < high) {
        size_t mid = (low + high) / 2;
        const char* entry = g_CountryNames[mid].szCode;
        int order = entry[0] != key[0] ? entry[0] - key[0] : entry[1] - key[1];
        if (order == 0)
            return g_CountryNames[mid].szName;
        if (order < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return nullptr;
}
