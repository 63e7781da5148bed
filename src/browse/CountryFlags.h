#pragma once
// The 176 country codes of the flag pictures: picture i of the flag list is
// "flags/flag_<code i>.gif". Shared by the core, the Landivo library and the
// flag tool, so all three agree on every index.
#include <cstddef>
#include <cstdint>

inline constexpr size_t COUNTRY_FLAG_COUNT = 176;
inline constexpr uint32_t COUNTRY_FLAG_UNKNOWN = 175; // "zz": any code not in the table

// Lower-case two-letter codes, index 0..175.
extern const char* const g_szCountryFlagCodes[COUNTRY_FLAG_COUNT];

// Index of the first table code equal to `code` (case-insensitive); 175 when
// the code is absent, empty or null.
uint32_t CountryFlagIndex(const char* code);
