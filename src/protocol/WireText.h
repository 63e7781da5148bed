#pragma once
// Numbers written as text in replies of both query families.
#include <cstdint>
#include <string_view>

// Reads leading blanks, an optional sign and the digits up to the first other
// character; no digits read as 0. Values beyond the int32 range saturate.
inline int32_t ReadDecimal(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value <= INT32_MAX)
            value = value * 10 + (text[i] - '0');
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The same for a zero-terminated text; null reads as 0.
inline int32_t ReadDecimal(const char* text)
{
    return text ? ReadDecimal(std::string_view(text)) : 0;
}
