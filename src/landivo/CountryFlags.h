#pragma once
// The 176 country codes of the flag pictures: picture i of the flag list is
// "flags/flag_<code i>.gif". The Landivo library owns the table and exports
// it, so the program, the library and the flag tool agree on every index.
#include "landivo/Landivo.h"

#include <cstddef>
#include <cstdint>

inline constexpr size_t COUNTRY_FLAG_COUNT = 176;
inline constexpr uint32_t COUNTRY_FLAG_UNKNOWN = 175; // "zz": any code not in the table

// Lower-case two-letter codes, index 0..175.
extern LANDIVO_API const char* const g_szCountryFlagCodes[COUNTRY_FLAG_COUNT];

// Index of the first table code equal to `code` (case-insensitive); 175 when
// the code is absent, empty or null.
LANDIVO_API uint32_t CountryFlagIndex(const char* code);
