#pragma once
// The record joined by quick connect: an address typed into the search field.
#include "core/ServerInfo.h"

#include <string>

// Cuts `typed` at its first blank and splits "host:port" (`defaultPort`, the
// joining game's, when no port is typed). The record belongs to no
// collection (nIndex 999999, cGameIndex -1) and has no password. False for
// an empty text.
bool QuickConnectRecord(const std::string& typed, int32_t defaultPort, SERVER_INFO& record);
