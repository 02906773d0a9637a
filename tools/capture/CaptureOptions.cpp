// Reading the capture tool's command line. Every value is checked; nothing is guessed.
#include "tools/capture/CaptureOptions.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace {

// A whole decimal number in first..last, nothing before or after it.
std::optional<int> ParseCount(const std::string& text, int first, int last) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < first || value > last) return std::nullopt;
    return value;
}

// The absolute path that writing to the name would write to: "." and ".." resolved and
// symbolic links followed, also a last link whose target does not exist yet (which
// weakly_canonical leaves as it is). Empty when the file system cannot tell.
std::filesystem::path WrittenPath(const std::string& name) {
    constexpr int LargestLinkChain = 40;
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(name, error);
    // A name that does not exist is no link; the error that says so is no failure.
    std::error_code absent;
    for (int link = 0; !error && link < LargestLinkChain && std::filesystem::is_symlink(path, absent); ++link) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    if (!error) path = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::path() : path;
}

// True when both names lead to one file: the same written path, or, for files that
// exist, one file under two names of any kind.
bool NameTheSameFile(const std::string& first, const std::string& second) {
    std::error_code error;
    if (first == second || std::filesystem::equivalent(first, second, error)) return true;
    const std::filesystem::path firstPath = WrittenPath(first);
    return !firstPath.empty() && firstPath == WrittenPath(second);
}

}  // namespace

std::string CaptureHelp() {
    const CaptureOptions defaults;
    const std::string frames = std::to_string(LargestCaptureFrame);
    const std::string stages = std::to_string(LargestStageCount);
    std::string help =
        "Runs the demonstration without a display and writes the frame that loop iteration N\n"
        "presented as a 640 x 480 RGB PNG.\n"
        "  --assets DIR       read heightmap.bmp and texturemap.bmp from DIR (default: the tool's folder)\n";
    help += "  --frame N          the loop iteration whose frame is kept, 1 to " + frames + " (default " +
            std::to_string(defaults.frame) + ")\n";
    help += "  --stages K         the number of blend stages the device reports, 1 to " + stages + " (default " +
            std::to_string(defaults.stages) + ")\n";
    help +=
        "  --kernels SET      the device's span kernels: portable, vector128 or vector256 (default: the fastest\n"
        "                     the machine runs)\n"
        "  --no-fast-paths    draw without the device's fast paths (the same pixels, more slowly)\n"
        "  --normal-map FILE  also write the normal map as a 256 x 256 RGBA PNG, to a file other than OUT.png\n"
        "  --help             print this and end\n"
        "Exit status: 0 captured, 1 set-up or writing failed, 2 a usage error.";
    return help;
}

std::optional<CaptureOptions> ParseCaptureArguments(const std::vector<std::string>& arguments, std::string* pError) {
    CaptureOptions options;
    bool haveOutput = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument == "--help") {
            CaptureOptions help;
            help.helpWanted = true;
            return help;
        }
        if (argument == "--no-fast-paths") {
            options.fastPaths = false;
            continue;
        }
        const bool takesValue = argument == "--assets" || argument == "--frame" || argument == "--stages" ||
                                argument == "--kernels" || argument == "--normal-map";
        if (takesValue) {
            if (at + 1 >= arguments.size() || arguments[at + 1].empty()) {
                *pError = argument + " needs a value";
                return std::nullopt;
            }
            const std::string& value = arguments[++at];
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
        } else if (argument.size() > 1 && argument[0] == '-') {
            *pError = "unknown option " + argument;
            return std::nullopt;
        } else if (haveOutput) {
            *pError = "only one output file may be named";
            return std::nullopt;
        } else if (argument.empty()) {
            *pError = "the output file name is empty";
            return std::nullopt;
        } else {
            options.outputPath = argument;
            haveOutput = true;
        }
    }
    if (!haveOutput) {
        *pError = "no output file named";
        return std::nullopt;
    }
    if (!options.normalMapPath.empty() && NameTheSameFile(options.outputPath, options.normalMapPath)) {
        *pError = "--normal-map names the frame's own file, " + options.outputPath;
        return std::nullopt;
    }
    return options;
}
