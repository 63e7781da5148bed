#pragma once
// The bytes of one remote-console command and the lines of one answer, per
// game. Three forms exist:
//  - idTech 4 (Quake Wars, Quake 4): FF FF "rcon" FF password FF command FF;
//    the answer is FF FF "print" 00, a 4-byte id, then the text.
//  - every Quake III-engine game (Enemy Territory, Quake 3, RTCW, the Call of
//    Duty games, Warsow): FF FF FF FF rcon "password" command, the password
//    quoted so one with blanks still arrives whole (these servers accept it
//    with or without quotes); the answer is FF FF FF FF "print", then text.
// No terminating zero is sent.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The datagram that sends `command` with `password` to a server of `game`.
std::string BuildRconPacket(int game, std::string_view password, std::string_view command);

// Bytes after the leading run of FF bytes that precede an answer's text.
int RconAnswerHeaderSize(int game);

// The lines of one answer datagram: its text (after the FF run and the
// header, up to the first zero byte) split at backslashes and line feeds,
// empty pieces dropped and control characters removed from each piece, so
// the console shows text only. A datagram too short for its header has no
// lines.
std::vector<std::string> RconAnswerLines(int game, const char* data, int32_t length);

// What the console shows for one piece of an answer: "Unknown command" for
// none (an answer without text), else the text, without colour codes when
// `colorFilter` is set.
std::string RconConsoleLine(const std::string* piece, bool colorFilter);
