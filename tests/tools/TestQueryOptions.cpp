// valtorin-query's command line in-process: values after '=' or a blank,
// and the argument each refused line names.
#include "tools/query/QueryOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Runs ParseQueryOptions in-process and checks it from two sides. The first test parses each
// command line twice, once with the value as a separate argument and once after '=', and needs
// equal results; it then reads single fields of three more lines, since equality alone would not
// show a value that both forms get wrong. The second test feeds lines that must be refused and
// compares the error text word for word. Joined puts brackets around the arguments in failure
// messages, so that an empty one or one with a blank stays visible.
std::string Joined(const Args& args)
{
    std::string line;
    for (const std::string& arg : args)
        line += "[" + arg + "]";
    return line;
}

TEST(QueryOptions, ValuesAfterAnEqualsSignReadAsAfterABlank)
{
    const std::pair<Args, Args> cases[] = {
        {{"--game", "q3", "127.0.0.1:27960"}, {"--game=q3", "127.0.0.1:27960"}},
        {{"127.0.0.1", "--json", "--game", "q4"}, {"127.0.0.1", "--json", "--game=q4"}},
        {{"--game", "q3", "--master", "127.0.0.1:27950"}, {"--game=q3", "--master=127.0.0.1:27950"}},
        {{"--game", "etqw", "--master-url", "http://127.0.0.1/list?a=b"},
         {"--game=etqw", "--master-url=http://127.0.0.1/list?a=b"}},
        {{"--game", "q3", "--master", ""}, {"--game=q3", "--master="}},
        {{"--game", "q3", "--master", "--json"}, {"--game=q3", "--master=--json"}},
        {{"--game", "q3", "--refresh", "--threads", "4", "--pause-ms", "0", "--timeout-ms", "500",
          "--stop-after", "2.5"},
         {"--game=q3", "--refresh", "--threads=4", "--pause-ms=0", "--timeout-ms=500",
          "--stop-after=2.5"}},
        {{"--game", "q3", "--refresh", "--engine", "inflight", "--in-flight", "20000", "--rate", "10",
          "--retries", "3"},
         {"--game=q3", "--refresh", "--engine=inflight", "--in-flight=20000", "--rate=10", "--retries=3"}},
    };
    for (const auto& [blank, equals] : cases) {
        SCOPED_TRACE(Joined(equals));
        std::string error;
        const std::optional<QueryOptions> expected = ParseQueryOptions(blank, &error);
        // Stops the test on failure, because the comparison below dereferences both optionals.
        ASSERT_TRUE(expected) << error;
        const std::optional<QueryOptions> parsed = ParseQueryOptions(equals, &error);
        ASSERT_TRUE(parsed) << error;
        EXPECT_EQ(*parsed, *expected);
    }

    std::string error;
    const std::optional<QueryOptions> refresh = ParseQueryOptions(
        {"--game=q3", "--refresh", "--threads=4", "--pause-ms=0", "--timeout-ms=500",
         "--stop-after=2.5", "--master=127.0.0.1:27950"},
        &error);
    ASSERT_TRUE(refresh) << error;
    EXPECT_EQ(refresh->mode, QueryMode::Refresh);
    EXPECT_EQ(refresh->game, "q3");
    EXPECT_EQ(refresh->master, "127.0.0.1:27950");
    EXPECT_EQ(refresh->threads, 4);
    EXPECT_EQ(refresh->pauseMs, 0);
    EXPECT_EQ(refresh->timeoutMs, 500);
    // The option is given in seconds and kept in milliseconds: 2.5 becomes 2500.
    EXPECT_EQ(refresh->stopAfterMs, 2500);

    const std::optional<QueryOptions> rcon =
        ParseQueryOptions({"127.0.0.1:27961", "--rcon", "kick all", "--game=q3", "--raw", "--timeout-ms=300"}, &error);
    ASSERT_TRUE(rcon) << error;
    EXPECT_EQ(rcon->mode, QueryMode::Rcon);
    EXPECT_EQ(rcon->target, "127.0.0.1:27961");
    EXPECT_EQ(rcon->rconCommand, "kick all");
    EXPECT_TRUE(rcon->raw);
    EXPECT_EQ(rcon->timeoutMs, 300);
    EXPECT_FALSE(refresh->engine) << "the setting stands unless given";

    // Several of these values sit at the accepted side of a limit, and the refused lines below
    // hold the other side: --rate takes 10 and 100000 but not 9, --in-flight 1 and 20000 but not
    // 20001, --retries 0 and 3 but not 4.
    const std::optional<QueryOptions> paced = ParseQueryOptions(
        {"--game=q3", "--refresh", "--engine=threads", "--in-flight=1", "--rate=100000", "--retries=0",
         "--repeat=2"},
        &error);
    ASSERT_TRUE(paced) << error;
    // The engine's word is kept as a number, and threads is 0.
    EXPECT_EQ(paced->engine, 0);
    EXPECT_EQ(paced->inFlight, 1);
    EXPECT_EQ(paced->rate, 100000);
    EXPECT_EQ(paced->retries, 0);
    EXPECT_EQ(paced->repeat, 2);
}

TEST(QueryOptions, RefusedLinesSayWhy)
{
    // The wording depends on how the value was given: --threads=0 is quoted whole, while --threads
    // 0 as two arguments is reported as '--threads' without its value. Good options that do not
    // fit together get a sentence about the combination instead, and an empty --game= counts as no
    // game at all.
    const std::pair<Args, std::string> cases[] = {
        {{"--game=q3", "--json=yes", "127.0.0.1"}, "unexpected argument '--json=yes'"},
        {{"--game=q3", "--refresh", "--threads=0"}, "unexpected argument '--threads=0'"},
        {{"--game", "q3", "--refresh", "--threads", "0"}, "unexpected argument '--threads'"},
        {{"--game=q3", "--refresh", "--threads="}, "unexpected argument '--threads='"},
        {{"--game=q3", "--refresh", "--stop-after=1.2.3"}, "unexpected argument '--stop-after=1.2.3'"},
        {{"--game=q3", "--refresh", "--engine=fast"}, "unexpected argument '--engine=fast'"},
        {{"--game=q3", "--refresh", "--in-flight=20001"}, "unexpected argument '--in-flight=20001'"},
        {{"--game=q3", "--refresh", "--rate=9"}, "unexpected argument '--rate=9'"},
        {{"--game=q3", "--refresh", "--retries=4"}, "unexpected argument '--retries=4'"},
        {{"--game=q3", "--rate=100", "127.0.0.1"},
         "--threads, --pause-ms, --timeout-ms, --stop-after, --engine, --in-flight, --rate, "
         "--retries and --repeat go with --refresh"},
        {{"--game=q3", "--refresh", "--repeat=11"}, "unexpected argument '--repeat=11'"},
        {{"--game=q3", "--bogus=1"}, "unexpected argument '--bogus=1'"},
        {{"--game=q3", "127.0.0.1", "--game"}, "unexpected argument '--game'"},
        {{"--game=q3", "127.0.0.1", "127.0.0.2"}, "unexpected argument '127.0.0.2'"},
        {{"--game=q3", "127.0.0.1", "-h"}, "unexpected argument '-h'"},
        {{"--game=q3", "127.0.0.1", "--games"}, "unexpected argument '--games'"},
        {{"--game=q3", ""}, "unexpected argument ''"},
        {{"--game=", "127.0.0.1"}, "need --game GAME and HOST[:PORT]"},
        {{"--game=q3", "--master=127.0.0.1", "--master-url=http://127.0.0.1/"},
         "give either --master or --master-url, not both"},
        {{"--game=q3", "127.0.0.1", "--rcon="}, "--rcon needs a command"},
        {{"--game=q3", "--rcon=status"}, "need --game GAME and HOST[:PORT] with --rcon"},
        {{"127.0.0.1", "--rcon=status"}, "need --game GAME and HOST[:PORT] with --rcon"},
        {{"--game=q3", "127.0.0.1", "--rcon=status", "--json"},
         "--rcon goes with one server, not with --refresh, --master, --master-url or --json"},
        {{"--game=q3", "--refresh", "--rcon=status"},
         "--rcon goes with one server, not with --refresh, --master, --master-url or --json"},
        {{"--game=q3", "127.0.0.1", "--rcon=status", "--threads=2"},
         "--rcon takes --timeout-ms, not the refresh's tuning options"},
        {{"--game=q3", "127.0.0.1", "--raw"}, "--raw goes with --rcon"},
    };
    for (const auto& [args, why] : cases) {
        // A fresh string for each case keeps one case's message from satisfying the next.
        std::string error;
        EXPECT_FALSE(ParseQueryOptions(args, &error)) << Joined(args);
        EXPECT_EQ(error, why) << Joined(args);
    }
}

} // namespace
