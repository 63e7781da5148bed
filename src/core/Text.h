#pragma once
// Fixed-size text fields: always zero-terminated, longer input cut to size - 1.
#include <cstddef>
#include <cstring>
#include <string_view>

inline void CopyText(char* dest, size_t capacity, std::string_view source)
{
    if (capacity == 0)
        return;
    size_t length = source.size() < capacity - 1 ? source.size() : capacity - 1;
    std::memcpy(dest, source.data(), length);
    dest[length] = '\0';
}

template <size_t N>
inline void CopyText(char (&dest)[N], std::string_view source)
{
    CopyText(dest, N, source);
}

// Length of a text field that may lack its terminator (data from a file or the wire).
template <size_t N>
inline size_t BoundedLength(const char (&field)[N])
{
    const void* zero = std::memchr(field, 0, N);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - field) : N;
}

template <size_t N>
inline std::string_view FieldText(const char (&field)[N])
{
    return std::string_view(field, BoundedLength(field));
}

// CopyText for UTF-8 text typed by the user: a cut never splits a character.
template <size_t N>
inline void CopyUtf8Text(char (&dest)[N], std::string_view source)
{
    size_t length = source.size() < N - 1 ? source.size() : N - 1;
    while (length > 0 && length < source.size() && (static_cast<unsigned char>(source[length]) & 0xC0) == 0x80)
        --length;
    CopyText(dest, source.substr(0, length));
}
