/*
 * Checks ParseHostPort, which splits a text in place into host and port: it cuts at the last '/',
 * then at the first ':', and reads leading digits as the port.
 */
#include "core/HostPort.h"

#include <gtest/gtest.h>

#include <string>

TEST(ParseHostPort, SplitsHostAndPortByTheirRules)
{
    struct Case {
        const char* input;
        const char* host;
        int32_t port;
    } cases[] = {
        {"192.0.2.10", "192.0.2.10", 0},
        {"192.0.2.10:27960", "192.0.2.10", 27960},
        {"192.0.2.10:27960/", "192.0.2.10", 27960},
        {"192.0.2.10:27960/extra/", "192.0.2.10", 27960}, // only the last '/' cuts
        {"server.example:abc", "server.example", 0},      // no digits: 0
        {"host:12x", "host", 12},
        {"h:1:2", "h", 1},                                // the first ':' cuts
        {"a/b:1", "a", 0},                                // the ':' was after the last '/'
        {":27960", "", 27960},
        {"/", "", 0},
    };
    for (const Case& c : cases) {
        // The parser needs writable text, so the literal is copied; the copy must outlive the
        // returned host.
        std::string text = c.input;
        // Starting at -1 proves that a port of 0 was written and not just left over.
        int32_t port = -1;
        const char* host = ParseHostPort(text.data(), &port);
        // Stops before the comparison below would read through a null pointer.
        ASSERT_NE(host, nullptr) << c.input;
        EXPECT_STREQ(host, c.host) << c.input;
        EXPECT_EQ(port, c.port) << c.input;
    }
}

TEST(ParseHostPort, EmptyTextGivesNullAndPortZero)
{
    char empty[] = "";
    int32_t port = 99;
    EXPECT_EQ(ParseHostPort(empty, &port), nullptr);
    EXPECT_EQ(port, 0);
}
