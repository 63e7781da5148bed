// The simulator's hostile forms, asked directly: each reply or way of sending
// is what its name says, so the refresh tests against them test something.
#include "SimTestKit.h"

#include "tools/sim/HostileForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Returns a pointer into the simulator's manifest, so the simulator must outlive its use; null
// when no server has the state, which the callers turn into a test failure with ASSERT_TRUE.
const sim::ManifestServer* FirstOf(const sim::SimProcess& simulator, sim::ServerState state)
{
    for (const sim::ManifestServer& server : simulator.GetManifest().servers) {
        if (server.state == state)
            return &server;
    }
    return nullptr;
}

// After each hit the search resumes one character further on, not behind the match, so overlapping
// hits count too: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(SimHostile, ContentFormsSendWhatTheyAreNamedFor)
{
    // All eight servers are malformed and the hostile kinds are dealt out in turn, so each of the
    // eight states that this test and the next look up has a server.
    auto simulator = StartSim({"--servers", "q3=8", "--malformed", "1", "--malformed-kinds", "hostile",
                               "--brief-manifest", "--lifetime", "60"});
    ASSERT_TRUE(simulator);
    const std::string request = QuakeRequest("getstatus");
    // Pairs a state with a predicate on its raw reply. The text with an embedded zero byte is
    // built with its length, 10, because the constructor without one would stop at the zero and
    // search for "Front" alone.
    struct Case {
        sim::ServerState state;
        std::function<bool(const std::string&)> holds;
    } cases[] = {
        {sim::ServerState::Huge, [](const std::string& r) { return r.size() > 60000 && r.size() <= sim::kMaxDatagramBytes; }},
        {sim::ServerState::Crowd, [](const std::string& r) { return Count(r, "\n") > 2000 && r.size() <= sim::kMaxDatagramBytes; }},
        {sim::ServerState::Valueless,
         [](const std::string& r) { return r.find("\\sv_lonekey\n") != std::string::npos && r.find("\\sv_empty\\\\") != std::string::npos; }},
        {sim::ServerState::NulNames, [](const std::string& r) { return r.find(std::string("Front\0Back", 10)) != std::string::npos; }},
        {sim::ServerState::BadText,
         [](const std::string& r) { return r.find("\xE2\x80\xAE") != std::string::npos && r.find("\xC3\x28") != std::string::npos; }},
    };
    UdpClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(sim::StateName(c.state));
        const sim::ManifestServer* server = FirstOf(*simulator, c.state);
        ASSERT_TRUE(server);
        std::optional<std::string> reply = client.Ask(server->port, request);
        ASSERT_TRUE(reply);
        // rfind from position 0 matches at the very start or not at all, so this is a prefix test:
        // even a hostile body comes behind the regular header.
        EXPECT_EQ(reply->rfind("\xff\xff\xff\xffstatusResponse\n", 0), 0u);
        EXPECT_TRUE(c.holds(*reply)) << reply->size() << " bytes";
    }
}

TEST(SimHostile, WireFormsAnswerFromElsewhereUnaskedAndOverAndOver)
{
    auto simulator = StartSim({"--servers", "q3=8", "--malformed", "1", "--malformed-kinds", "hostile",
                               "--brief-manifest", "--lifetime", "60"});
    ASSERT_TRUE(simulator);
    const std::string request = QuakeRequest("getstatus");
    // Reads until half a second passes without a datagram. The sender's port is kept beside the
    // bytes, because the checks below turn on where a reply came from.
    auto collect = [](UdpClient& client) {
        std::vector<std::pair<uint16_t, std::string>> got;
        while (auto datagram = client.Receive(std::chrono::milliseconds(500)))
            got.push_back(*datagram);
        return got;
    };

    // Each form gets its own client, so that late datagrams of one cannot be counted for the next.
    UdpClient otherPortClient;
    const sim::ManifestServer* otherPort = FirstOf(*simulator, sim::ServerState::OtherPort);
    ASSERT_TRUE(otherPort);
    otherPortClient.Send(otherPort->port, request);
    auto fromElsewhere = collect(otherPortClient);
    ASSERT_EQ(fromElsewhere.size(), 1u);
    EXPECT_NE(fromElsewhere[0].first, otherPort->port);

    UdpClient unaskedClient;
    const sim::ManifestServer* unasked = FirstOf(*simulator, sim::ServerState::Unasked);
    ASSERT_TRUE(unasked);
    unaskedClient.Send(unasked->port, request);
    auto replies = collect(unaskedClient);
    ASSERT_EQ(replies.size(), 4u);
    // One of the four datagrams comes from the port that was asked, the other three from
    // elsewhere.
    EXPECT_EQ(std::count_if(replies.begin(), replies.end(), [&](const auto& r) { return r.first == unasked->port; }), 1);

    UdpClient repeatClient;
    const sim::ManifestServer* repeat = FirstOf(*simulator, sim::ServerState::Repeat);
    ASSERT_TRUE(repeat);
    repeatClient.Send(repeat->port, request);
    auto repeated = collect(repeatClient);
    // The socket's buffer keeps only part of the thousand; every one is the same reply.
    ASSERT_GT(repeated.size(), 10u);
    for (const auto& [port, bytes] : repeated) {
        EXPECT_EQ(port, repeat->port);
        EXPECT_EQ(bytes, repeated[0].second);
    }
}
