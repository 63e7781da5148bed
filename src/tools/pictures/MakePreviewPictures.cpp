// Draws the two pictures the map preview falls back on, at build time:
// unknownmap.png (a map without a picture: a question mark on a grid) and
// net.jpg (a server that does not answer: a cross on a grid).
// Usage: vltr-make-pictures <output folder>
#include <FreeImage.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kSize = 120; // the preview square

struct Rgb {
    int r, g, b;
};

using Glyph = const char* [7];

// 5 x 7 cells, '#' drawn.
constexpr Glyph kQuestion = {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."};
constexpr Glyph kCross = {".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "....."};

void Put(FIBITMAP* bitmap, int x, int y, Rgb c)
{
    if (x < 0 || y < 0 || x >= kSize || y >= kSize)
        return;
    RGBQUAD colour{};
    colour.rgbRed = static_cast<BYTE>(c.r);
    colour.rgbGreen = static_cast<BYTE>(c.g);
    colour.rgbBlue = static_cast<BYTE>(c.b);
    FreeImage_SetPixelColor(bitmap, static_cast<unsigned>(x), static_cast<unsigned>(kSize - 1 - y), &colour);
}

// A vertical fade from `top` to `bottom` with grid lines every 12 pixels.
void Background(FIBITMAP* bitmap, Rgb top, Rgb bottom, Rgb grid)
{
    for (int y = 0; y < kSize; ++y) {
        const Rgb row{top.r + (bottom.r - top.r) * y / kSize, top.g + (bottom.g - top.g) * y / kSize,
                      top.b + (bottom.b - top.b) * y / kSize};
        for (int x = 0; x < kSize; ++x)
            Put(bitmap, x, y, (x % 12 == 0 || y % 12 == 0) ? grid : row);
    }
}

// The glyph centred, each cell `cell` pixels wide, with a one-pixel dark rim.
void DrawGlyph(FIBITMAP* bitmap, const Glyph& glyph, int cell, Rgb ink, Rgb rim)
{
    const int left = (kSize - 5 * cell) / 2;
    const int top = (kSize - 7 * cell) / 2;
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                if (glyph[row][column] != '#')
                    continue;
                const int grow = pass == 0 ? 1 : 0;
                for (int y = -grow; y < cell + grow; ++y)
                    for (int x = -grow; x < cell + grow; ++x)
                        Put(bitmap, left + column * cell + x, top + row * cell + y, pass == 0 ? rim : ink);
            }
        }
    }
}

bool Make(const std::string& path, FREE_IMAGE_FORMAT format, int flags, Rgb top, Rgb bottom, Rgb grid,
          const Glyph& glyph, Rgb ink)
{
    FIBITMAP* bitmap = FreeImage_Allocate(kSize, kSize, 24);
    if (!bitmap)
        return false;
    Background(bitmap, top, bottom, grid);
    DrawGlyph(bitmap, glyph, 12, ink, {20, 20, 24});
    const bool saved = FreeImage_Save(format, bitmap, path.c_str(), flags) != 0;
    FreeImage_Unload(bitmap);
    if (!saved)
        std::fprintf(stderr, "vltr-make-pictures: cannot write %s\n", path.c_str());
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vltr-make-pictures <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool unknown = Make(folder + "/unknownmap.png", FIF_PNG, 0, {52, 62, 80}, {34, 40, 52}, {70, 82, 104},
                              kQuestion, {214, 220, 230});
    const bool net = Make(folder + "/net.jpg", FIF_JPEG, JPEG_QUALITYGOOD, {72, 36, 36}, {40, 22, 22},
                          {96, 52, 52}, kCross, {236, 96, 80});
    return unknown && net ? 0 : 1;
}
