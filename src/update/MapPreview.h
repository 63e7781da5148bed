#pragma once
// The map preview's picture: which file shows the current server's map. The
// pictures live per game in a folder named by the game's MapPreview field,
// in the common data folder or the program's folder; "net.jpg" stands for a
// server that does not answer and "unknownmap.png" for a map without picture.
// Read from disk for every paint: nothing decoded is kept.
#include "platform/Pictures.h"

class LevelShots;

#include <string>
#include <vector>

inline constexpr const char* kNoAnswerPicture = "net.jpg";
inline constexpr const char* kUnknownMapPicture = "unknownmap.png";

// Cuts `current` at its first full stop, in place, and returns the map name:
// the part after the first slash, or the whole cut name ("maps/oasis.bsp"
// becomes "maps/oasis" and names "oasis").
std::string ReduceMapName(std::string& current);

// The four files tried for `map`, in order: JPEG and PNG in the common data
// folder (trailing slash), then in the program's folder (none).
std::vector<std::string> MapPictureCandidates(const std::string& map, const std::string& previewFolder,
                                              const std::string& commonFolder, const std::string& exeFolder);

struct MapPreviewRequest {
    std::string* currentMapName; // the window's current map name, changed in place
    bool serverSilent = false;   // a current server that did not answer (ping 9999)
    std::string previewFolder;   // the game's MapPreview field
    std::string commonFolder;
    std::string exeFolder;
    // The game's installed folder and the level shots of its pk3 archives,
    // tried when no picture file is found; none when null.
    std::string gameFolder;
    LevelShots* levelShots = nullptr;
};

// The picture to draw (the picture files, then the game's level shot, then
// unknownmap.png); false when not even unknownmap.png loads (nothing is drawn).
bool LoadMapPreview(const MapPreviewRequest& request, Picture24& out);
