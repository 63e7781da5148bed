// The download library: one HTTP(S) GET into a file in the download folder,
// over libcurl's easy interface.
#include "fetch/Fetchwell.h"

#include "platform/System.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Reads grow from 32000 bytes by 1024 per read up to 128000, so the progress
// steps and the blocks the HTML check looks at do not depend on how the
// network happened to split the data.
constexpr size_t kFirstChunk = 32000;
constexpr size_t kChunkGrowth = 1024;
constexpr size_t kLargestChunk = 128000;

constexpr int kRedirectLimit = 10;
// A server that accepts nothing, or sends nothing, would otherwise hold the
// caller's thread for good: a refresh or an update check would never end.
constexpr long kConnectTimeoutSeconds = 60;
constexpr long kStallSeconds = 60;

std::mutex g_pathLock;
std::string g_downloadFolder;
std::string g_commonMapFolder;

bool StorePath(std::string& buffer, const char* path, const char* caller)
{
    std::lock_guard<std::mutex> lock(g_pathLock);
    buffer.clear();
    if (!path) {
        DebugOutputF("%s: no path given\n", caller);
        return false;
    }
    size_t length = ::strnlen(path, FWL_PATH_SIZE);
    if (length >= FWL_PATH_SIZE) {
        DebugOutputF("%s: path of %d characters or more refused\n", caller, FWL_PATH_SIZE);
        return false;
    }
    buffer.assign(path, length);
    DebugOutputF("%s\n", path);
    return true;
}

std::string DownloadFolder()
{
    std::lock_guard<std::mutex> lock(g_pathLock);
    return g_downloadFolder;
}

// The file must land in the download folder: a name that is a path (the names
// of update files come from the update description on the web) is refused,
// and so is one that names no file in it.
bool IsPlainName(const char* name)
{
    return *name && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

// Creates a new file next to `path` under a name of its own (path + ".tmp" +
// six letters or digits), with the mode a plain create would give it.
int CreateTemporaryNextTo(const std::string& path, std::string& temp)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + ".tmp";
        for (int i = 0; i < 6; ++i)
            temp += kLetters[pick(random)];
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

CURLcode GlobalInit()
{
    static std::once_flag once;
    static CURLcode result = CURLE_FAILED_INIT;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result;
}

class Download {
public:
    Download(CURL* curl, const FWL_ProgressSink* sink, std::string localPath)
        : m_curl(curl), m_sink(sink), m_localPath(std::move(localPath)), m_chunk(kLargestChunk)
    {
    }
    ~Download() { DropFile(); }

    int Run(const char* url);

private:
    static size_t OnData(char* data, size_t size, size_t count, void* self);
    bool OpenResponse();
    void Report();
    bool CompleteRead();
    bool WriteToFile(const char* data, size_t size);
    bool CloseFile();
    bool PutFileInPlace();
    void DropFile();
    int Percent() const;

    CURL* m_curl;
    const FWL_ProgressSink* m_sink;
    std::string m_localPath;
    std::string m_tempPath; // where the body goes until it is complete

    bool m_opened = false; // the final answer's headers are in and its body is being read
    long m_httpError = 0;  // the status of an answer refused as an HTTP error
    bool m_fileError = false; // the local file could not be created or written
    int m_fd = -1;
    long long m_total = 0;
    long long m_received = 0;
    int m_result = FWL_OK;

    std::vector<char> m_chunk;
    size_t m_chunkSize = kFirstChunk;
    size_t m_filled = 0;
};

int Download::Run(const char* url)
{
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    // Always from the origin server, never from a cache on the way.
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");

    curl_easy_setopt(m_curl, CURLOPT_URL, url);
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, "Fetchwell");
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, headers);
    // Only the web: an address or a redirect to file://, ftp:// and the like is refused.
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_curl, CURLOPT_MAXREDIRS, static_cast<long>(kRedirectLimit));
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    // Called from worker threads: no SIGALRM for name look-up time-outs.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &Download::OnData);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    // The proxy comes from the environment (http_proxy, https_proxy, no_proxy), libcurl's default.

    CURLcode code = curl_easy_perform(m_curl);
    curl_slist_free_all(headers);

    // An empty body never reaches OnData: take the answer now.
    if (code == CURLE_OK && !m_opened && !OpenResponse())
        code = CURLE_HTTP_RETURNED_ERROR;

    if (m_fileError) {
        DropFile();
        return FWL_FAILED;
    }
    if (m_httpError) {
        // An error status is a failure: its body is the server's message, not the file.
        DebugOutputF("%s: %x\n", "InternetOpenUrl Error", static_cast<unsigned>(CURLE_HTTP_RETURNED_ERROR));
        DebugOutputF("HTTP status %ld\n", m_httpError);
        return FWL_FAILED;
    }
    if (code != CURLE_OK) {
        DebugOutputF("%s: %x\n", m_opened ? "InternetReadFile Error" : "InternetOpenUrl Error",
                     static_cast<unsigned>(code));
        DebugOutputF("%s\n", errorText[0] ? errorText : curl_easy_strerror(code));
        // A broken transfer leaves no half file: the previous file, if any, stays.
        DropFile();
        return FWL_FAILED;
    }

    if (m_filled > 0) {
        if (!CompleteRead()) {
            DropFile();
            return FWL_FAILED;
        }
        Report();
    }
    // The final read returned nothing: the file is complete.
    return PutFileInPlace() ? m_result : FWL_FAILED;
}

size_t Download::OnData(char* data, size_t size, size_t count, void* self)
{
    auto& download = *static_cast<Download*>(self);
    size_t bytes = size * count;
    if (!download.m_opened && !download.OpenResponse())
        return 0; // ends the transfer
    for (size_t left = bytes; left > 0;) {
        size_t take = std::min(left, download.m_chunkSize - download.m_filled);
        std::memcpy(download.m_chunk.data() + download.m_filled, data, take);
        download.m_filled += take;
        data += take;
        left -= take;
        if (download.m_filled == download.m_chunkSize) {
            if (!download.CompleteRead())
                return 0; // ends the transfer: the file cannot take the data
            download.Report();
        }
    }
    return bytes;
}

// Runs once the headers of the final answer (after any redirects) are in.
bool Download::OpenResponse()
{
    long status = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) {
        m_httpError = status;
        return false;
    }

    curl_off_t length = -1;
    if (curl_easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0) {
        DebugOutput("HttpQueryInfo Error\n");
        length = 0;
    }
    m_total = static_cast<long long>(length);
    DebugOutputF("Size to download %lld\n", m_total);

    // Files have no text mode here: every byte is written as it came, so there
    // is no mode to set and nothing that could refuse it (FWL_BAD_MODE).

    // Opened by its full path: other threads of the program may move the
    // current folder at any time. The body goes to a temporary file that
    // replaces the local one only once it is complete.
    m_fd = CreateTemporaryNextTo(m_localPath, m_tempPath);
    if (m_fd < 0) {
        DebugOutputF("%s: %s\n", m_localPath.c_str(), SystemErrorText(errno).c_str());
        m_fileError = true;
        return false;
    }

    if (m_sink && m_sink->setRange)
        m_sink->setRange(m_sink->context, 0, 100);
    m_opened = true;
    Report();
    return true;
}

int Download::Percent() const
{
    if (m_total <= 0)
        return m_received > 0 ? 100 : 0; // no length: empty until data arrives, then full
    double percent = static_cast<double>(m_received) / static_cast<double>(m_total) * 100.0;
    return static_cast<int>(std::min(percent, 100.0));
}

// Before every read.
void Download::Report()
{
    char text[96];
    std::snprintf(text, sizeof text, "Downloaded %lld of %lld KBytes\n", m_received / 1000, m_total / 1000);
    DebugOutput(text);
    if (!m_sink)
        return;
    if (m_sink->setText)
        m_sink->setText(m_sink->context, text);
    if (m_sink->setPosition)
        m_sink->setPosition(m_sink->context, Percent());
}

bool Download::CompleteRead()
{
    const char* data = m_chunk.data();
    size_t size = m_filled;
    m_received += static_cast<long long>(size);
    // A web page where a file was expected (an error page served with 200, a
    // portal's login page): the caller is told, the page is kept for a look.
    if ((size >= 9 && std::memcmp(data, "<!DOCTYPE", 9) == 0) ||
        (size >= 4 && (std::memcmp(data, "<HTM", 4) == 0 || std::memcmp(data, "<htm", 4) == 0)))
        m_result = FWL_HTML;
    m_filled = 0;
    m_chunkSize = std::min(m_chunkSize + kChunkGrowth, kLargestChunk);
    return WriteToFile(data, size);
}

bool Download::WriteToFile(const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(m_fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            DebugOutputF("%s: %s\n", m_localPath.c_str(), SystemErrorText(written < 0 ? errno : ENOSPC).c_str());
            m_fileError = true;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool Download::CloseFile()
{
    if (m_fd < 0)
        return true;
    bool closed = ::close(m_fd) == 0;
    if (!closed)
        DebugOutputF("%s: %x\n", "CloseHandle Error", static_cast<unsigned>(errno));
    m_fd = -1;
    return closed;
}

// The complete body takes the local file's place in one step.
bool Download::PutFileInPlace()
{
    bool ok = ::fsync(m_fd) == 0;
    ok = CloseFile() && ok;
    if (ok && ::rename(m_tempPath.c_str(), m_localPath.c_str()) == 0) {
        m_tempPath.clear();
        return true;
    }
    DebugOutputF("%s: %s\n", m_localPath.c_str(), SystemErrorText(errno).c_str());
    DropFile();
    return false;
}

void Download::DropFile()
{
    CloseFile();
    if (!m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
}

} // namespace

extern "C" {

FETCHWELL_API int Fetchwell(const char* url, const char* file, const FWL_ProgressSink* sink)
{
    if (!url || !file) {
        DebugOutput("Fetchwell: no address or no file name\n");
        return FWL_FAILED;
    }
    if (!IsPlainName(file)) {
        DebugOutputF("Fetchwell: file name \"%s\" refused: it must not leave the download folder\n", file);
        return FWL_FAILED;
    }
    // A refused FWL_SetPath leaves no folder; writing into whatever folder is
    // current would put the file where nobody looks for it.
    std::string folder = DownloadFolder();
    if (folder.empty()) {
        DebugOutput("Fetchwell: no download folder set\n");
        return FWL_FAILED;
    }
    std::string localPath = folder;
    if (localPath.back() != '/')
        localPath += '/';
    localPath += file;

    CURLcode init = GlobalInit();
    CURL* curl = init == CURLE_OK ? curl_easy_init() : nullptr;
    if (!curl) {
        DebugOutputF("%s: %x\n", "InternetOpen Error",
                     static_cast<unsigned>(init != CURLE_OK ? init : CURLE_FAILED_INIT));
        return FWL_FAILED;
    }
    int result = Download(curl, sink, std::move(localPath)).Run(url);
    curl_easy_cleanup(curl);
    return result;
}

FETCHWELL_API bool FWL_SetPath(const char* path)
{
    return StorePath(g_downloadFolder, path, "FWL_SetPath");
}

FETCHWELL_API bool FWL_SetCommonMapPath(const char* path)
{
    return StorePath(g_commonMapFolder, path, "FWL_SetCommonMapPath");
}

} // extern "C"
