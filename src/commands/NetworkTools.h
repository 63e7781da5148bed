#pragma once
// Ping and trace route of a server: the program and its argument vector.
// The host goes in as one argument and is never read as an option.
#include <string>
#include <vector>

enum class NetworkTool { Ping, TraceRoute };

// The command for `addressAndPort` ("host:port"; the port is dropped). False
// when the host begins with '-', which the tool would take for an option.
// An empty host is passed on as it is: the tool reports it.
bool NetworkToolCommand(NetworkTool tool, const std::string& addressAndPort, std::vector<std::string>& argv);
