// frmMain's three textures: the height image and the colour picture loaded from the
// program's folder at 256 x 256 with a full mip chain, and the blank normal map.
#include <string>
#include <utility>

#include "form/CheckedCall.h"
#include "form/SceneConstants.h"
#include "form/frmMain.h"

namespace {

// The three textures share one side, the one the normal-map passes work on.
constexpr UINT TexelsPerSide = static_cast<UINT>(TextureSide);
constexpr const char* HeightMapFile = "heightmap.bmp";
constexpr const char* ColourMapFile = "texturemap.bmp";

}  // namespace

void frmMain::MakeTextures() {
    // The images lie next to the program file; the current directory plays no part.
    std::string folder;
    CHECKED_CALL(Desktop, GetProgramFolder(&folder));
    const std::string heightMapPath = folder + PathSeparator + HeightMapFile;
    const std::string colourMapPath = folder + PathSeparator + ColourMapFile;

    // Both images alike, the height image first: scaled to 256 x 256 with the linear
    // filter, each smaller level made from the one above (0 asks for the whole chain),
    // no colour key. A failure names the file and, where the tool says it, why, so that
    // the report says which image is missing or unreadable.
    const std::pair<const std::string&, CountedRef<IDirect3DTexture8>&> images[] = {{heightMapPath, HeightMap},
                                                                                    {colourMapPath, ColourMap}};
    for (const auto& [path, texture] : images) {
        CHECKED_FILE_CALL(TextureTool, path,
                          CreateTextureFromFileEx(Device.Get(), path.c_str(), TexelsPerSide, TexelsPerSide, 0, 0,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_LINEAR,
                                                  D3DX_FILTER_LINEAR, 0, nullptr, nullptr, texture.Receive()));
    }

    CHECKED_CALL(TextureTool, CreateTexture(Device.Get(), TexelsPerSide, TexelsPerSide, 1, 0, D3DFMT_A8R8G8B8,
                                            D3DPOOL_MANAGED, NormalMap.Receive()));
}
