#pragma once
// Colour codes in player and server names: "^" followed by one character
// sets a colour, "^^" stands for a caret.
#include <cstddef>
#include <cstdint>

// Names in lists, the buddy matcher and the remote console filter. Clears all
// `size` bytes of `out`, then copies `text` without its colour codes: "^^"
// gives one "^" and the walk moves one character (so the second caret starts
// the next code), "^" with any other character drops both. A lone "^" at the
// end is dropped. At most size - 1 characters are written; the result is
// always terminated. Returns `out`, or the constant text "..." when `text` is
// null.
const char* RemoveColorCodes(const char* text, char* out, int32_t size);

// RemoveColorCodes for hot loops: writes the same text and its terminator
// but leaves the rest of `out` as it was, and returns the text's length.
// `text` must not be null; `size` must be at least 1.
size_t StripColorCodes(const char* text, char* out, size_t size);

// The Server Name column. Like RemoveColorCodes, and it also drops the
// five-character forms "^idXN" (N a digit) and "^cNN..." (two digits) that
// some mods put into server names. Same bounds and result as RemoveColorCodes.
const char* RemoveColorCodesEx(const char* text, char* out, int32_t size);
