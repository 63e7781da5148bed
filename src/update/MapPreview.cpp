/*
 * Picks the picture for the current map by trying sources in turn until one loads. The caller's
 * map name is both input and output: it is cut at the full stop, or replaced by the no-answer
 * name.
 */
#include "update/MapPreview.h"

#include "update/LevelShots.h"

std::string ReduceMapName(std::string& current)
{
    if (const size_t stop = current.find('.'); stop != std::string::npos)
        current.resize(stop);
    const size_t slash = current.find('/');
    // Only the first slash counts: "maps/a/b" names "a/b".
    return slash == std::string::npos ? current : current.substr(slash + 1);
}

std::vector<std::string> MapPictureCandidates(const std::string& map, const std::string& previewFolder,
                                              const std::string& commonFolder, const std::string& exeFolder)
{
    const std::string inCommon = commonFolder + previewFolder + "/" + map;
    const std::string inProgram = exeFolder + "/" + previewFolder + "/" + map;
    return {inCommon + ".jpg", inCommon + ".png", inProgram + ".jpg", inProgram + ".png"};
}

bool LoadMapPreview(const MapPreviewRequest& request, Picture24& out)
{
    std::string& name = *request.currentMapName;
    if (request.serverSilent)
        name = kNoAnswerPicture;
    // Tested before ReduceMapName, which would cut "net.jpg" to "net".
    if (name == kNoAnswerPicture) {
        if (LoadPicture24(request.exeFolder + "/" + kNoAnswerPicture, out))
            return true;
    } else {
        const std::string map = ReduceMapName(name);
        for (const std::string& path :
             MapPictureCandidates(map, request.previewFolder, request.commonFolder, request.exeFolder)) {
            if (LoadPicture24(path, out))
                return true;
        }
        // Also false while the folder's index is being built; the unknown-map picture then serves
        // for this paint.
        if (request.levelShots && request.levelShots->Find(request.gameFolder, map, out))
            return true;
    }
    return LoadPicture24(request.exeFolder + "/" + kUnknownMapPicture, out);
}
