// Reading the capture tool's command line. Every value is checked; nothing is guessed.
#include "tools/capture/CaptureOptions.h"

#include <charconv>

namespace {

// A whole decimal number in first..last, nothing before or after it.
std::optional<int> ParseCount(const std::string& text, int first, int last) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < first || value > last) return std::nullopt;
    return value;
}

}  // namespace

std::optional<CaptureOptions> ParseCaptureArguments(const std::vector<std::string>& arguments, std::string* pError) {
    CaptureOptions options;
    bool haveOutput = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        const bool takesValue =
            argument == "--assets" || argument == "--frame" || argument == "--stages" || argument == "--normal-map";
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
    return options;
}
