/*
 * Converts dialog text and list selections to settings values and back, with fallbacks in place of
 * errors.
 */
#include "storage/OptionsFields.h"

#include <cctype>
#include <cstdlib>

int32_t ReadDecimalText(const std::string& text, size_t maxChars)
{
    return static_cast<int32_t>(std::atoi(text.substr(0, maxChars).c_str()));
}

std::string SocketTimeoutText(const APP_SETTINGS& settings)
{
    return std::to_string(settings.SocketTimeoutSeconds * 1000 + settings.SocketTimeoutUseconds);
}

void StoreSocketTimeout(const std::string& text, APP_SETTINGS& settings)
{
    // Nine characters give at most 999999999, which fits 32 bits.
    const int32_t milliseconds = ReadDecimalText(text, 9);
    settings.SocketTimeoutSeconds = milliseconds / 1000;
    // "2500" gives 2 and 500; SocketTimeoutText adds them up to 2500 again.
    settings.SocketTimeoutUseconds = milliseconds - settings.SocketTimeoutSeconds * 1000;
}

int ModKeyEntry(int32_t modKey)
{
    switch (modKey) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    default:
        return -1;
    }
}

int32_t ModKeyForEntry(int entry, int32_t current)
{
    static constexpr int32_t kValues[] = {1, 2, 4};
    // A value outside the list survives a round trip: 3 shows as -1, and -1 returns 3.
    return entry >= 0 && entry < 3 ? kValues[entry] : current;
}

char MinimizeKeyFromText(const std::string& text)
{
    if (text.empty())
        return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}
