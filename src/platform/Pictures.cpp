/*
 * Turns a picture from disk or memory into tightly packed RGB rows by way of FreeImage. Both entry
 * points empty the result, find the format by signature and then by name, load the bitmap and hand
 * it to ToPicture24 for the copy. The in-memory path also checks the dimensions, before decoding
 * where the format can load its header alone. FreeImage handles sit in owning pointers, so early
 * returns release them.
 */
#include "platform/Pictures.h"

#include <FreeImage.h>

#include <memory>

namespace {

struct Unloader {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, Unloader>;

} // namespace

namespace {

// Applies to each side separately and only in DecodePicture24; a picture of exactly 4096 x 4096
// passes and takes 50,331,648 bytes as RGB.
constexpr unsigned kMaxDecodedSide = 4096;

// FreeImage's bitmap into plain top-down RGB.
bool ToPicture24(FIBITMAP* loaded, Picture24& out)
{
    // The conversion makes a new bitmap with its own owner; the caller still owns `loaded`.
    Bitmap pixels(FreeImage_ConvertTo24Bits(loaded));
    if (!pixels)
        return false;

    const int width = static_cast<int>(FreeImage_GetWidth(pixels.get()));
    const int height = static_cast<int>(FreeImage_GetHeight(pixels.get()));
    out.width = width;
    out.height = height;
    out.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // FreeImage keeps rows bottom-up and pixels in its own byte order.
    for (int y = 0; y < height; ++y) {
        const BYTE* source = FreeImage_GetScanLine(pixels.get(), height - 1 - y);
        uint8_t* target = out.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
        for (int x = 0; x < width; ++x, source += 3, target += 3) {
            target[0] = source[FI_RGBA_RED];
            target[1] = source[FI_RGBA_GREEN];
            target[2] = source[FI_RGBA_BLUE];
        }
    }
    return true;
}

struct MemoryCloser {
    void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};

} // namespace

bool LoadPicture24(const std::string& path, Picture24& out)
{
    out = Picture24{};
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
        return false;
    Bitmap loaded(FreeImage_Load(format, path.c_str(), 0));
    if (!loaded)
        return false;
    return ToPicture24(loaded.get(), out);
}

bool DecodePicture24(const std::string& bytes, const std::string& name, Picture24& out)
{
    out = Picture24{};
    if (bytes.empty())
        return false;
    // The stream reads straight from the caller's bytes without copying them, so `bytes` must stay
    // unchanged until `memory` is closed.
    std::unique_ptr<FIMEMORY, MemoryCloser> memory(
        FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                             static_cast<DWORD>(bytes.size())));
    if (!memory)
        return false;
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory.get(), 0);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(name.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
        return false;
    // The header first: a picture that claims a huge size is not decoded.
    if (FreeImage_FIFSupportsNoPixels(format)) {
        // Loading starts at the stream's current position, so it is rewound here and again after
        // the header has been read.
        FreeImage_SeekMemory(memory.get(), 0, SEEK_SET);
        Bitmap header(FreeImage_LoadFromMemory(format, memory.get(), FIF_LOAD_NOPIXELS));
        if (!header || FreeImage_GetWidth(header.get()) > kMaxDecodedSide ||
            FreeImage_GetHeight(header.get()) > kMaxDecodedSide)
            return false;
    }
    FreeImage_SeekMemory(memory.get(), 0, SEEK_SET);
    Bitmap loaded(FreeImage_LoadFromMemory(format, memory.get(), 0));
    // Covers formats that skip the header step, and measures the bitmap that was really decoded.
    if (!loaded || FreeImage_GetWidth(loaded.get()) > kMaxDecodedSide ||
        FreeImage_GetHeight(loaded.get()) > kMaxDecodedSide)
        return false;
    return ToPicture24(loaded.get(), out);
}
