// One remote-console command from a script: sent with the engine's console
// session, every datagram of the answer printed as text.
#include "rcon/RconPacket.h"
#include "rcon/RconSession.h"
#include "storage/Settings.h"
#include "core/Text.h"
#include "tools/query/Commands.h"
#include "tools/query/ExitCodes.h"
#include "tools/query/HeadlessEngine.h"
#include "tools/query/RconPassword.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Datagrams of one answer follow each other closely; this long a silence
// after one of them ends the answer.
constexpr int kAnswerGapMs = 500;

// The answers' lines as the console shows them.
class LinesOutput : public RconOutput {
public:
    explicit LinesOutput(bool colorFilter) : m_colorFilter(colorFilter) {}
    void ClearLines() override { lines.clear(); }
    void AddLine(const std::string* piece) override { lines.push_back(RconConsoleLine(piece, m_colorFilter)); }

    std::vector<std::string> lines;

private:
    bool m_colorFilter;
};

// What servers answer instead of running a command with a wrong or no password.
bool IsRefusal(const std::string& line)
{
    return line == "Bad rconpassword." || line == "No rconpassword set on the server.";
}

} // namespace

int RunRcon(const QueryOptions& options)
{
    StartEngine();
    const std::optional<ServerTarget> target = ReadServerTarget(options);
    if (!target)
        return EXIT_BAD_ARGUMENTS;
    const std::optional<std::string> password = ReadRconPassword();
    if (!password) {
        std::fprintf(stderr, "valtorin-query: no password: set VALTORIN_RCON_PASSWORD or give it on standard input\n");
        return EXIT_BAD_ARGUMENTS;
    }

    SERVER_INFO server{};
    CopyText(server.szAddress, target->host);
    server.nPort = target->port;
    server.nIndex = SERVER_INDEX_NONE;
    server.cGameIndex = static_cast<int8_t>(target->game);

    LinesOutput output(!options.raw);
    RconSession session(output);
    const char* host = target->host.c_str();
    if (session.Connect(&server) != RCON_OK || session.SendCommand(*password, *options.rconCommand) != RCON_OK) {
        std::fprintf(stderr, "valtorin-query: cannot reach %s:%d\n", host, target->port);
        return EXIT_NO_ANSWER;
    }
    const int timeoutMs = options.timeoutMs.value_or(CurrentSocketTimeoutMs());
    int datagrams = 0;
    for (int waitMs = timeoutMs; session.Receive(waitMs); waitMs = std::min(timeoutMs, kAnswerGapMs))
        ++datagrams;
    if (datagrams == 0) {
        std::fprintf(stderr, "valtorin-query: no answer from %s:%d\n", host, target->port);
        return EXIT_NO_ANSWER;
    }
    for (const std::string& line : output.lines)
        std::printf("%s\n", line.c_str());
    if (std::any_of(output.lines.begin(), output.lines.end(), IsRefusal)) {
        std::fprintf(stderr, "valtorin-query: %s:%d refused the password\n", host, target->port);
        return EXIT_NO_ANSWER;
    }
    return EXIT_ANSWERED;
}
