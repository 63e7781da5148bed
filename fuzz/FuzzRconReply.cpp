// A remote-console answer datagram split into console lines. The first byte
// picks the game.
#include "FuzzSupport.h"

#include "core/GameTable.h"
#include "rcon/RconPacket.h"

#include <climits>
#include <string>

// Splits the input into console lines, requires each to be non-empty and free of control
// characters, and passes it on with the flag both ways.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > INT_MAX)
        return 0;
    const int game = data[0] % MAX_GAMES;
    const auto lines = RconAnswerLines(game, reinterpret_cast<const char*>(data + 1),
                                       static_cast<int32_t>(size - 1));
    for (const std::string& line : lines) {
        FUZZ_REQUIRE(!line.empty(), "an empty console line");
        // Unsigned, so that bytes from 0x80 up pass the test instead of counting as negative.
        for (unsigned char c : line)
            FUZZ_REQUIRE(c >= 0x20 && c != 0x7F, "a control character reached the console");
        RconConsoleLine(&line, true);
        RconConsoleLine(&line, false);
    }
    // A null line must be accepted too.
    RconConsoleLine(nullptr, true);
    return 0;
}
