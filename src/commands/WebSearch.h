#pragma once
// The address of a server's page on a web server-search site: the current
// game decides the site and the query; the address goes in percent-encoded.
#include <string>

struct WebSearchHosts {
    std::string splatterladder; // Enemy Territory - Quake Wars
    std::string yawn;           // every other game
};

// "https://<host><path and query>" for the server "address:port" of `game`.
std::string WebSearchAddress(int game, const std::string& addressAndPort, const WebSearchHosts& hosts);

// Percent-encodes everything but the unreserved characters (letters, digits, "-._~").
std::string PercentEncode(const std::string& text);
