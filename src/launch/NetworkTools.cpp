/*
 * Builds the argument list for a ping or a route trace to the host part of a host-and-port text.
 * The port is parsed off and dropped, and the route tracer is picked by searching $PATH.
 */
#include "launch/NetworkTools.h"

#include "core/HostPort.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

// The first of `names` found on $PATH, else the first name.
std::string FirstOnPath(std::initializer_list<const char*> names)
{
    const char* path = std::getenv("PATH");
    for (const char* name : names) {
        std::string_view dirs = path ? path : "";
        while (!dirs.empty()) {
            const size_t colon = dirs.find(':');
            const std::string dir(dirs.substr(0, colon));
            std::error_code error;
            // The error_code overload keeps an unreadable folder from throwing; it just counts as
            // no match.
            if (!dir.empty() && std::filesystem::is_regular_file(dir + "/" + name, error))
                return name;
            dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        }
    }
    return *names.begin();
}

} // namespace

bool NetworkToolCommand(NetworkTool tool, const std::string& addressAndPort, std::vector<std::string>& argv)
{
    std::string text = addressAndPort;
    int32_t port = 0;
    const char* host = ParseHostPort(text.data(), &port);
    const std::string hostText = host ? host : "";
    // A host starting with '-' would be read by the tool as an option, so it is refused and argv
    // stays untouched.
    if (!hostText.empty() && hostText[0] == '-')
        return false;
    if (tool == NetworkTool::Ping)
        argv = {"ping", "-c", "4", hostText}; // as many echoes as the classic tool, then it ends
    else
        argv = {FirstOnPath({"traceroute", "tracepath"}), hostText};
    return true;
}
