// Reading the capture tool's command line. Every value is checked; nothing is guessed.
#include "tools/capture/CaptureOptions.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/capture/FileIdentity.h"
#include "tools/capture/OutputFile.h"

namespace {

// The pictures the demonstration reads from its folder.
constexpr const char* InputPictureNames[] = {"heightmap.bmp", "texturemap.bmp"};
// A stream's file name ends so.
constexpr const char* StreamSuffix = ".y4m";
// A number field's width: enough for any frame number and a margin, no more.
constexpr int WidestNumberField = 20;

// Where a printf integer field lies in a name: "%d", "%05d", "%-8i", "%u".
struct NumberField {
    std::size_t start = 0;
    std::size_t length = 0;
};

// The name's one integer field, or nothing when it holds none, more than one, or a '%'
// that starts no field and is no "%%".
std::optional<NumberField> FindNumberField(const std::string& name) {
    std::optional<NumberField> found;
    for (std::size_t at = 0; at < name.size(); ++at) {
        if (name[at] != '%') continue;
        if (at + 1 < name.size() && name[at + 1] == '%') {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        while (end < name.size() && (name[end] == '0' || name[end] == '-')) ++end;
        int width = 0;
        while (end < name.size() && name[end] >= '0' && name[end] <= '9' && width <= WidestNumberField) {
            width = width * 10 + (name[end++] - '0');
        }
        const bool widthFits = width <= WidestNumberField;
        const bool integer = end < name.size() && (name[end] == 'd' || name[end] == 'i' || name[end] == 'u');
        if (!integer || !widthFits || found) return std::nullopt;
        found = NumberField{at, end + 1 - at};
        at = end;
    }
    return found;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string LastPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A whole decimal number in first..last, nothing before or after it.
std::optional<int> ParseCount(const std::string& text, int first, int last) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars skips no spaces and takes no plus sign, and reports a number too large for an int
    // as an error. "12x" parses as 12 but stops before the end, so it is refused; "007" is
    // accepted as 7.
    if (text.empty() || error != std::errc() || stop != end || value < first || value > last) return std::nullopt;
    return value;
}

// The absolute path that writing to the name would write to: "." and ".." resolved and
// symbolic links followed, also a last link whose target does not exist yet (which
// weakly_canonical leaves as it is). Empty when the file system cannot tell.
std::filesystem::path WrittenPath(const std::string& name) {
    constexpr int LargestLinkChain = 40;
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(PathOfName(name), error);
    // A name that does not exist is no link; the error that says so is no failure.
    std::error_code absent;
    for (int link = 0; !error && link < LargestLinkChain && std::filesystem::is_symlink(path, absent); ++link) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    if (!error) path = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::path() : path;
}

}  // namespace

NamedFile::NamedFile(std::string name) : name_(std::move(name)), status_(StatusOfName(name_)) {}

bool NamedFile::NamesTheFileOf(const NamedFile& other) const {
    if (other.name_ == name_) return true;
    // Two files that exist are one when they are one inode; a file that exists is never
    // one that does not.
    if (status_.exists || other.status_.exists) {
        return status_.exists && other.status_.exists && status_.identity == other.status_.identity;
    }
    // Standard output that is no file is no name of one.
    if (name_ == StandardOutputName || other.name_ == StandardOutputName) return false;
    // Two names of files to come: unless one is a link, the file each would make bears
    // its name's last part, and a run checks many such names, so that part is compared
    // before the whole path is worked out.
    if (!status_.isLink && !other.status_.isLink && LastPart(other.name_) != LastPart(name_)) return false;
    const std::filesystem::path& written = WrittenPathOnce();
    return !written.empty() && written == other.WrittenPathOnce();
}

const std::filesystem::path& NamedFile::WrittenPathOnce() const {
    if (!writtenPathKnown_) {
        writtenPath_ = WrittenPath(name_);
        writtenPathKnown_ = true;
    }
    return writtenPath_;
}

bool NameTheSameFile(const std::string& first, const std::string& second) {
    return NamedFile(second).NamesTheFileOf(first);
}

std::string NumberedPictureName(const std::string& pattern, int frame) {
    const std::optional<NumberField> field = FindNumberField(pattern);
    if (!field) return pattern;
    // The field alone goes to snprintf; the rest of the name is copied, "%%" as "%".
    const std::string format = pattern.substr(field->start, field->length);
    char number[WidestNumberField + 16];
    std::snprintf(number, sizeof number, format.c_str(), frame);
    std::string name;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        if (at == field->start) {
            name += number;
            at += field->length - 1;
        } else {
            name += pattern[at];
            if (pattern[at] == '%') ++at;
        }
    }
    return name;
}

bool ForEachOutputName(const CaptureOptions& options,
                       const std::function<bool(const std::string& name, int frame)>& visit) {
    if (options.outputKind == OutputKind::NumberedPictures) {
        for (int frame = options.frame; frame < options.frame + options.count; ++frame) {
            if (!visit(NumberedPictureName(options.outputPath, frame), frame)) return false;
        }
    } else if (!visit(options.outputPath, options.frame)) {
        return false;
    }
    return options.normalMapPath.empty() || visit(options.normalMapPath, 0);
}

NameAtStart OutputsAtStart::Frame(int frame) const {
    if (frame < firstRecorded_ || frame > lastRecorded_) return NameAtStart::Unchecked;
    for (const FrameRange& range : present_) {
        if (frame < range.first) break;
        if (frame <= range.last) return NameAtStart::Present;
    }
    return NameAtStart::Absent;
}

void OutputsAtStart::RecordFrame(int frame, bool present) {
    if (lastRecorded_ < firstRecorded_) firstRecorded_ = frame;
    lastRecorded_ = frame;
    if (!present) return;
    if (!present_.empty() && present_.back().last == frame - 1) {
        present_.back().last = frame;
    } else {
        present_.push_back(FrameRange{frame, frame});
    }
}

std::string CheckOutputNames(const CaptureOptions& options, const std::string& inputFolder, OutputsAtStart* pAtStart) {
    // The folder as its user wrote it, less its trailing separators, names the pictures.
    std::string folder = inputFolder;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    std::vector<NamedFile> inputPictures;
    for (const char* input : InputPictureNames) {
        NamedFile inputPicture(folder + "/" + input);
        // A picture that is not there cannot be overwritten; the run fails when it reads it.
        if (inputPicture.Exists()) inputPictures.push_back(std::move(inputPicture));
    }
    *pAtStart = OutputsAtStart();
    std::string reason;
    ForEachOutputName(options, [&](const std::string& name, int frame) {
        // Standard output is the stream's, whatever it holds.
        if (name == StandardOutputName) return true;
        const NamedFile output(name);
        for (const NamedFile& inputPicture : inputPictures) {
            if (inputPicture.NamesTheFileOf(output)) {
                reason = name + " would overwrite " + inputPicture.Name() + ", a picture the capture reads";
                return false;
            }
        }
        if (frame == 0) {
            pAtStart->RecordNormalMap(output.Exists());
        } else {
            pAtStart->RecordFrame(frame, output.Exists());
        }
        return true;
    });
    return reason;
}

std::string CaptureHelp() {
    const CaptureOptions defaults;
    const std::string frames = std::to_string(LargestCaptureFrame);
    const std::string stages = std::to_string(LargestStageCount);
    std::string help =
        "Runs the demonstration without a display and writes the frame that loop iteration N\n"
        "presented as a 640 x 480 RGB PNG, or K frames from N on: as numbered PNGs when OUT holds\n"
        "one printf integer field (orbit-%05d.png), as a YUV4MPEG2 stream (640 x 480, 60 frames a\n"
        "second, 4:2:0) when OUT is - (standard output) or ends .y4m (not in the Windows build,\n"
        "which has no libyuv). Each file is written beside its target and put in place when whole.\n"
        "  --assets DIR       read heightmap.bmp and texturemap.bmp from DIR (default: the tool's folder)\n";
    help += "  --frame N          the loop iteration whose frame is kept first, 1 to " + frames + " (default " +
            std::to_string(defaults.frame) + ")\n";
    help += "  --count K          keep K consecutive frames from N on, 1 to " +
            std::to_string(LargestCaptureFrame + 1) + " - N (default " + std::to_string(defaults.count) + ")\n";
    help += "  --device NAME      the device that draws: software, or direct3d8 for the system's own Direct3D 8\n"
            "                     (the Windows build; full screen, its back buffer read) (default software)\n";
    help += "  --stages K         the number of blend stages the device reports, 1 to " + stages + " (default " +
            std::to_string(defaults.stages) + ")\n";
    help +=
        "  --kernels SET      the device's span kernels: portable, vector128 or vector256 (default: the fastest\n"
        "                     the machine runs)\n"
        "  --no-fast-paths    draw without the device's fast paths (the same pixels, more slowly)\n"
        "  --normal-map FILE  also write the normal map as a 256 x 256 RGBA PNG, to a file other than OUT\n"
        "  --help             print this and end\n"
        "  --                 end the options: OUT may then start with -\n"
        "Examples:\n"
        "  quillmere-capture --frame 600 frame.png\n"
        "  quillmere-capture --count 7200 orbit-%05d.png\n"
        "  quillmere-capture --count 7200 - | ffmpeg -i - orbit.webm\n"
        "  quillmere-capture --normal-map normal-map.png frame.png\n"
        "  quillmere-capture --device direct3d8 --frame 600 frame.png\n"
        "Exit status: 0 captured, 1 set-up or writing failed, 2 a usage error.";
    return help;
}

std::optional<CaptureOptions> ParseCaptureArguments(const std::vector<std::string>& arguments, std::string* pError) {
    CaptureOptions options;
    bool haveOutput = false;
    bool optionsEnded = false;
    // The first of the software device's settings given, for the refusal beside another device.
    std::string softwareSetting;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "-" is standard output; after "--" a name that starts with "-" is a name too.
        if (optionsEnded || argument.size() <= 1 || argument[0] != '-') {
            if (haveOutput) {
                *pError = "only one output file may be named";
                return std::nullopt;
            }
            if (argument.empty()) {
                *pError = "the output file name is empty";
                return std::nullopt;
            }
            options.outputPath = argument;
            haveOutput = true;
            continue;
        }
        if (argument == "--help") {
            CaptureOptions help;
            help.helpWanted = true;
            return help;
        }
        if (argument == "--no-fast-paths") {
            options.fastPaths = false;
            if (softwareSetting.empty()) softwareSetting = argument;
            continue;
        }
        const bool takesValue = argument == "--assets" || argument == "--frame" || argument == "--count" ||
                                argument == "--stages" || argument == "--kernels" || argument == "--normal-map" ||
                                argument == "--device";
        if (takesValue) {
            if (at + 1 >= arguments.size() || arguments[at + 1].empty()) {
                *pError = argument + " needs a value";
                return std::nullopt;
            }
            const std::string& value = arguments[++at];
            if ((argument == "--stages" || argument == "--kernels") && softwareSetting.empty()) {
                softwareSetting = argument;
            }
            if (argument == "--assets") {
                options.assetsFolder = value;
            } else if (argument == "--normal-map") {
                options.normalMapPath = value;
            } else if (argument == "--frame") {
                const std::optional<int> frame = ParseCount(value, 1, LargestCaptureFrame);
                if (!frame) {
                    *pError = "--frame takes a whole number from 1 to " + std::to_string(LargestCaptureFrame);
                    return std::nullopt;
                }
                options.frame = *frame;
            } else if (argument == "--count") {
                // The bound that holds with the frame is checked once both are known.
                const std::optional<int> count = ParseCount(value, 1, LargestCaptureFrame);
                if (!count) {
                    *pError = "--count takes a whole number from 1 to " + std::to_string(LargestCaptureFrame);
                    return std::nullopt;
                }
                options.count = *count;
            } else if (argument == "--device") {
                if (value == "software") {
                    options.device = CaptureDevice::Software;
                } else if (value == "direct3d8") {
                    options.device = CaptureDevice::Direct3D8;
                } else {
                    *pError = "--device takes software or direct3d8";
                    return std::nullopt;
                }
            } else if (argument == "--kernels") {
                const KernelSetId* named = nullptr;
                for (const KernelSetId& id : EveryKernelSet) {
                    if (value == KernelSetName(id)) named = &id;
                }
                if (named == nullptr) {
                    *pError = "--kernels takes portable, vector128 or vector256";
                    return std::nullopt;
                }
                options.kernels = *named;
            } else {
                const std::optional<int> stages = ParseCount(value, 1, LargestStageCount);
                if (!stages) {
                    *pError = "--stages takes a whole number from 1 to " + std::to_string(LargestStageCount);
                    return std::nullopt;
                }
                options.stages = *stages;
            }
        } else {
            *pError = "unknown option " + argument;
            return std::nullopt;
        }
    }
    if (!haveOutput) {
        *pError = "no output file named";
        return std::nullopt;
    }
    if (options.device != CaptureDevice::Software && !softwareSetting.empty()) {
        *pError = softwareSetting + " sets the software device, which --device direct3d8 does not draw with";
        return std::nullopt;
    }
    const int framesLeft = LargestCaptureFrame - options.frame + 1;
    if (options.count > framesLeft) {
        const std::string last = std::to_string(LargestCaptureFrame);
        *pError = framesLeft == 1 ? "--count can only be 1 from frame " + last + ", the last frame"
                                  : "--count from frame " + std::to_string(options.frame) +
                                        " takes a whole number from 1 to " + std::to_string(framesLeft) + " (frame " +
                                        last + " is the last)";
        return std::nullopt;
    }
    if (options.outputPath == StandardOutputName || EndsWith(options.outputPath, StreamSuffix)) {
        options.outputKind = OutputKind::Stream;
    } else if (FindNumberField(options.outputPath)) {
        options.outputKind = OutputKind::NumberedPictures;
    } else if (options.count > 1) {
        *pError = "--count " + std::to_string(options.count) +
                  " needs an OUT with one integer field for the frame number (orbit-%05d.png), or - or a name "
                  "ending .y4m for a stream";
        return std::nullopt;
    }
    if (!options.normalMapPath.empty()) {
        // Every name of the run, standard output among them, against the normal map's,
        // each compared by the file it is.
        CaptureOptions withoutNormalMap = options;
        withoutNormalMap.normalMapPath.clear();
        const NamedFile normalMap(options.normalMapPath);
        std::string clash;
        ForEachOutputName(withoutNormalMap, [&](const std::string& name, int) {
            if (!normalMap.NamesTheFileOf(name)) return true;
            clash = name;
            return false;
        });
        if (clash == StandardOutputName) {
            *pError = "--normal-map names standard output, where the stream goes";
            return std::nullopt;
        }
        if (!clash.empty()) {
            *pError = "--normal-map names the file of a frame, " + clash;
            return std::nullopt;
        }
    }
    return options;
}
