#pragma once
// Text from a server (names, map, rules) as a list cell shows it. The window
// reads cell text byte by byte as Latin-1, and a server may put anything in a
// name: a line break or a C1 "next line" would break the row, and a
// bidirectional override or isolate would reorder the cells after it. Records
// keep their bytes as received; only the shown text is made harmless.
#include <string>
#include <string_view>

// `text` with every control character (bytes 0x00-0x1F, 0x7F-0x9F) replaced by
// a blank, and every UTF-8 encoded direction mark, embedding, override or
// isolate (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069) removed.
std::string DisplayText(std::string_view text);
