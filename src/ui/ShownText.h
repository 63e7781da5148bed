#pragma once
// Server text (a name, a map, a player's name as seen, a rule) as any widget,
// window title or notice of the window shows it: made harmless for one line
// (browse/DisplayText.h) and read byte by byte as Latin-1, as the lists read
// their cells. The bytes kept in the records stay as received.
#include <QString>

#include <string_view>

QString ShownText(std::string_view text);
