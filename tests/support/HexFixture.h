#pragma once
// Datagram fixtures stored as hex text (tests/fixtures/*.hex): pairs of hex
// digits, separated by any white space; "#" starts a comment that runs to the
// end of the line. One file holds one datagram.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Decodes hex text; false (and `bytes` holding what was read so far) on a
// character that is no hex digit or an odd number of digits.
bool DecodeHexText(std::string_view text, std::vector<uint8_t>& bytes);

// Reads and decodes a fixture by file name (relative to the fixtures folder)
// or absolute path. Records a test failure and returns no bytes when the
// file is missing or is not valid hex.
std::vector<uint8_t> LoadHexFixture(const std::string& name);

// The fixture's bytes as text (the datagram may hold zero bytes).
std::string LoadHexFixtureText(const std::string& name);
