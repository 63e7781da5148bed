#pragma once
#include <cstdint>

// Splits "host:port/rest" in place. Sets *port to 0; returns null for an empty
// text. Otherwise cuts the text at its last '/', then at its first ':' with
// the port taken from the digits after it (atoi rules: none gives 0), and
// returns `text`, which now holds the host part.
char* ParseHostPort(char* text, int32_t* port);
