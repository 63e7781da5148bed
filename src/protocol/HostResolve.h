#pragma once
// Turns the host text of a server address into an IPv4 address.
#include <cstdint>

// A host whose first character is a letter is looked up by name (IPv4 stream
// endpoint for `port`); anything else is parsed as dotted IPv4 text with
// inet_addr rules (so "255.255.255.255" counts as a failure). Returns the
// address in host byte order, 0 on failure (logged at level 10).
uint32_t ResolveHost(const char* host, const char* port);
