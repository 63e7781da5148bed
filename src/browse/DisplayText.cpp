/*
 * Walks the text from the front, dropping a whole direction control or else copying one byte,
 * blanked if it is a control.
 */
#include "browse/DisplayText.h"

namespace {

// The length of the UTF-8 direction control starting `text`, or 0.
size_t DirectionControlLength(std::string_view text)
{
    // Plain char may be signed, and a negative value would never equal 0xD8 or 0xE2.
    auto at = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.size() >= 2 && at(0) == 0xD8 && at(1) == 0x9C)
        return 2; // U+061C arabic letter mark
    if (text.size() < 3 || at(0) != 0xE2)
        return 0;
    const unsigned char second = at(1), third = at(2);
    if (second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE)))
        return 3; // U+200E, U+200F, U+202A-U+202E
    if (second == 0x81 && third >= 0xA6 && third <= 0xA9)
        return 3; // U+2066-U+2069
    return 0;
}

bool IsControl(unsigned char c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

std::string DisplayText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        // This test must come before the byte test: the later bytes of U+200E (0x80, 0x8E) are
        // themselves in the control range and would leave 0xE2 and two blanks.
        if (size_t skip = DirectionControlLength(text)) {
            text.remove_prefix(skip);
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text.front());
        shown += IsControl(c) ? ' ' : static_cast<char>(c);
        text.remove_prefix(1);
    }
    return shown;
}
