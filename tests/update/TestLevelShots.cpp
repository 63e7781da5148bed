// Level shots from a game's pk3 archives, with real zip files in temporary folders.
#include "support/Sandbox.h"
#include "platform/Folders.h"
#include "update/LevelShotArchive.h"
#include "update/LevelShots.h"
#include "update/MapPreview.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// A small JPEG (or TGA) of one colour, as bytes.
std::string PictureBytes(uint8_t red, FREE_IMAGE_FORMAT format = FIF_JPEG)
{
    FIBITMAP* bitmap = FreeImage_Allocate(8, 8, 24);
    RGBQUAD colour{};
    colour.rgbRed = red;
    FreeImage_FillBackground(bitmap, &colour);
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(format, bitmap, memory, format == FIF_JPEG ? JPEG_QUALITYSUPERB : 0);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    std::string bytes(reinterpret_cast<char*>(data), size);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    return bytes;
}

// A zip archive with the given entries.
void WritePk3(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    CreateFolderWithParents(path.substr(0, path.rfind('/')));
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        // libzip reads the buffer when the archive is closed, and frees it then.
        void* copy = std::malloc(bytes.size() + 1);
        std::memcpy(copy, bytes.data(), bytes.size());
        zip_source_t* source = zip_source_buffer(archive, copy, bytes.size(), 1);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(zip_name_locate(archive, name.c_str(), 0)),
                                 ZIP_CM_DEFLATE, 9);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

int RedOf(const Picture24& picture)
{
    return picture.rgb.empty() ? -1 : picture.rgb[0];
}

bool Near(int a, int b)
{
    return std::abs(a - b) < 8;
}

} // namespace

TEST(LevelShotArchive, ListsOnlyLevelShotsOfMaps)
{
    Sandbox sandbox;
    const std::string pk3 = sandbox.Path("pak0.pk3");
    WritePk3(pk3, {{"levelshots/Oasis.JPG", PictureBytes(10)},
                   {"levelshots/q3dm17.tga", PictureBytes(20, FIF_TARGA)},
                   {"levelshots/deeper/x.jpg", "x"},
                   {"levelshots/readme.txt", "x"},
                   {"maps/oasis.bsp", "x"}});
    const std::vector<LevelShotEntry> shots = ListLevelShots(pk3);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].map, "oasis");
    EXPECT_EQ(shots[0].entry, "levelshots/Oasis.JPG");
    EXPECT_EQ(shots[1].map, "q3dm17");

    std::string bytes;
    ASSERT_TRUE(ReadArchiveEntry(pk3, "levelshots/q3dm17.tga", &bytes));
    Picture24 picture;
    ASSERT_TRUE(DecodePicture24(bytes, "levelshots/q3dm17.tga", picture)); // TGA has no signature
    EXPECT_EQ(RedOf(picture), 20);
}

TEST(LevelShotArchive, BadArchivesAndEntries)
{
    Sandbox sandbox;
    const std::string notZip = sandbox.Path("broken.pk3");
    WriteWholeFile(notZip, "PK\x03\x04 but nothing of a zip after it");
    EXPECT_TRUE(ListLevelShots(notZip).empty());
    std::string bytes;
    EXPECT_FALSE(ReadArchiveEntry(notZip, "levelshots/a.jpg", &bytes));

    // A level shot that unpacks to more than any preview needs (zeros pack to almost nothing).
    const std::string bomb = sandbox.Path("bomb.pk3");
    WritePk3(bomb, {{"levelshots/big.jpg", std::string(kMaxLevelShotBytes + 1, '\0')},
                    {"levelshots/fine.jpg", PictureBytes(30)}});
    EXPECT_LT(ReadWholeFile(bomb).size(), 64u * 1024u);
    EXPECT_FALSE(ReadArchiveEntry(bomb, "levelshots/big.jpg", &bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(ReadArchiveEntry(bomb, "levelshots/fine.jpg", &bytes));
    EXPECT_FALSE(ReadArchiveEntry(bomb, "levelshots/missing.jpg", &bytes));

    Picture24 picture;
    EXPECT_FALSE(DecodePicture24("<html>not a picture</html>", "levelshots/a.jpg", picture));
    EXPECT_FALSE(DecodePicture24("", "levelshots/a.jpg", picture));
}

TEST(LevelShotIndex, LaterArchivesWinAndOnlyTheGameFoldersCount)
{
    Sandbox sandbox;
    const std::string game = sandbox.Path("quake3");
    WritePk3(game + "/baseq3/pak0.pk3", {{"levelshots/q3dm17.jpg", PictureBytes(40)}, {"levelshots/oasis.jpg", PictureBytes(41)}});
    WritePk3(game + "/baseq3/zz-custom.PK3", {{"levelshots/oasis.jpg", PictureBytes(42)}});
    WritePk3(game + "/baseq3/deeper/ignored/pak9.pk3", {{"levelshots/deep.jpg", PictureBytes(43)}});
    WriteWholeFile(game + "/baseq3/notes.txt", "x");
    // Thousands of archives, most of them no zip at all.
    for (int i = 0; i < 2000; ++i)
        WriteWholeFile(game + "/baseq3/junk" + std::to_string(i) + ".pk3", "not a zip");

    EXPECT_EQ(GameFolderOf(game + "/quake3.x86"), game);
    EXPECT_EQ(GameFolderOf("quake3.x86"), "");
    const std::vector<std::string> files = Pk3FilesOf(game);
    EXPECT_EQ(files.size(), 2002u);
    const LevelShotIndex index = BuildLevelShotIndex(files);
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index.at("oasis").archive, game + "/baseq3/zz-custom.PK3");
    EXPECT_EQ(index.at("q3dm17").archive, game + "/baseq3/pak0.pk3");
}

TEST(LevelShotIndex, BuiltInTheBackgroundThenFound)
{
    Sandbox sandbox;
    const std::string game = sandbox.Path("et");
    WritePk3(game + "/etmain/pak0.pk3", {{"levelshots/goldrush.jpg", PictureBytes(120)},
                                         {"levelshots/notapicture.jpg", "<html>oops</html>"}});
    LevelShots shots;
    std::atomic<int> ready{0};
    shots.SetIndexReadyHandler([&] { ++ready; });

    Picture24 picture;
    EXPECT_FALSE(shots.Find(game, "goldrush", picture)) << "the first look only starts the index";
    shots.WaitForBuilds();
    EXPECT_EQ(ready.load(), 1);
    ASSERT_TRUE(shots.Find(game, "GoldRush", picture));
    EXPECT_TRUE(Near(RedOf(picture), 120));
    ASSERT_TRUE(shots.Find(game, "goldrush", picture)) << "again, from the cache";
    EXPECT_TRUE(Near(RedOf(picture), 120));
    EXPECT_FALSE(shots.Find(game, "notapicture", picture));
    EXPECT_FALSE(shots.Find(game, "oasis", picture));
    EXPECT_EQ(ready.load(), 1) << "one index per folder";
}

TEST(LevelShotIndex, MapPreviewUsesThemAfterThePictureFolders)
{
    Sandbox sandbox;
    const std::string game = sandbox.Path("q3");
    WritePk3(game + "/baseq3/pak0.pk3", {{"levelshots/q3dm17.jpg", PictureBytes(200)}, {"levelshots/oasis.jpg", PictureBytes(150)}});
    CreateFolderWithParents(sandbox.CommonDir() + "levelshots");
    FIBITMAP* bitmap = FreeImage_Allocate(4, 4, 24);
    RGBQUAD grey{};
    grey.rgbRed = 90;
    FreeImage_FillBackground(bitmap, &grey);
    FreeImage_Save(FIF_PNG, bitmap, (sandbox.ExeDir() + "/unknownmap.png").c_str(), 0);
    FreeImage_Save(FIF_PNG, bitmap, (sandbox.CommonDir() + "levelshots/oasis.png").c_str(), 0);
    FreeImage_Unload(bitmap);

    LevelShots shots;
    Picture24 picture;
    shots.Find(game, "q3dm17", picture);
    shots.WaitForBuilds();

    const struct {
        const char* map;
        int red;
    } cases[] = {
        {"maps/q3dm17.bsp", 200}, // only in the archive
        {"oasis", 90},            // the picture folder comes first
        {"q3tourney2", 90},       // in no archive: unknownmap.png
    };
    for (const auto& c : cases) {
        std::string name = c.map;
        MapPreviewRequest request{&name, false, "levelshots", sandbox.CommonDir(), sandbox.ExeDir(), game, &shots};
        ASSERT_TRUE(LoadMapPreview(request, picture)) << c.map;
        EXPECT_TRUE(Near(RedOf(picture), c.red)) << c.map << ": " << RedOf(picture);
    }
}
