#pragma once
// What valtorin-query prints about one queried server: a copy of the record
// with its players and rules, as text for people or JSON for scripts.
#include "core/ServerInfo.h"

#include <string>
#include <utility>
#include <vector>

struct PlayerEntry {
    uint8_t cClientNum = 0;
    int32_t nPing = 0;
    int32_t nScore = 0;
    std::string szName;
    std::string szTeam;
};

struct ServerReport {
    SERVER_INFO record{};
    std::vector<PlayerEntry> players;
    std::vector<std::pair<std::string, std::string>> rules; // reply order
};

// Copies a player list / rule list into the report (the query releases the lists).
void CollectPlayers(ServerReport& report, const PLAYER_INFO* players);
void CollectRules(ServerReport& report, const SERVER_RULES* rules);

// Texts with colour codes removed, and control and direction characters made
// harmless like FormatRecordLine's, so each stays on its line.
std::string FormatReportText(const ServerReport& report);

// One JSON object; texts raw, plus "...Plain" copies without colour codes.
std::string FormatReportJson(const ServerReport& report);

// The record's fields alone, as the report's object holds them (no players,
// no rules, no newline).
std::string FormatRecordJson(const SERVER_INFO& record);

// One tab-separated line: address:port, "answered" / "dead" / "not scanned",
// ping, players/slots, map, name without colour codes; map and name with
// their control characters blanked, so the line stays one line.
std::string FormatRecordLine(const SERVER_INFO& record);

// A JSON string literal for single-byte wire text: bytes above 127 are taken
// as Latin-1 so the output is always valid UTF-8.
std::string JsonString(const std::string& text);
