// The real DB-IP data fetched by scripts/setup and copied beside the library
// by the build: converted as the program does it, then checked row by row.
#include "LandivoTestSupport.h"

#include "landivo/CountryFlags.h"
#include "landivo/Landivo.h"
#include "support/Sandbox.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

const std::string kRealCsv = std::string(VLTR_BUILD_BIN_DIR) + "/" LANDIVO_CSV_NAME;

class LandivoRealData : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FileExists(kRealCsv))
            GTEST_SKIP() << "country data " << kRealCsv << " not installed (run scripts/setup, then build)";
        ASSERT_EQ(::symlink(kRealCsv.c_str(), (sandbox.ExeDir() + "/" LANDIVO_CSV_NAME).c_str()), 0);
        ASSERT_TRUE(LDV_SetPath(sandbox.ExeDir().c_str()));
        ASSERT_EQ(fnConvertDatabase(), LANDIVO_CONVERTED);
        ASSERT_GT(fnLandivoInit(), 300000u);
    }

    Sandbox sandbox;
};

} // namespace

TEST_F(LandivoRealData, WellKnownAddresses)
{
    // As the pinned data has them.
    struct Case {
        const char* address;
        const char* name;
        const char* code;
        uint32_t index;
    };
    const Case cases[] = {
        {"8.8.8.8", "United States", "us", 163},   // Google DNS
        {"1.1.1.1", "Australia", "au", 8},         // Cloudflare DNS, registered by APNIC in Australia
        {"9.9.9.9", "United States", "us", 163},   // Quad9
        {"193.0.14.129", "Netherlands", "nl", 118}, // k.root-servers.net (RIPE NCC)
        {"202.12.27.33", "Japan", "jp", 84},       // m.root-servers.net (WIDE)
        {"1.178.112.0", "Palestine, State of", "ps", 175}, // a known country without a flag picture
        {"10.0.0.1", "Unknown", "zz", 175},
        {"172.16.0.1", "Unknown", "zz", 175},
        {"192.168.1.1", "Unknown", "zz", 175},
        {"127.0.0.1", "Unknown", "zz", 175},
        {"0.0.0.0", "Unknown", "zz", 175},
        {"255.255.255.255", "Unknown", "zz", 175},
    };
    for (const Case& c : cases) {
        Answer answer = LookUp(c.address);
        EXPECT_EQ(answer.name, c.name) << c.address;
        EXPECT_EQ(answer.code, c.code) << c.address;
        EXPECT_EQ(answer.index, c.index) << c.address;
    }
}

TEST_F(LandivoRealData, EveryRowOfTheDataAnswersItsCountry)
{
    std::ifstream csv(kRealCsv);
    std::string line;
    size_t rows = 0, unnamed = 0;
    int mismatches = 0;
    while (std::getline(csv, line)) {
        unsigned long first = 0, last = 0;
        char upper[3] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "%lu,%lu,%2[A-Z]", &first, &last, upper), 3) << line;
        const char code[3] = {static_cast<char>(upper[0] + 32), static_cast<char>(upper[1] + 32), '\0'};
        const uint32_t index = CountryFlagIndex(code);
        const std::string shown = code; // kept even without a flag picture
        for (unsigned long ip : {first, last, first + (last - first) / 2}) {
            Answer answer = LookUp(static_cast<uint32_t>(ip));
            if (answer.code != shown || answer.index != index || answer.name.empty()) {
                if (++mismatches <= 5)
                    ADD_FAILURE() << line << ": got " << answer.code << " " << answer.index << " " << answer.name;
            }
            if (answer.name == "Unknown")
                ++unnamed;
        }
        ++rows;
    }
    EXPECT_GT(rows, 300000u);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(unnamed, 0u); // every code of the data has a name
}
