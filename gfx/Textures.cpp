// frmMain's three textures: the height image and the colour picture loaded from the
// program's folder at 256 x 256 with a full mip chain, and the blank normal map.
#include <string>

#include "app/frmMain.h"
#include "bump/NormalMapPasses.h"

namespace {

// The normal map is built from the height image's level 0 texel for texel, by passes
// made for levels of exactly this side.
constexpr UINT TextureSide = NormalMapSize;
constexpr const char* HeightMapFile = "heightmap.bmp";
constexpr const char* ColourMapFile = "texturemap.bmp";

}  // namespace

void frmMain::MakeTextures() {
    // The images lie next to the program file; the current directory plays no part.
    std::string folder;
    CheckResult(Desktop.GetProgramFolder(&folder), "IDesktop::GetProgramFolder");
    const std::string heightMapPath = folder + PathSeparator + HeightMapFile;
    const std::string colourMapPath = folder + PathSeparator + ColourMapFile;

    // Both images alike: scaled to 256 x 256 with the linear filter, each smaller level
    // made from the one above (0 asks for the whole chain), no colour key. A failure
    // names the file, so that the report says which image is missing.
    auto load = [this](const std::string& path, CountedRef<IDirect3DTexture8>& texture) {
        CheckResult(TextureTool->CreateTextureFromFileEx(Device.Get(), path.c_str(), TextureSide, TextureSide, 0, 0,
                                                         D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_LINEAR,
                                                         D3DX_FILTER_LINEAR, 0, nullptr, nullptr, texture.Receive()),
                    path.c_str());
    };
    load(heightMapPath, HeightMap);
    load(colourMapPath, ColourMap);

    CheckResult(TextureTool->CreateTexture(Device.Get(), TextureSide, TextureSide, 1, 0, D3DFMT_A8R8G8B8,
                                           D3DPOOL_MANAGED, NormalMap.Receive()),
                "ID3DX8::CreateTexture");
}
