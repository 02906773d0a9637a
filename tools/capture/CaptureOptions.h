// The capture tool's command line:
//   quillmere-capture [--assets DIR] [--frame N] [--count K] [--stages K] [--kernels SET]
//                     [--no-fast-paths] [--normal-map FILE] OUT
//   quillmere-capture --help
// OUT is a PNG picture, numbered PNG pictures when it holds one printf integer field
// (orbit-%05d.png), or a YUV4MPEG2 stream when it is "-" (standard output) or ends .y4m.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/softgpu/KernelSet.h"

enum class OutputKind {
    // One PNG picture, of the frame N.
    Picture,
    // One PNG picture a frame, each named by its frame number.
    NumberedPictures,
    // One YUV4MPEG2 stream of all the frames.
    Stream,
};

struct CaptureOptions {
    // Where the two images are read from; empty means the executable's folder.
    std::string assetsFolder;
    // The loop iteration whose presented frame is kept first, counted from 1.
    int frame = 1;
    // How many consecutive frames are kept, from `frame` on.
    int count = 1;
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
    "usage: quillmere-capture [--assets DIR] [--frame N] [--count K] [--stages K] [--kernels SET] [--no-fast-paths] "
    "[--normal-map FILE] OUT";
// The largest frame number and stage count accepted. Frames are drawn one after the
// other, so the bound keeps a run within minutes; the device has eight stages at most.
// A run's last frame stays within the same bound.
inline constexpr int LargestCaptureFrame = 1000000;
inline constexpr int LargestStageCount = 8;

// What --help prints after the usage line: what the tool does, each option with its
// bounds, default and an example, and the exit statuses.
std::string CaptureHelp();

// The options, or nothing with the reason in *pError. --help anywhere gives options that
// want help and nothing else; a normal map named as an output's file, by any path, is
// refused, and so is a count with an OUT that holds no frame number and is no stream.
std::optional<CaptureOptions> ParseCaptureArguments(const std::vector<std::string>& arguments, std::string* pError);

// The picture's name for a frame in a run of numbered pictures: the pattern's integer
// field printed with the number, "%%" as "%". Only for a pattern the options accepted.
std::string NumberedPictureName(const std::string& pattern, int frame);

// Every file the options write: the pictures (one a frame of a numbered run) or the
// stream's file, then the normal map's. Standard output is not among them.
std::vector<std::string> OutputNames(const CaptureOptions& options);

// The reason, or empty, when an output would overwrite one of the pictures the run
// reads from the folder, by any path, link or hard link.
std::string OutputOverInput(const CaptureOptions& options, const std::string& inputFolder);

// A name that many others are checked against, up to a million pictures of a run: what
// the file system says of it is read once.
class NamedFile {
public:
    explicit NamedFile(std::string name);

    const std::string& Name() const { return name_; }
    bool Exists() const { return status_.exists; }
    // True when both names lead to one file: the same file under two names of any kind,
    // or, for files that do not exist yet, the same path once "." and ".." are resolved
    // and links followed.
    bool NamesTheFileOf(const std::string& other) const;

private:
    struct Status {
        bool exists = false;
        bool isLink = false;
        dev_t device = 0;
        ino_t inode = 0;
    };
    static Status StatusOf(const std::string& name);

    std::string name_;
    Status status_;
    mutable bool writtenPathKnown_ = false;
    mutable std::filesystem::path writtenPath_;
};

// NamedFile(second).NamesTheFileOf(first), for two names checked once.
bool NameTheSameFile(const std::string& first, const std::string& second);
