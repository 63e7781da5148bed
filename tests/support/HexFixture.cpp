/*
 * Reads a fixture file whole, decodes its hex text into bytes and can hand those on as a string.
 * Decoding itself only returns false; the loader turns that into a test failure.
 */
#include "support/HexFixture.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool DecodeHexText(std::string_view text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    // The first digit of a pending pair, or -1 between pairs. For "4f", 4 waits here until f
    // completes 4 << 4 | 15 = 79. White space and comments leave it untouched.
    int high = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '#') {
            // Stops on the newline, which the loop's own increment then steps over.
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        int value = HexValue(c);
        if (value < 0)
            return false;
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | value));
            high = -1;
        }
    }
    // A digit still waiting means an odd count.
    return high < 0;
}

std::vector<uint8_t> LoadHexFixture(const std::string& name)
{
    std::string path = !name.empty() && name[0] == '/' ? name : std::string(VLTR_TEST_FIXTURES_DIR) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read fixture " << path;
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> bytes;
    if (!DecodeHexText(text.str(), bytes)) {
        ADD_FAILURE() << "fixture " << path << " is not valid hex";
        return {};
    }
    return bytes;
}

std::string LoadHexFixtureText(const std::string& name)
{
    std::vector<uint8_t> bytes = LoadHexFixture(name);
    // Built from a range, so zero bytes do not cut the string short.
    return std::string(bytes.begin(), bytes.end());
}
