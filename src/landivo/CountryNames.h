#pragma once
// English country names by lower-case ISO 3166 alpha-2 code, generated at
// build time from Debian's iso-codes (names are UTF-8).
#include <cstddef>

struct CountryNameEntry {
    char szCode[3];
    const char* szName;
};

// Sorted by code.
extern const CountryNameEntry g_CountryNames[];
extern const size_t g_nCountryNames;

// The name of a code (case-insensitive), or null when the code has none.
// The text lives as long as the process.
const char* CountryName(const char* code);
