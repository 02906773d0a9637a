// The capture tool's command line:
//   quillmere-capture [--assets DIR] [--frame N] [--stages K] [--normal-map FILE] OUT.png
//   quillmere-capture --help
#pragma once

#include <optional>
#include <string>
#include <vector>

struct CaptureOptions {
    // Where the two images are read from; empty means the executable's folder.
    std::string assetsFolder;
    // The loop iteration whose presented frame is kept, counted from 1.
    int frame = 1;
    // The number of blend stages the device reports.
    int stages = 8;
    // Where level 0 of the normal map goes; empty means it is not written.
    std::string normalMapPath;
    std::string outputPath;
    // --help: the tool prints its help and captures nothing.
    bool helpWanted = false;
};

inline constexpr const char* CaptureUsage =
    "usage: quillmere-capture [--assets DIR] [--frame N] [--stages K] [--normal-map FILE] OUT.png";
// What --help prints after the usage line.
inline constexpr const char* CaptureHelp =
    "Runs the demonstration without a display and writes the frame that loop iteration N\n"
    "presented as a 640 x 480 RGB PNG.\n"
    "  --assets DIR       read heightmap.bmp and texturemap.bmp from DIR (default: the tool's folder)\n"
    "  --frame N          the loop iteration whose frame is kept, 1 to 1000000 (default 1)\n"
    "  --stages K         the number of blend stages the device reports, 1 to 8 (default 8)\n"
    "  --normal-map FILE  also write the normal map as a 256 x 256 RGBA PNG, to a file other than OUT.png\n"
    "  --help             print this and end\n"
    "Exit status: 0 captured, 1 set-up or writing failed, 2 a usage error.";

// The largest frame number and stage count accepted. Frames are drawn one after the
// other, so the bound keeps a run within minutes; the device has eight stages at most.
inline constexpr int LargestCaptureFrame = 1000000;
inline constexpr int LargestStageCount = 8;

// The options, or nothing with the reason in *pError. --help anywhere gives options that
// want help and nothing else; a normal map named as the frame's file, by any path, is
// refused.
std::optional<CaptureOptions> ParseCaptureArguments(const std::vector<std::string>& arguments, std::string* pError);
