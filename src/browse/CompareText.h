#pragma once
// The text order of the list sorts: leading blanks and letter case do not
// count, bytes 128 and above come before every plain character, and a text
// comes before every longer text it begins.
#include <cstddef>
#include <string_view>

// -1, 0 or 1. Null counts as the empty text.
int CompareText(const char* a, const char* b);

// The same order as a sort key, for sorting many texts: writes at most
// `capacity` bytes of `text`'s key to `out` and returns their number. Keys
// compared as unsigned bytes, a key before every longer key it begins, are in
// CompareText's order (for texts whose keys fit).
size_t CompareTextKey(std::string_view text, unsigned char* out, size_t capacity);
