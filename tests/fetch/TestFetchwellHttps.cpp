// HTTPS reaches TLS and checks the server's certificate: a loopback server with
// a self-signed certificate (made and served by the openssl program) is refused.
#include "FetchTestKit.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Starts a program found through PATH with its standard streams on /dev/null, and returns its
// process id or -1. The caller must wait for the child. The argument pointers refer to the
// caller's strings, which outlive the spawn call.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& folder = {})
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    // posix_spawnp returns its error code directly, so any value but 0 means that no child is to
    // be used.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Gives -1 both when the program did not start and when a signal ended it, so only 0 means
// success.
int RunToEnd(const std::vector<std::string>& arguments)
{
    pid_t pid = Spawn(arguments);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Probes with a real connection and closes it at once, so the server sees a client that leaves
// without a handshake.
bool Accepts(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Owns the child: it is ended and waited for at the end of the scope, also when a failed ASSERT
// leaves the test early. The check for a positive id matters because kill with -1 would signal
// every process it may reach.
class ChildProcess {
public:
    explicit ChildProcess(pid_t pid) : m_pid(pid) {}
    ~ChildProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // With WNOHANG, waitpid returns 0 only while the child is still running.
    bool Running() const { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid;
};

} // namespace

TEST_F(FetchwellTest, HttpsRefusesAnUntrustedCertificate)
{
    const std::string key = sandbox.Path("key.pem");
    const std::string certificate = sandbox.Path("cert.pem");
    // The key is left unencrypted (-nodes), since a server without a terminal could not ask for a
    // passphrase.
    if (RunToEnd({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                  "-keyout", key, "-out", certificate, "-days", "1", "-subj", "/CN=127.0.0.1"}) != 0)
        GTEST_SKIP() << "the openssl program is not available";

    // The requested file really exists, so its absence cannot explain the failed download.
    WriteWholeFile(sandbox.Path("www/list.txt"), "192.0.2.1:27733\n");
    const uint16_t port = ClosedLoopbackPort();
    ChildProcess tlsServer(Spawn({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                                  certificate, "-key", key, "-WWW", "-quiet"},
                                 sandbox.Path("www"))); // -WWW serves its current folder
    // Polling stops when the port answers, the server exits or 20 seconds pass; the check after
    // the loop tells success from the other two.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Accepts(port) && tlsServer.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(Accepts(port)) << "openssl s_server did not start";

    DebugCapture capture(sandbox);
    // The error code in the debug output is hexadecimal: 3c is 60.
    EXPECT_EQ(FWL_FAILED, Fetchwell(("https://127.0.0.1:" + std::to_string(port) + "/list.txt").c_str(),
                                    "list.txt", nullptr));
    // Refused at the certificate check (CURLE_PEER_FAILED_VERIFICATION), after the TLS handshake began.
    EXPECT_NE(std::string::npos, capture.Text().find("InternetOpenUrl Error: 3c\n")) << capture.Text();
    EXPECT_FALSE(FileExists(Local("list.txt")));
}
