// The command line of a tool that takes one operand (a file or folder to write) or
// --help alone: the help printed, or a usage error said on standard error with the
// usage line, each line headed with the tool's name.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

struct SingleOperandCommand {
    const char* toolName;
    const char* usage;
    const char* help;
    // What the operand names, in the refusals: "output file", "output folder".
    const char* operandKind;
};

inline constexpr int ToolExitSucceeded = 0;
inline constexpr int ToolExitFailed = 1;
inline constexpr int ToolExitUsage = 2;

// Writes "TOOL: reason" on standard error and gives the failure's exit status.
inline int ToolFailure(const SingleOperandCommand& command, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", command.toolName, reason.c_str());
    return ToolExitFailed;
}

// The status to end with at once (after --help, or on a usage error), or none with the
// operand in *pOperand.
inline std::optional<int> ReadSingleOperand(const SingleOperandCommand& command, int argc, char** argv,
                                            std::string* pOperand) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--help") {
        if (std::printf("%s\n%s", command.usage, command.help) < 0 || std::fflush(stdout) != 0) {
            return ToolFailure(command, "the help could not be written to standard output");
        }
        return ToolExitSucceeded;
    }
    // An operand named like an option is far likelier a mistyped option; "./-x" names one.
    if (arguments.size() != 1 || arguments[0].empty() || arguments[0][0] == '-') {
        const std::string kind = command.operandKind;
        const std::string reason = arguments.size() != 1  ? "one " + kind + " expected"
                                   : arguments[0].empty() ? "an empty " + kind + " name"
                                                          : "unknown option " + arguments[0];
        std::fprintf(stderr, "%s: %s\n%s: %s\n", command.toolName, reason.c_str(), command.toolName, command.usage);
        return ToolExitUsage;
    }
    *pOperand = arguments[0];
    return std::nullopt;
}
