/*
 * Fills a server record from typed text, leaving `record` untouched when nothing stands before the
 * first blank.
 */
#include "commands/QuickConnect.h"

#include "core/HostPort.h"
#include "core/Text.h"

#include <cstring>

bool QuickConnectRecord(const std::string& typed, int32_t defaultPort, SERVER_INFO& record)
{
    std::string text = typed.substr(0, typed.find(' '));
    if (text.empty())
        return false;
    std::memset(&record, 0, sizeof(record));
    int32_t port = 0;
    const char* host = ParseHostPort(text.data(), &port);
    CopyText(record.szAddress, host ? host : "");
    // Port text without leading digits falls back too: "host:abc" parses to 0.
    record.nPort = port != 0 ? port : defaultPort;
    record.cGameIndex = -1;
    record.nIndex = SERVER_INDEX_NONE;
    return true;
}
