/*
 * Registers one route for the list text and one for each regular file found below a folder, then
 * starts the server, so the routes are in place before the first request. A failure on the way
 * goes through one helper, which fills the optional error text and stops the server.
 */
#include "tools/sim/HttpSite.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace sim {

namespace fs = std::filesystem;

bool HttpSite::Start(const std::string& listText, const std::string& root, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error) {
            *error = why;
        }
        m_server.Stop();
        return false;
    };
    m_server.Route(kServerListPath, httpd::Text(200, listText));
    if (!root.empty()) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) {
            return fail("--http-root is not a folder: " + root);
        }
        // Stepping with increment(ec) instead of ++ keeps a folder that can't be read from
        // throwing: the loop ends with ec set, and the check after it tells this from a normal
        // end.
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file(ec)) {
                continue;
            }
            const fs::path file = it->path();
            const std::string urlPath = "/" + fs::relative(file, root, ec).generic_string();
            // The path is captured by value because the handler runs long after the loop's
            // variable is gone.
            m_server.Route(urlPath, [file](const httpd::Request&) {
                std::ifstream in(file, std::ios::binary);
                if (!in) {
                    return httpd::Html(404, httpd::ErrorPage(404));
                }
                std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                return httpd::Text(200, std::move(body), "application/octet-stream");
            });
        }
        if (ec) {
            return fail("cannot read " + root + ": " + ec.message());
        }
    }
    if (!m_server.Start(0)) {
        return fail("cannot start the HTTP server on 127.0.0.1");
    }
    return true;
}

} // namespace sim
