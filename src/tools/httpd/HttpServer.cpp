/*
 * Runs a small HTTP/1.1 server on the loopback address that gives one prepared or computed
 * response per connection and keeps a record of the requests it parsed. Start() opens a wake pipe
 * and a listening socket; an accept thread then hands each connection to its own thread, where
 * Serve() reads the head, looks up the handler by path and sends the response with its delays,
 * stalls and cut-offs. Socket waits and delays go through WaitFor(), which also watches the pipe.
 * Stop() writes one byte that nobody reads, so it stays visible to all threads. m_lock guards
 * routes, recorded requests and the connection list.
 */
#include "tools/httpd/HttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace httpd {

namespace {

// Tested before each read, so a head can pass the limit by up to one 4096-byte buffer before it is
// refused.
constexpr size_t kMaxRequestHead = 64 * 1024;
// Applies to each wait for more bytes, not to the whole head; arriving data starts it again.
constexpr int kRequestTimeoutMs = 10000;
constexpr int kLingerMs = 2000;

// Stopped also covers a failed poll(), so callers need only one way out.
enum class Wait { Ready, TimedOut, Stopped };

// Waits for `events` on `fd` or for the stop signal on `wakeFd` (fd < 0: only
// the stop signal or the time-out). timeoutMs < 0 waits without limit.
Wait WaitFor(int fd, short events, int wakeFd, int timeoutMs)
{
    // The wake pipe sits in slot 0 and is examined first, so a stop wins even when the socket is
    // ready as well.
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd, events, 0}};
    nfds_t count = fd >= 0 ? 2 : 1;
    for (;;) {
        int ready = ::poll(fds, count, timeoutMs);
        // An interrupted wait starts over with the full time-out.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[0].revents & POLLIN))
            return Wait::Stopped;
        if (ready == 0)
            return Wait::TimedOut;
        // Also reached when poll() reports an error or hang-up on `fd`; the caller learns the
        // details from its next recv() or send().
        return Wait::Ready;
    }
}

// True once the kernel has accepted all bytes, which does not mean that the client has received
// them. False after a stop or a connection error.
bool SendAll(int fd, const char* data, size_t size, int wakeFd)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the process. MSG_DONTWAIT makes a full send buffer return at once, so
        // that the waiting happens in WaitFor(), where a stop is noticed.
        ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            data += sent;
            size -= static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A client that stops reading is not given up on: only Stop() ends the wait.
            if (WaitFor(fd, POLLOUT, wakeFd, -1) != Wait::Ready)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

bool SendText(int fd, const std::string& text, int wakeFd)
{
    return SendAll(fd, text.data(), text.size(), wakeFd);
}

// Reads and drops whatever the client sends until it closes its side, the
// time-out passes or the server stops. Closing with unread input would make
// the kernel reset the connection and could cut off the end of the answer.
void DrainUntilClosed(int fd, int wakeFd, int timeoutMs)
{
    char scrap[4096];
    for (;;) {
        // The time-out starts again after each piece of data, so it limits silence, not the total
        // time.
        if (WaitFor(fd, POLLIN, wakeFd, timeoutMs) != Wait::Ready)
            return;
        ssize_t got = ::recv(fd, scrap, sizeof scrap, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return;
    }
}

// Sizes are compared first because the views need not end in a zero and strncasecmp() is told to
// read a.size() characters from both.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool HasHeader(const HeaderList& headers, std::string_view name)
{
    for (const auto& header : headers)
        if (EqualsNoCase(header.first, name))
            return true;
    return false;
}

std::string Trim(std::string_view text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

std::string PathOf(const std::string& target)
{
    std::string_view rest = target;
    // Absolute form, as a client sends it to a proxy.
    for (std::string_view scheme : {"http://", "https://"}) {
        if (rest.size() >= scheme.size() && EqualsNoCase(rest.substr(0, scheme.size()), scheme)) {
            rest.remove_prefix(scheme.size());
            size_t slash = rest.find('/');
            rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
            break;
        }
    }
    size_t end = rest.find_first_of("?#");
    // With no query or fragment `end` is npos, and substr() then takes the rest whole.
    return std::string(rest.substr(0, end));
}

// Expects the head without its closing blank line but with the CRLF of its last line, as Serve()
// cuts it; the first find() relies on that CRLF. The request line needs two spaces: in "GET /a
// HTTP/1.1" they are at 3 and 6, so the target is the two characters from 4. What follows the
// second space is not checked.
bool ParseRequestHead(const std::string& head, Request& request)
{
    size_t lineEnd = head.find("\r\n");
    std::string_view line = std::string_view(head).substr(0, lineEnd);
    size_t space1 = line.find(' ');
    size_t space2 = space1 == std::string_view::npos ? space1 : line.find(' ', space1 + 1);
    if (space2 == std::string_view::npos)
        return false;
    request.method = std::string(line.substr(0, space1));
    request.target = std::string(line.substr(space1 + 1, space2 - space1 - 1));
    request.path = PathOf(request.target);

    size_t pos = lineEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos)
            end = head.size();
        std::string_view header = std::string_view(head).substr(pos, end - pos);
        // Only the first colon splits, so "Host: a:80" keeps "a:80" as its value. A line without a
        // colon is dropped and does not fail the request.
        size_t colon = header.find(':');
        if (colon != std::string_view::npos)
            request.headers.emplace_back(Trim(header.substr(0, colon)), Trim(header.substr(colon + 1)));
        pos = end + 2;
    }
    return true;
}

// splitmix64: cheap, and no block of a generated body repeats another.
uint64_t Mix(uint64_t word)
{
    uint64_t z = word + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Writes the same bytes GeneratedByte() gives for these offsets, however the body is split into
// blocks. Single bytes lead up to the next multiple of eight, whole words follow, and single bytes
// finish. For offset 5 and size 14 that is bytes 5 to 7, word 1 for bytes 8 to 15, then bytes 16
// to 18.
void FillGenerated(uint64_t offset, char* out, size_t size)
{
    // One mix per eight bytes: the server must not be what a download benchmark measures.
    size_t i = 0;
    for (; i < size && (offset + i) % 8 != 0; ++i)
        out[i] = static_cast<char>(GeneratedByte(offset + i));
    for (; i + 8 <= size; i += 8) {
        uint64_t word = Mix((offset + i) / 8);
        // Shifting takes the low byte first on any machine, matching GeneratedByte(); copying the
        // word's memory would depend on byte order.
        for (int b = 0; b < 8; ++b)
            out[i + b] = static_cast<char>(word >> (8 * b));
    }
    for (; i < size; ++i)
        out[i] = static_cast<char>(GeneratedByte(offset + i));
}

// Replaces `out` with one piece of the body. The caller keeps offset and size within the body: an
// offset beyond a stored body would make assign() throw.
void FillBody(const Response& response, uint64_t offset, size_t size, std::string& out)
{
    out.resize(size);
    if (response.generatedSize)
        FillGenerated(offset, out.data(), size);
    else
        out.assign(response.body, static_cast<size_t>(offset), size);
}

} // namespace

// The first header of that name wins. An empty optional means it was not sent, which differs from
// one sent with an empty value.
std::optional<std::string> Request::Header(std::string_view name) const
{
    for (const auto& header : headers)
        if (EqualsNoCase(header.first, name))
            return header.second;
    return std::nullopt;
}

// Any byte can be computed without those before it: offset 13 is byte 5 of word 1, so Mix(1) is
// shifted right by 40 bits.
uint8_t GeneratedByte(uint64_t offset)
{
    return static_cast<uint8_t>(Mix(offset / 8) >> (8 * (offset % 8)));
}

// Builds the whole body in memory, equal to what a Generated() response of this size sends, so a
// received download can be compared with it.
std::string GeneratedBody(uint64_t size)
{
    std::string body(size, '\0');
    FillGenerated(0, body.data(), size);
    return body;
}

const char* ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Unknown";
    }
}

Response Text(int status, std::string body, std::string contentType)
{
    Response response;
    response.status = status;
    response.headers.emplace_back("Content-Type", std::move(contentType));
    response.body = std::move(body);
    return response;
}

Response Html(int status, std::string page)
{
    return Text(status, std::move(page), "text/html; charset=iso-8859-1");
}

// Stores only the size; FillBody() produces the bytes block by block while sending, so a huge body
// costs no memory.
Response Generated(uint64_t size, Framing framing)
{
    Response response;
    response.headers.emplace_back("Content-Type", "application/octet-stream");
    response.generatedSize = size;
    response.framing = framing;
    return response;
}

Response Redirect(std::string location, int status)
{
    Response response = Html(status, "<html><body>Moved</body></html>\n");
    response.headers.emplace_back("Location", std::move(location));
    return response;
}

std::string ErrorPage(int status)
{
    char page[512];
    std::snprintf(page, sizeof page,
                  "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n"
                  "<html><head>\n<title>%d %s</title>\n</head><body>\n<h1>%s</h1>\n"
                  "<p>The requested URL was not found on this server.</p>\n</body></html>\n",
                  status, ReasonPhrase(status), ReasonPhrase(status));
    return page;
}

HttpServer::HttpServer() = default;

HttpServer::~HttpServer()
{
    // The threads use this object and must be joined before its members go; destroying a joinable
    // std::thread would also end the process.
    Stop();
}

void HttpServer::Route(const std::string& path, Response response)
{
    // The lambda owns the response and returns a copy for each request. Naming Handler explicitly
    // selects the other overload.
    Route(path, Handler([response = std::move(response)](const Request&) { return response; }));
}

// Replaces an earlier route for the same path. It may be called while the server runs: a request
// already being answered keeps the copy that FindRoute() gave it.
void HttpServer::Route(const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_routes[path] = std::move(handler);
}

// Port 0 lets the kernel pick a free port, which getsockname() reads back for Url(). Returns false
// when already started or when a step fails; the failure path uses Stop() to close whatever was
// opened.
bool HttpServer::Start(uint16_t port)
{
    if (m_listenFd >= 0)
        return false;
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0)
        return false;
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];

    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets a restarted server bind its port while old connections still linger in the
    // kernel.
    int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_listenFd < 0 || ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 64) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        Stop();
        return false;
    }
    m_port = ntohs(address.sin_port);
    // Started last, because the thread reads the descriptors without a lock.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

// The order matters: wake all waits, join the accept thread so no connection can be added, join
// the connection threads, and only then close the descriptors they were polling. Calling it again
// does nothing more. It must not be called from a handler, whose own thread it would have to join.
// Routes and recorded requests survive a stop.
void HttpServer::Stop()
{
    if (m_wakeWrite >= 0) {
        char signal = 1;
        while (::write(m_wakeWrite, &signal, 1) < 0 && errno == EINTR) {
        }
    }
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    ReapFinished(true);
    for (int* fd : {&m_listenFd, &m_wakeRead, &m_wakeWrite}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

std::string HttpServer::Url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::vector<Request> HttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

// Compares the path without its query, so "/a?x=1" counts for "/a".
size_t HttpServer::RequestCount(std::string_view path) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    size_t count = 0;
    for (const auto& request : m_requests)
        count += request.path == path;
    return count;
}

// Returns a copy, so the handler runs without m_lock and may itself use methods that take it. An
// unknown path gives an empty Handler, which Serve() turns into a 404.
HttpServer::Handler HttpServer::FindRoute(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_routes.find(path);
    return found == m_routes.end() ? Handler() : found->second;
}

// Moves the connections out under the lock and joins them after releasing it: a connection thread
// needs m_lock in Serve(), so joining while holding it could deadlock. With `all` set the stop
// signal must already be out, or the join may wait for a slow client.
void HttpServer::ReapFinished(bool all)
{
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (all || (*it)->done) {
                finished.push_back(std::move(*it));
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& connection : finished)
        if (connection->thread.joinable())
            connection->thread.join();
}

void HttpServer::AcceptLoop()
{
    for (;;) {
        if (WaitFor(m_listenFd, POLLIN, m_wakeRead, -1) != Wait::Ready)
            return;
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Finished threads are collected only here and in Stop(), so the last ones remain until
        // another client connects or the server stops.
        ReapFinished(false);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        // The Connection stays at one heap address while its unique_ptr moves into the list, so
        // this reference remains valid for the new thread.
        Connection& ref = *connection;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_connections.push_back(std::move(connection));
        }
        // Only this thread reaps while the server runs, and Stop() joins it before reaping, so
        // `thread` is assigned before anyone can join it.
        ref.thread = std::thread([this, &ref] {
            Serve(ref);
            ::close(ref.fd);
            ref.done = true;
        });
    }
}

// Handles one request and returns; the calling thread closes the socket, so each early return here
// simply ends the connection.
void HttpServer::Serve(Connection& connection)
{
    const int fd = connection.fd;
    std::string head;
    char buffer[4096];
    size_t headEnd;
    while ((headEnd = head.find("\r\n\r\n")) == std::string::npos) {
        if (head.size() > kMaxRequestHead || WaitFor(fd, POLLIN, m_wakeRead, kRequestTimeoutMs) != Wait::Ready)
            return;
        ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0)
            return;
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return;
        }
        head.append(buffer, static_cast<size_t>(got));
    }
    // Keeps the CRLF of the last line and drops the blank line along with any body bytes already
    // read. For "GET / HTTP/1.1" without headers headEnd is 14 and 16 bytes remain.
    head.resize(headEnd + 2);

    Request request;
    if (!ParseRequestHead(head, request)) {
        SendText(fd, "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", m_wakeRead);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Recorded before the handler and any delay, so a request counts even if its answer is
        // later stalled or cut off. One that cannot be parsed is not recorded.
        m_requests.push_back(request);
    }
    Handler handler = FindRoute(request.path);
    Response response = handler ? handler(request) : Html(404, ErrorPage(404));

    if (response.headerDelay.count() > 0 &&
        WaitFor(-1, 0, m_wakeRead, static_cast<int>(response.headerDelay.count())) == Wait::Stopped)
        return;

    const uint64_t bodySize = response.BodySize();
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + ReasonPhrase(response.status) + "\r\n";
    // Headers set by the response take the place of the automatic ones here and below, so a route
    // can announce a length that differs from its body.
    if (!HasHeader(response.headers, "Connection"))
        out += "Connection: close\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    if (response.framing == Framing::ContentLength && !HasHeader(response.headers, "Content-Length"))
        out += "Content-Length: " + std::to_string(bodySize) + "\r\n";
    if (response.framing == Framing::Chunked && !HasHeader(response.headers, "Transfer-Encoding"))
        out += "Transfer-Encoding: chunked\r\n";
    out += "\r\n";
    if (!SendText(fd, out, m_wakeRead))
        return;

    // A HEAD request gets the same headers, the body's length included, but no body.
    if (request.method != "HEAD") {
        const size_t block = response.sendBlock ? response.sendBlock : 16384;
        std::optional<uint64_t> limit;
        if (response.stallAfter)
            limit = response.stallAfter;
        // The smaller limit decides. With stallAfter 300 and closeAfter 200 the body stops at 200
        // and the connection closes; when both are equal, the check after the loop lets closing
        // win.
        if (response.closeAfter && (!limit || *response.closeAfter < *limit))
            limit = response.closeAfter;
        uint64_t sent = 0;
        while (sent < bodySize && (!limit || sent < *limit)) {
            uint64_t left = bodySize - sent;
            if (limit)
                left = std::min(left, *limit - sent);
            // A body of 40000 bytes with the default block goes out as 16384, 16384 and 7232.
            size_t size = static_cast<size_t>(std::min<uint64_t>(left, block));
            FillBody(response, sent, size, out);
            if (response.framing == Framing::Chunked) {
                char line[32];
                // Chunk sizes are hexadecimal: a block of 16384 bytes is preceded by "4000".
                std::snprintf(line, sizeof line, "%zx\r\n", size);
                out.insert(0, line);
                out += "\r\n";
            }
            if (!SendText(fd, out, m_wakeRead))
                return;
            sent += size;
            // No pause follows the block that completes the body.
            if (response.blockDelay.count() > 0 && sent < bodySize &&
                WaitFor(-1, 0, m_wakeRead, static_cast<int>(response.blockDelay.count())) == Wait::Stopped)
                return;
        }
        // Only a limit can end the loop short of the full body.
        if (sent < bodySize) {
            if (response.closeAfter && sent == *response.closeAfter)
                return; // cut off mid-body
            DrainUntilClosed(fd, m_wakeRead, -1); // stalled until the client gives up
            return;
        }
        // The empty chunk marks the end of the body. It is sent only after a complete one, so a
        // client can tell a cut-off transfer from a finished one.
        if (response.framing == Framing::Chunked && !SendText(fd, "0\r\n\r\n", m_wakeRead))
            return;
    }
    ::shutdown(fd, SHUT_WR);
    // The sending side is already shut, so the client sees the end of the answer while its
    // remaining input is still being read.
    DrainUntilClosed(fd, m_wakeRead, kLingerMs);
}

} // namespace httpd
