// The capture tool's command line:
//   quillmere-capture [--assets DIR] [--frame N] [--stages K] [--kernels SET] [--no-fast-paths]
//                     [--normal-map FILE] OUT.png
//   quillmere-capture --help
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/softgpu/KernelSet.h"

struct CaptureOptions {
    // Where the two images are read from; empty means the executable's folder.
    std::string assetsFolder;
    // The loop iteration whose presented frame is kept, counted from 1.
    int frame = 1;
    // The number of blend stages the device reports.
    int stages = 8;
    // The device's span kernels: the fastest the machine runs, or a set by name.
    KernelSetId kernels = KernelSetId::Fastest;
    // --no-fast-paths: the device draws without its fast paths, as the golden frames'
    // tests do to find the same pixels both ways.
    bool fastPaths = true;
    // Where level 0 of the normal map goes; empty means it is not written.
    std::string normalMapPath;
    std::string outputPath;
    // --help: the tool prints its help and captures nothing.
    bool helpWanted = false;
};

inline constexpr const char* CaptureUsage =
    "usage: quillmere-capture [--assets DIR] [--frame N] [--stages K] [--kernels SET] [--no-fast-paths] "
    "[--normal-map FILE] OUT.png";
// The largest frame number and stage count accepted. Frames are drawn one after the
// other, so the bound keeps a run within minutes; the device has eight stages at most.
inline constexpr int LargestCaptureFrame = 1000000;
inline constexpr int LargestStageCount = 8;

// What --help prints after the usage line: what the tool does, each option with its
// bounds and default, and the exit statuses.
std::string CaptureHelp();

// The options, or nothing with the reason in *pError. --help anywhere gives options that
// want help and nothing else; a normal map named as the frame's file, by any path, is
// refused.
std::optional<CaptureOptions> ParseCaptureArguments(const std::vector<std::string>& arguments, std::string* pError);
