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

// "https://<host><path and query>" of the player search for `nickname` in
// `game` (0 to 4): the Quake Wars statistics for game 1, YAWN's player search
// for the others.
struct PlayerSearchHosts {
    std::string etqwStats; // Enemy Territory - Quake Wars
    std::string yawn;      // every other game
};
std::string PlayerSearchAddress(int game, const std::string& nickname, const PlayerSearchHosts& hosts);

// Percent-encodes everything but the unreserved characters (letters, digits, "-._~").
std::string PercentEncode(const std::string& text);
