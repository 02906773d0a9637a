// The capture tool's command line:
//   quillmere-capture [--assets DIR] [--frame N] [--count K] [--device NAME] [--stages K]
//                     [--kernels SET] [--no-fast-paths] [--normal-map FILE] [--] OUT
//   quillmere-capture --help
// OUT is a PNG picture, numbered PNG pictures when it holds one printf integer field
// (orbit-%05d.png), or a YUV4MPEG2 stream when it is "-" (standard output) or ends .y4m.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/softgpu/KernelSet.h"
#include "tools/capture/FileIdentity.h"
#include "tools/capture/OutputFile.h"

enum class OutputKind {
    // One PNG picture, of the frame N.
    Picture,
    // One PNG picture a frame, each named by its frame number.
    NumberedPictures,
    // One YUV4MPEG2 stream of all the frames.
    Stream,
};

// The device that draws the frames.
enum class CaptureDevice {
    // The software device, headless.
    Software,
    // The system's own Direct3D 8 (the Windows build), full screen in a window of its own.
    Direct3D8,
};

struct CaptureOptions {
    // Where the two images are read from; empty means the executable's folder.
    std::string assetsFolder;
    // The loop iteration whose presented frame is kept first, counted from 1.
    int frame = 1;
    // How many consecutive frames are kept, from `frame` on.
    int count = 1;
    CaptureDevice device = CaptureDevice::Software;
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
    OutputKind outputKind = OutputKind::Picture;
    // --help: the tool prints its help and captures nothing.
    bool helpWanted = false;
};

inline constexpr const char* CaptureUsage =
    "usage: quillmere-capture [--assets DIR] [--frame N] [--count K] [--device NAME] [--stages K] [--kernels SET] "
    "[--no-fast-paths] [--normal-map FILE] [--] OUT";
// The largest frame number and stage count accepted. Frames are drawn one after the
// other, so the bound keeps a run within minutes; the device has eight stages at most.
// A run's last frame stays within the same bound.
inline constexpr int LargestCaptureFrame = 1000000;
inline constexpr int LargestStageCount = 8;

// What --help prints after the usage line: what the tool does, each option with its
// bounds, default and an example, and the exit statuses.
std::string CaptureHelp();

// The options, or nothing with the reason in *pError. The software device's settings
// (--stages, --kernels, --no-fast-paths) are refused beside --device direct3d8. --help anywhere before "--" gives
// options that want help and nothing else; "--" ends the options, so that every argument
// after it is OUT. A normal map named as an output's file, by any path or as standard
// output ("-" against the file it is, /dev/stdout against "-"), is refused, and so is a
// count with an OUT that holds no frame number and is no stream.
std::optional<CaptureOptions> ParseCaptureArguments(const std::vector<std::string>& arguments, std::string* pError);

// The picture's name for a frame in a run of numbered pictures: the pattern's integer
// field printed with the number, "%%" as "%". Only for a pattern the options accepted.
std::string NumberedPictureName(const std::string& pattern, int frame);

// Calls `visit` with every name the options write to, each formed as it comes so that a
// run of a million pictures holds one name at a time: the pictures (one a frame of a
// numbered run, with its frame number) or the stream's file ("-" for standard output),
// then the normal map's, with frame 0. Stops, and gives false, when `visit` does.
bool ForEachOutputName(const CaptureOptions& options,
                       const std::function<bool(const std::string& name, int frame)>& visit);

// What each of a run's output names held as the run began, as CheckOutputNames found
// it: kept as the ranges of frames whose names held a file, so that a run of a million
// names holds a few numbers, not a million flags.
class OutputsAtStart {
public:
    // What the name of the frame's picture or stream held; Unchecked for a frame that
    // was not looked at.
    NameAtStart Frame(int frame) const;
    NameAtStart NormalMap() const { return normalMap_; }

    // Frames in the order of the run, each once.
    void RecordFrame(int frame, bool present);
    void RecordNormalMap(bool present) { normalMap_ = present ? NameAtStart::Present : NameAtStart::Absent; }

private:
    struct FrameRange {
        int first;
        int last;
    };
    int firstRecorded_ = 0;
    int lastRecorded_ = -1;
    // Ascending, apart, each a run of frames whose names held a file.
    std::vector<FrameRange> present_;
    NameAtStart normalMap_ = NameAtStart::Unchecked;
};

// Looks at every name the run writes once, before the first frame: the reason, or empty,
// when an output would overwrite one of the pictures the run reads from the folder, by
// any path, link or hard link. What each name held is recorded in *pAtStart.
std::string CheckOutputNames(const CaptureOptions& options, const std::string& inputFolder, OutputsAtStart* pAtStart);

// A name that many others are checked against, up to a million pictures of a run: what
// the file system says of it is read once.
class NamedFile {
public:
    // "-" is standard output, whatever file it is.
    explicit NamedFile(std::string name);

    const std::string& Name() const { return name_; }
    bool Exists() const { return status_.exists; }
    // True when both names lead to one file: the same file under two names of any kind,
    // or, for files that do not exist yet, the same path once "." and ".." are resolved
    // and links followed.
    bool NamesTheFileOf(const NamedFile& other) const;
    bool NamesTheFileOf(const std::string& other) const { return NamesTheFileOf(NamedFile(other)); }

private:

    const std::filesystem::path& WrittenPathOnce() const;

    std::string name_;
    NameStatus status_;
    mutable bool writtenPathKnown_ = false;
    mutable std::filesystem::path writtenPath_;
};

// NamedFile(second).NamesTheFileOf(first), for two names checked once.
bool NameTheSameFile(const std::string& first, const std::string& second);
