#pragma once
// Picture files (GIF, PNG, JPEG, ...) read into plain 24-bit pixels, so the
// core can hand them to any toolkit.
#include <cstdint>
#include <string>
#include <vector>

struct Picture24 {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // rows top to bottom, 3 bytes (red, green, blue) per pixel, no padding
};

// False (and `out` emptied) when the file is missing or not a picture.
bool LoadPicture24(const std::string& path, Picture24& out);

// The same for a picture held in memory (a file inside an archive). Formats
// without a signature (TGA) are known by the ending of `name`. Pictures
// larger than 4096 x 4096 are refused before their pixels are decoded.
bool DecodePicture24(const std::string& bytes, const std::string& name, Picture24& out);
