#pragma once
// The ET Quake Wars server list: the list service's answer, stored by the
// download library as "etqwservers.txt" in the user data folder.
//
// The file is text: tokens separated by white space, each "host:port",
// optionally followed by "/" and more text, e.g.
//   "203.0.113.7:27733 198.51.100.2:27733/etqw"
#include <cstddef>
#include <cstdint>

// The name of the list file in the user data folder.
inline constexpr char ETQW_LIST_FILE[] = "etqwservers.txt";

// The longest token taken from the file; longer ones are skipped whole.
inline constexpr size_t ETQW_MAX_TOKEN = 80;

// Adds every address of the list file to the ET Quake Wars collection
// (game 1) as a plain, not favourite server (AddServer: known ones are kept
// as they are, a token without a port gives port 0). A missing file adds
// nothing; a file that is no regular file or too big is logged and adds
// nothing. Sets game 1's ServerCount to the size of its collection and
// returns that size.
int32_t LoadEtqwServerList();
