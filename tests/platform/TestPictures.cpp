// Pictures come out top row first with red, green, blue in that order, and
// a missing or damaged file is refused.
#include "support/Sandbox.h"

#include "platform/Pictures.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

namespace {

// A 2x2 PNG: top row red, green; bottom row blue, white.
void WriteProbePicture(const std::string& path)
{
    FIBITMAP* bitmap = FreeImage_Allocate(2, 2, 24);
    const BYTE pixels[2][2][3] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}};
    for (int y = 0; y < 2; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap, 1 - y); // FreeImage rows run bottom-up
        for (int x = 0; x < 2; ++x) {
            line[x * 3 + FI_RGBA_RED] = pixels[y][x][0];
            line[x * 3 + FI_RGBA_GREEN] = pixels[y][x][1];
            line[x * 3 + FI_RGBA_BLUE] = pixels[y][x][2];
        }
    }
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0));
    FreeImage_Unload(bitmap);
}

} // namespace

TEST(Pictures, RowsTopDownInRedGreenBlueOrder)
{
    Sandbox sandbox;
    const std::string path = sandbox.Path("probe.png");
    WriteProbePicture(path);
    Picture24 picture;
    ASSERT_TRUE(LoadPicture24(path, picture));
    EXPECT_EQ(picture.width, 2);
    EXPECT_EQ(picture.height, 2);
    const std::vector<uint8_t> expected = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    EXPECT_EQ(picture.rgb, expected);
}

TEST(Pictures, MissingOrDamagedFilesAreRefused)
{
    Sandbox sandbox;
    Picture24 picture;
    picture.width = 5;
    EXPECT_FALSE(LoadPicture24(sandbox.Path("none.gif"), picture));
    EXPECT_EQ(picture.width, 0);

    WriteWholeFile(sandbox.Path("text.gif"), "GIF89a but nothing after it");
    EXPECT_FALSE(LoadPicture24(sandbox.Path("text.gif"), picture));
    WriteWholeFile(sandbox.Path("empty.png"), "");
    EXPECT_FALSE(LoadPicture24(sandbox.Path("empty.png"), picture));
    EXPECT_TRUE(picture.rgb.empty());
}
