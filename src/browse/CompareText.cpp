#include "browse/CompareText.h"

namespace {

const char* SkipBlanks(const char* text)
{
    while (*text == ' ')
        ++text;
    return text;
}

// Plain characters fold to upper case; bytes 128 and above stay negative so
// they sort before them.
int Folded(char c)
{
    const signed char value = static_cast<signed char>(c);
    if (value >= 'a' && value <= 'z')
        return value - ('a' - 'A');
    return value;
}

} // namespace

int CompareText(const char* a, const char* b)
{
    a = SkipBlanks(a ? a : "");
    b = SkipBlanks(b ? b : "");
    for (;; ++a, ++b) {
        if (*a == '\0')
            return *b == '\0' ? 0 : -1;
        if (*b == '\0')
            return 1;
        const int left = Folded(*a);
        const int right = Folded(*b);
        if (left != right)
            return left > right ? 1 : -1;
    }
}

size_t CompareTextKey(std::string_view text, unsigned char* out, size_t capacity)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return 0;
    size_t length = 0;
    // Shifting the signed value by 128 keeps its order among unsigned bytes.
    for (size_t i = first; i < text.size() && text[i] != '\0' && length < capacity; ++i)
        out[length++] = static_cast<unsigned char>(Folded(text[i]) + 128);
    return length;
}
