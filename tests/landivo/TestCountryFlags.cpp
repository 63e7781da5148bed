// The 176-code flag table and the flag pictures the build makes from it.
#include "landivo/CountryFlags.h"
#include "support/Sandbox.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <FreeImage.h>

#include <string>

TEST(CountryFlags, IndexIsThePositionOfTheFirstEqualCode)
{
    // Case does not matter: "US" finds the same 163 as "us". Null, empty, too short, too long and
    // unlisted codes all end at 175, the place of "zz".
    const std::pair<const char*, uint32_t> cases[] = {
        {"ae", 0},   {"au", 8},   {"de", 44},  {"eu", 53},  {"gb", 59},  {"jp", 84},  {"le", 96},
        {"tp", 154}, {"uk", 162}, {"us", 163}, {"yu", 172}, {"zw", 174}, {"zz", 175}, {"US", 163},
        {"Gb", 59},  {"xx", 175}, {"rs", 175}, {"", 175},   {"usa", 175}, {"u", 175}, {nullptr, 175},
    };
    for (auto [code, index] : cases)
        EXPECT_EQ(CountryFlagIndex(code), index) << (code ? code : "(null)");

    // Every code is two lower-case letters and finds itself.
    for (uint32_t i = 0; i < COUNTRY_FLAG_COUNT; ++i) {
        const std::string code = g_szCountryFlagCodes[i];
        EXPECT_TRUE(code.size() == 2 && islower(code[0]) && islower(code[1])) << i;
        // The search returns the first equal code, so finding i for the code at i also proves that
        // the table holds no duplicates.
        EXPECT_EQ(CountryFlagIndex(code.c_str()), i) << code;
    }
}

TEST(CountryFlags, EveryFlagPictureIs18By12AndLoads)
{
    FreeImage_Initialise(FALSE);
    for (const char* code : g_szCountryFlagCodes) {
        const std::string path = std::string(VLTR_BUILD_BIN_DIR) + "/flags/flag_" + code + ".gif";
        ASSERT_TRUE(FileExists(path)) << path;
        FIBITMAP* picture = FreeImage_Load(FIF_GIF, path.c_str(), 0);
        ASSERT_TRUE(picture) << path;
        EXPECT_EQ(FreeImage_GetWidth(picture), 18u) << code;
        EXPECT_EQ(FreeImage_GetHeight(picture), 12u) << code;
        FreeImage_Unload(picture);
    }
    FreeImage_DeInitialise();
}

namespace {

// The picture's pixels as 32-bit colours, alpha included.
std::string Pixels(const std::string& path)
{
    // An empty result means the picture did not load. A loaded 18 by 12 flag gives 18 * 12 * 4 =
    // 864 bytes.
    FIBITMAP* picture = FreeImage_Load(FIF_GIF, path.c_str(), 0);
    if (!picture)
        return {};
    FIBITMAP* colours = FreeImage_ConvertTo32Bits(picture);
    std::string bytes;
    // FreeImage numbers scan lines from the bottom, so the string starts with the lowest row of
    // the picture.
    for (unsigned y = 0; y < FreeImage_GetHeight(colours); ++y)
        bytes.append(reinterpret_cast<const char*>(FreeImage_GetScanLine(colours, static_cast<int>(y))),
                     FreeImage_GetWidth(colours) * 4);
    // The conversion made a second bitmap, so both have to be released.
    FreeImage_Unload(colours);
    FreeImage_Unload(picture);
    return bytes;
}

} // namespace

TEST(CountryFlags, SubstitutesShareAPictureAndUnknownCodesLookAlike)
{
    FreeImage_Initialise(FALSE);
    auto flag = [](const char* code) { return Pixels(std::string(VLTR_BUILD_BIN_DIR) + "/flags/flag_" + code + ".gif"); };
    EXPECT_EQ(flag("uk"), flag("gb"));
    EXPECT_EQ(flag("le"), flag("zz"));
    EXPECT_NE(flag("zz"), flag("us"));
    EXPECT_NE(flag("us"), flag("gb"));
    EXPECT_NE(flag("tp"), flag("zz"));

    // The 16x11 picture sits in the middle: the outer columns are transparent
    // margin, the picture's own pixels are opaque.
    const std::string us = flag("us");
    // Stops before the indexing below can run past the end: the largest offset is (11 * 18 + 17) *
    // 4 + 3 = 863.
    ASSERT_EQ(us.size(), 18u * 12 * 4);
    // Turns a row counted from the top into the bottom-up order of the bytes and picks the fourth
    // byte of the pixel. For (1, 0) that is (11 * 18 + 1) * 4 + 3 = 799.
    auto alpha = [&](unsigned x, unsigned yFromTop) { return static_cast<uint8_t>(us[((11 - yFromTop) * 18 + x) * 4 + 3]); };
    EXPECT_EQ(alpha(0, 5), 0);
    EXPECT_EQ(alpha(17, 5), 0);
    // Sixteen columns centred in eighteen cover x 1 to 16, and the eleven rows start at the top,
    // so these two are opposite corners of the picture.
    EXPECT_EQ(alpha(1, 0), 255);
    EXPECT_EQ(alpha(16, 10), 255);
    EXPECT_EQ(alpha(8, 11), 0); // the row below the 11 picture rows
    FreeImage_DeInitialise();
}
