// vltr-makeflags: builds the 176 country flag pictures flags/flag_<code>.gif
// (18x12) from the 16x11 GIFs of famfamfam-flag-gif, each centred on a
// transparent margin. Codes whose picture has another name there are
// substituted; "le" and "zz" get a plain grey flag of our own.
//
// Usage: vltr-makeflags <folder of the 16x11 GIFs> <output folder>
#include "landivo/CountryFlags.h"

#include <FreeImage.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

constexpr unsigned kWidth = 18;
constexpr unsigned kHeight = 12;

const char* SourceName(const char* code)
{
    static const char* const substitutes[][2] = {
        {"uk", "gb"}, {"eu", "europeanunion"}, {"tp", "tl"}, {"yu", "cs"}};
    for (const auto& pair : substitutes) {
        if (std::strcmp(code, pair[0]) == 0)
            return pair[1];
    }
    return code;
}

bool HasOwnPicture(const char* code)
{
    return std::strcmp(code, "le") != 0 && std::strcmp(code, "zz") != 0;
}

// A blank 8-bit 18x12 picture whose every pixel is palette entry `margin`,
// the one transparent entry (white where transparency is ignored).
FIBITMAP* NewCanvas(const RGBQUAD* palette, unsigned colours, BYTE margin)
{
    FIBITMAP* canvas = FreeImage_Allocate(kWidth, kHeight, 8);
    if (!canvas)
        return nullptr;
    RGBQUAD* out = FreeImage_GetPalette(canvas);
    std::memset(out, 0, 256 * sizeof(RGBQUAD));
    if (palette)
        std::memcpy(out, palette, colours * sizeof(RGBQUAD));
    out[margin] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
    BYTE transparency[256];
    std::memset(transparency, 0xFF, sizeof(transparency));
    transparency[margin] = 0;
    FreeImage_SetTransparencyTable(canvas, transparency, 256);
    for (unsigned y = 0; y < kHeight; ++y)
        std::memset(FreeImage_GetScanLine(canvas, static_cast<int>(y)), margin, kWidth);
    return canvas;
}

// A grey 16x11 flag with a darker border, for codes without a country.
FIBITMAP* DrawNeutralFlag()
{
    const RGBQUAD palette[3] = {{0, 0, 0, 0}, {0x80, 0x80, 0x80, 0}, {0xD4, 0xD4, 0xD4, 0}};
    FIBITMAP* canvas = NewCanvas(palette, 3, 0);
    if (!canvas)
        return nullptr;
    const unsigned left = (kWidth - 16) / 2, top = (kHeight - 11) / 2;
    for (unsigned y = 0; y < 11; ++y) {
        for (unsigned x = 0; x < 16; ++x) {
            BYTE entry = (x == 0 || y == 0 || x == 15 || y == 10) ? 1 : 2;
            // FreeImage counts rows from the bottom.
            FreeImage_SetPixelIndex(canvas, left + x, kHeight - 1 - (top + y), &entry);
        }
    }
    return canvas;
}

FIBITMAP* CentreFlag(FIBITMAP* source)
{
    FIBITMAP* picture = FreeImage_GetBPP(source) == 8 ? FreeImage_Clone(source) : FreeImage_ConvertTo8Bits(source);
    if (!picture || FreeImage_GetColorType(picture) != FIC_PALETTE) {
        if (picture)
            FreeImage_Unload(picture);
        return nullptr;
    }
    const unsigned width = FreeImage_GetWidth(picture), height = FreeImage_GetHeight(picture);
    const unsigned colours = FreeImage_GetColorsUsed(picture);
    const int sourceTransparent = FreeImage_GetTransparentIndex(picture);

    // The margin needs a palette entry no visible pixel uses; a flag of at
    // most 18x12 pixels always leaves one free.
    bool used[256] = {};
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* line = FreeImage_GetScanLine(picture, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x) {
            if (line[x] != sourceTransparent)
                used[line[x]] = true;
        }
    }
    int margin = 0;
    while (margin < 256 && used[margin])
        ++margin;

    FIBITMAP* canvas = margin < 256 ? NewCanvas(FreeImage_GetPalette(picture), colours, static_cast<BYTE>(margin)) : nullptr;
    if (canvas) {
        const unsigned copyWidth = width < kWidth ? width : kWidth;
        const unsigned copyHeight = height < kHeight ? height : kHeight;
        const unsigned left = (kWidth - copyWidth) / 2, top = (kHeight - copyHeight) / 2;
        for (unsigned y = 0; y < copyHeight; ++y) {
            for (unsigned x = 0; x < copyWidth; ++x) {
                BYTE entry = 0;
                FreeImage_GetPixelIndex(picture, x, height - 1 - y, &entry);
                if (entry == sourceTransparent)
                    entry = static_cast<BYTE>(margin);
                FreeImage_SetPixelIndex(canvas, left + x, kHeight - 1 - (top + y), &entry);
            }
        }
    }
    FreeImage_Unload(picture);
    return canvas;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder of 16x11 flag GIFs> <output folder>\n", argv[0]);
        return 2;
    }
    const std::string sourceFolder = argv[1];
    const std::string outputFolder = argv[2];
    ::mkdir(outputFolder.c_str(), 0755);

    FreeImage_Initialise(FALSE);
    int failures = 0;
    for (const char* code : g_szCountryFlagCodes) {
        FIBITMAP* flag = nullptr;
        if (HasOwnPicture(code)) {
            std::string source = sourceFolder + "/" + SourceName(code) + ".gif";
            if (FIBITMAP* original = FreeImage_Load(FIF_GIF, source.c_str(), 0)) {
                flag = CentreFlag(original);
                FreeImage_Unload(original);
            }
            if (!flag)
                std::fprintf(stderr, "vltr-makeflags: cannot use %s\n", source.c_str());
        } else {
            flag = DrawNeutralFlag();
        }
        std::string target = outputFolder + "/flag_" + code + ".gif";
        if (!flag || !FreeImage_Save(FIF_GIF, flag, target.c_str(), 0)) {
            std::fprintf(stderr, "vltr-makeflags: cannot write %s\n", target.c_str());
            ++failures;
        }
        if (flag)
            FreeImage_Unload(flag);
    }
    FreeImage_DeInitialise();
    return failures == 0 ? 0 : 1;
}
