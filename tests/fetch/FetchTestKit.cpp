/*
 * Filters recorded progress calls, redirects standard error into a sandbox file, and readies a
 * download folder and a loopback server before each test body. Progress calls are kept as prefixed
 * lines, so the filters pick them by prefix from a copy taken under the lock. The capture changes
 * state of the whole process, descriptor 2 and an environment variable, until its text is first
 * read or it is destroyed.
 */
#include "FetchTestKit.h"

#include <algorithm>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

std::vector<int> ProgressRecorder::Positions() const
{
    std::vector<int> positions;
    for (const auto& call : Calls())
        if (call.rfind("pos ", 0) == 0)
            positions.push_back(std::stoi(call.substr(4)));
    return positions;
}

std::vector<std::string> ProgressRecorder::Texts() const
{
    std::vector<std::string> texts;
    for (const auto& call : Calls())
        if (call.rfind("text ", 0) == 0)
            texts.push_back(call.substr(5));
    return texts;
}

DebugCapture::DebugCapture(Sandbox& sandbox) : m_sandbox(sandbox), m_path(sandbox.Path("stderr.txt"))
{
    m_sandbox.SetEnv("VALTORIN_DEBUG", "1");
    // Text still buffered belongs to the old standard error and must leave before the descriptor
    // changes.
    std::fflush(stderr);
    m_savedStderr = ::dup(STDERR_FILENO);
    int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

DebugCapture::~DebugCapture()
{
    Text();
}

std::string DebugCapture::Text()
{
    // Only the first call restores anything; later calls, the destructor's included, find -1 and
    // just read the file again.
    if (m_savedStderr >= 0) {
        std::fflush(stderr);
        ::dup2(m_savedStderr, STDERR_FILENO);
        ::close(m_savedStderr);
        m_savedStderr = -1;
        m_sandbox.SetEnv("VALTORIN_DEBUG", "");
    }
    return ReadWholeFile(m_path);
}

std::vector<std::string> FetchwellTest::FolderNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void FetchwellTest::SetUp()
{
    // A proxy set in the environment would receive the loopback requests.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        sandbox.SetEnv(name, "");
        ::unsetenv(name);
    }
    folder = sandbox.Path("downloads");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(FWL_SetPath(folder.c_str()));
    ASSERT_TRUE(server.Start());
}

// The address keeps port 0, so bind picks a free port and getsockname reads it back.
uint16_t ClosedLoopbackPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}
