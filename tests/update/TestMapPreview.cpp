// Which picture the map preview shows, with real files in temporary folders.
#include "support/Sandbox.h"
#include "platform/Folders.h"
#include "update/MapPreview.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Colour {
    int r, g, b;
};

// A small picture of one colour, saved as JPEG or PNG by the file's ending.
void WritePicture(const std::string& path, Colour c)
{
    CreateFolderWithParents(path.substr(0, path.rfind('/')));
    FIBITMAP* bitmap = FreeImage_Allocate(8, 8, 24);
    RGBQUAD colour{};
    colour.rgbRed = static_cast<BYTE>(c.r);
    colour.rgbGreen = static_cast<BYTE>(c.g);
    colour.rgbBlue = static_cast<BYTE>(c.b);
    FreeImage_FillBackground(bitmap, &colour);
    const bool jpeg = path.ends_with(".jpg");
    ASSERT_TRUE(FreeImage_Save(jpeg ? FIF_JPEG : FIF_PNG, bitmap, path.c_str(), jpeg ? JPEG_QUALITYSUPERB : 0));
    FreeImage_Unload(bitmap);
}

// JPEG is lossy: a colour counts as the same within a few steps.
bool Shows(const Picture24& picture, Colour c)
{
    if (picture.rgb.size() < 3)
        return false;
    return std::abs(picture.rgb[0] - c.r) < 8 && std::abs(picture.rgb[1] - c.g) < 8 &&
           std::abs(picture.rgb[2] - c.b) < 8;
}

constexpr Colour kCommonJpg{200, 0, 0};
constexpr Colour kCommonPng{0, 200, 0};
constexpr Colour kProgramJpg{0, 0, 200};
constexpr Colour kProgramPng{200, 200, 0};
constexpr Colour kUnknown{100, 100, 100};
constexpr Colour kNoAnswer{0, 200, 200};

class MapPreviewTest : public ::testing::Test {
protected:
    MapPreviewRequest Request(std::string* name, bool silent = false) const
    {
        return {name, silent, "etmaps", m_sandbox.CommonDir(), m_sandbox.ExeDir(), {}, nullptr};
    }
    std::string Common(const std::string& file) const { return m_sandbox.CommonDir() + "etmaps/" + file; }
    std::string Program(const std::string& file) const { return m_sandbox.ExeDir() + "/etmaps/" + file; }

    Sandbox m_sandbox;
};

} // namespace

TEST(MapPreviewName, ReducedInPlace)
{
    const struct {
        const char* stored;
        const char* reduced;
        const char* map;
    } cases[] = {
        {"maps/oasis.bsp", "maps/oasis", "oasis"},
        {"goldrush", "goldrush", "goldrush"},
        {"q3dm17.bsp", "q3dm17", "q3dm17"},
        {"a/b/c.d.e", "a/b/c", "b/c"},
        {"../../etc/passwd", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        std::string name = c.stored;
        EXPECT_EQ(ReduceMapName(name), c.map) << c.stored;
        EXPECT_EQ(name, c.reduced) << c.stored;
    }
}

TEST(MapPreviewName, CandidatesInOrder)
{
    EXPECT_EQ(MapPictureCandidates("goldrush", "etmaps", "/common/VLTR/", "/opt/valtorin"),
              (std::vector<std::string>{"/common/VLTR/etmaps/goldrush.jpg", "/common/VLTR/etmaps/goldrush.png",
                                        "/opt/valtorin/etmaps/goldrush.jpg", "/opt/valtorin/etmaps/goldrush.png"}));
}

TEST_F(MapPreviewTest, FirstPictureThatLoadsWins)
{
    const struct {
        const char* what;
        std::vector<std::pair<std::string, Colour>> files;
        Colour shown;
    } cases[] = {
        {"all four", {{"c.jpg", kCommonJpg}, {"c.png", kCommonPng}, {"p.jpg", kProgramJpg}, {"p.png", kProgramPng}},
         kCommonJpg},
        {"common png before the program's", {{"c.png", kCommonPng}, {"p.jpg", kProgramJpg}}, kCommonPng},
        {"program jpg before png", {{"p.jpg", kProgramJpg}, {"p.png", kProgramPng}}, kProgramJpg},
        {"program png last", {{"p.png", kProgramPng}}, kProgramPng},
        {"none", {}, kUnknown},
    };
    for (const auto& c : cases) {
        Sandbox sandbox;
        WritePicture(sandbox.ExeDir() + "/unknownmap.png", kUnknown);
        for (const auto& [where, colour] : c.files) {
            const std::string ext = where.substr(where.find('.'));
            WritePicture((where[0] == 'c' ? sandbox.CommonDir() + "etmaps/" : sandbox.ExeDir() + "/etmaps/") +
                             "goldrush" + ext,
                         colour);
        }
        std::string name = "goldrush";
        Picture24 picture;
        ASSERT_TRUE(LoadMapPreview({&name, false, "etmaps", sandbox.CommonDir(), sandbox.ExeDir(), {}, nullptr}, picture))
            << c.what;
        EXPECT_TRUE(Shows(picture, c.shown)) << c.what;
    }
}

TEST_F(MapPreviewTest, FilesThatAreNoPicturesAreSkipped)
{
    WritePicture(m_sandbox.ExeDir() + "/unknownmap.png", kUnknown);
    WriteWholeFile(Common("oasis.jpg"), "");
    WriteWholeFile(Common("oasis.png"), "<html>not a picture</html>");
    WritePicture(Program("oasis.png"), kProgramPng);
    std::string name = "maps/oasis.bsp";
    Picture24 picture;
    ASSERT_TRUE(LoadMapPreview(Request(&name), picture));
    EXPECT_TRUE(Shows(picture, kProgramPng));
    EXPECT_EQ(name, "maps/oasis");
}

TEST_F(MapPreviewTest, SilentServerShowsNetUntilAnotherServerIsCurrent)
{
    WritePicture(m_sandbox.ExeDir() + "/net.jpg", kNoAnswer);
    WritePicture(m_sandbox.ExeDir() + "/unknownmap.png", kUnknown);
    WritePicture(Common("oasis.jpg"), kCommonJpg);
    std::string name = "oasis";
    Picture24 picture;
    ASSERT_TRUE(LoadMapPreview(Request(&name, true), picture));
    EXPECT_TRUE(Shows(picture, kNoAnswer));
    EXPECT_EQ(name, "net.jpg");
    // The next paint, with no answer any more in question: still the same picture.
    ASSERT_TRUE(LoadMapPreview(Request(&name), picture));
    EXPECT_TRUE(Shows(picture, kNoAnswer));
}

TEST_F(MapPreviewTest, NothingToDrawWithoutEvenTheFallback)
{
    std::string name = "oasis";
    Picture24 picture;
    EXPECT_FALSE(LoadMapPreview(Request(&name), picture));
    // A silent server without net.jpg falls back to unknownmap.png.
    WritePicture(m_sandbox.ExeDir() + "/unknownmap.png", kUnknown);
    ASSERT_TRUE(LoadMapPreview(Request(&name, true), picture));
    EXPECT_TRUE(Shows(picture, kUnknown));
}
