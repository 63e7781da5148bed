#pragma once
// The simulator's HTTP side: the Quake Wars server list at kServerListPath and
// the files of a folder (for update downloads), served by the loopback HTTP
// library on its own threads beside the event loop.
#include "tools/httpd/HttpServer.h"

#include <cstdint>
#include <string>

namespace sim {

inline constexpr const char* kServerListPath = "/ipgetter/";

class HttpSite {
public:
    // `listText` is served at kServerListPath; every regular file below `root`
    // (when not empty) at "/" + its path relative to `root`, read afresh on
    // each request so a test may change it between downloads. Files added to
    // the folder after Start are not served.
    bool Start(const std::string& listText, const std::string& root, std::string* error);
    void Stop() { m_server.Stop(); }
    uint16_t Port() const { return m_server.Port(); }
    uint64_t Requests() const { return m_server.Requests().size(); }

private:
    httpd::HttpServer m_server;
};

} // namespace sim
