// The arguments on POSIX systems: bytes, as the names are.
#include "tools/capture/ToolArguments.h"

std::vector<std::string> ToolArguments(int argc, char** argv, std::string*) {
    return std::vector<std::string>(argv + 1, argv + argc);
}
