#pragma once
// A small HTTP/1.1 server on loopback for tests, benchmarks and the simulator.
// It answers scripted routes: a fixed status, headers and body, or a body made
// on the fly (so a large download is never held in memory), sent with a
// Content-Length, close-delimited or chunked, optionally slow, stalled or cut
// short. One thread accepts; each connection gets its own thread, so a stalled
// answer never holds up the others. Every connection is closed after one answer.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httpd {

enum class Framing {
    ContentLength,  // "Content-Length: N"
    CloseDelimited, // no length: the body ends when the connection closes
    Chunked,        // "Transfer-Encoding: chunked"
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method;
    std::string target; // as sent: "/path?query", or absolute when sent to a proxy
    std::string path;   // target without scheme, host and query
    HeaderList headers;

    // The value of the first header of that name (case-insensitive); nullopt when absent.
    std::optional<std::string> Header(std::string_view name) const;
};

struct Response {
    int status = 200;
    HeaderList headers; // sent as given, after the status line
    std::string body;
    // When set, the body is this many bytes of GeneratedByte(offset), made while sending.
    std::optional<uint64_t> generatedSize;
    Framing framing = Framing::ContentLength;

    // Pacing and faults.
    std::chrono::milliseconds headerDelay{0}; // wait before the status line
    size_t sendBlock = 16384;                 // body bytes per send (and per chunk when chunked)
    std::chrono::milliseconds blockDelay{0};  // pause between two blocks: a slow server
    std::optional<uint64_t> stallAfter;       // stop sending after this many body bytes and
                                              // hold the connection until the client leaves
    std::optional<uint64_t> closeAfter;       // close the connection after this many body bytes

    uint64_t BodySize() const { return generatedSize ? *generatedSize : body.size(); }
};

// The generated body: a fixed, position-dependent byte pattern that is not
// periodic within a read buffer, so a lost, doubled or reordered block shows.
uint8_t GeneratedByte(uint64_t offset);
std::string GeneratedBody(uint64_t size);

// Ready-made answers.
Response Text(int status, std::string body, std::string contentType = "text/plain");
Response Html(int status, std::string page);
Response Generated(uint64_t size, Framing framing = Framing::ContentLength);
Response Redirect(std::string location, int status = 302);
// An error page as web servers send it: "<!DOCTYPE html>..." with the status in its title.
std::string ErrorPage(int status);
// The reason phrase of a status ("Not Found"); "Unknown" for ones not listed.
const char* ReasonPhrase(int status);

class HttpServer {
public:
    using Handler = std::function<Response(const Request&)>;

    HttpServer();
    ~HttpServer(); // stops the server
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Routes match the request's path exactly; others answer 404 with ErrorPage(404).
    // Routes may be added or replaced while the server runs.
    void Route(const std::string& path, Response response);
    void Route(const std::string& path, Handler handler);

    // Listens on 127.0.0.1 (port 0: one the kernel picks). False when it cannot.
    bool Start(uint16_t port = 0);
    // Ends every connection, including stalled ones, and joins all threads.
    void Stop();

    uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:<port>" + path
    std::string Url(std::string_view path) const;

    // Every request received so far, in order of arrival.
    std::vector<Request> Requests() const;
    size_t RequestCount(std::string_view path) const;

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void AcceptLoop();
    void Serve(Connection& connection);
    Handler FindRoute(const std::string& path) const;
    void ReapFinished(bool all);

    int m_listenFd = -1;
    int m_wakeRead = -1; // readable once Stop() has been called
    int m_wakeWrite = -1;
    uint16_t m_port = 0;
    std::thread m_acceptThread;

    mutable std::mutex m_lock; // guards the routes, the request log and the connection list
    std::map<std::string, Handler> m_routes;
    std::vector<Request> m_requests;
    std::list<std::unique_ptr<Connection>> m_connections;
};

} // namespace httpd
