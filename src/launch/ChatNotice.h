#pragma once
// Telling a running IRC client about a join, the Linux way of handing mIRC a
// command: a running WeeChat through its FIFO, else a running HexChat through
// `hexchat -e --command=...`. The text is a client command ("/ame ...").
//
// WeeChat's FIFO is looked for, in this order, in $WEECHAT_HOME,
// $XDG_RUNTIME_DIR/weechat (without that variable the cache folder
// $XDG_CACHE_HOME/weechat or ~/.cache/weechat), $XDG_DATA_HOME/weechat
// (~/.local/share/weechat) and ~/.weechat, named weechat_fifo or
// weechat_fifo_<pid>. A FIFO nobody reads (left by a WeeChat that ended)
// does not count.
//
// Everything runs on the user-interface thread; the channel is held between
// MIRC_Connect and MIRC_Disconnect.
#include <string>
#include <string_view>

// Finds a client. Without one shows "mIRC is unavailable." (default caption)
// and returns false.
bool MIRC_Connect();

// Hands `text` to the connected client as one command line: control
// characters (CR, LF, ...) are removed first, so text from a server can never
// become a second command. True when the client took it.
bool MIRC_Send(const char* text);

// Releases the channel; safe to call without a connection.
void MIRC_Disconnect();

// `text` without its control characters (bytes below 0x20, and 0x7F).
std::string StripControlCharacters(std::string_view text);
