#include "commands/NetworkTools.h"

#include "core/HostPort.h"
#include "platform/Spawn.h"

bool NetworkToolCommand(NetworkTool tool, const std::string& addressAndPort, std::vector<std::string>& argv)
{
    std::string text = addressAndPort;
    int32_t port = 0;
    const char* host = ParseHostPort(text.data(), &port);
    const std::string hostText = host ? host : "";
    if (!hostText.empty() && hostText[0] == '-')
        return false;
    if (tool == NetworkTool::Ping)
        argv = {"ping", "-c", "4", hostText}; // as many echoes as the classic tool, then it ends
    else if (FindExecutable("traceroute").empty() && !FindExecutable("tracepath").empty())
        argv = {"tracepath", hostText}; // iputils' stand-in where traceroute is not installed
    else
        argv = {"traceroute", hostText};
    return true;
}
